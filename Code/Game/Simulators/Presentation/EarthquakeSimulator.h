#pragma once

#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <optional>
#include <vector>

namespace vek
{
	class EarthquakeDefinition;
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Plays earthquakes: each shakes the camera (the strongest one wins), staggers
	// the moving entities of the step, plays a loop on the player and pulses
	// rumble for its duration, optionally fading with the distance of its source
	// from the player. Updated before the camera, which applies the shake offset
	// written here. Main thread only. The calls are virtual so that tests can put
	// recording stand-ins in its place.
	class EarthquakeSimulator
	{
	public:
		// One quake of the running list.
		struct RunningEarthquake
		{
			float elapsed = 0.0f;
			// Seconds before the next rumble pulse.
			float rumbleTimer = 0.0f;
			// Seconds into the loop's fade-in, or left of its fade-out.
			float soundFade = 0.0f;
			// (0, 0): no source, no falloff.
			fpVector2 source{0.0f, 0.0f};
			float scale = 1.0f;
			// Past its duration; only the loop's fade-out is left.
			bool ending = false;
			const EarthquakeDefinition* definition = nullptr;
		};

		// Draws the noise phase from the program's random numbers.
		EarthquakeSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~EarthquakeSimulator() = default;
		EarthquakeSimulator(const EarthquakeSimulator&) = delete;
		EarthquakeSimulator& operator=(const EarthquakeSimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// Starts the quake, or restarts it when it runs (an ending one comes back
		// at the same share of its fade-in). No position, or (0, 0), is no source.
		virtual void TriggerEarthquake(mapped_const_string_ref earthquake, float strength,
			std::optional<fpVector2> position);

		const std::vector<RunningEarthquake>& GetRunning() const { return running_; }
		float GetAmplitude() const { return amplitude_; }

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		const fpVector2* PlayerPosition() const;
		float Strength(const RunningEarthquake& quake) const;
		// The loop at this share of full volume.
		void PlaySound(const EarthquakeDefinition& definition, float share);
		void QueueRumble(const EarthquakeDefinition& definition);

		std::vector<RunningEarthquake> running_;
		float noisePhase_ = 0.0f;
		float amplitude_ = 0.0f;
		float speed_ = 0.0f;
		fpVector2 direction_{1.0f, 1.0f};
	};
}
