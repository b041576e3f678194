#pragma once

#include "Common/Audio/IRumblePlayer.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class GameComponents;
	class IRumblePlayer;

	// Plays the level's controller rumble: each update it starts the rumbles
	// the level state queued, merging the positional ones of one name into one
	// at their mean place and strength, and keeps re-aiming every playing
	// positional rumble at the camera, fading with the distance from the view's
	// centre and panning with the horizontal offset. Made by the game object
	// over the game's components; its update stays virtual so that tests can
	// put a recording stand-in in its place. Main thread only.
	class RumbleHandler
	{
	public:
		// One rumble this handler started.
		struct ActiveRumble
		{
			std::uint32_t handle = 0;
			bool positional = false;
			float x = 0.0f;
			float y = 0.0f;
			float strength = 0.0f;
			float pan = 0.0f;
			// Set for positional rumbles, whose pan the definition scales.
			mapped_const_string_ref name;
		};

		explicit RumbleHandler(const std::shared_ptr<GameComponents>& components);
		// Stops every rumble it started.
		virtual ~RumbleHandler();
		RumbleHandler(const RumbleHandler&) = delete;
		RumbleHandler& operator=(const RumbleHandler&) = delete;

		// Once per game update, after the simulators and the audiolizer have
		// queued their requests.
		virtual void Update();

		// The strengths and pans of both bands for the rumble as the camera
		// stands now.
		RumbleSource ComputeSource(const ActiveRumble& rumble) const;
		const std::vector<ActiveRumble>& GetActive() const { return active_; }

		std::shared_ptr<GameComponents> components;

	private:
		struct Merge
		{
			mapped_const_string_ref name;
			float sumX = 0.0f;
			float sumY = 0.0f;
			float sumStrength = 0.0f;
			int count = 0;
		};

		IRumblePlayer* Player() const;

		std::vector<ActiveRumble> active_;
		// This update's positional requests by name, in the order first seen.
		std::vector<Merge> merges_;
	};
}
