#pragma once

#include <cstdint>

namespace vek
{
	class GameWorld;
	class LightComponent;
	class SimulatorCollection;

	// Keeps the level's lights up to date: each light's level (the factor on
	// its drawn size) grows while it is on and uncovered and dies down while it
	// is off, covered by its tile or hidden in the fog of war, and the rotation
	// the drawing interpolates is recorded once per step. Only the lights of
	// the step's update list are touched; the others keep their values until
	// they are in it again. The calls the collection makes are virtual so that
	// tests can put recording stand-ins in its place.
	class LightSimulator
	{
	public:
		LightSimulator(SimulatorCollection& collection, GameWorld& world, int32_t updateCounter = 0)
			: collection(collection), world(world), updateCounter(updateCounter)
		{
		}
		virtual ~LightSimulator() = default;
		LightSimulator(const LightSimulator&) = delete;
		LightSimulator& operator=(const LightSimulator&) = delete;

		// Once per fixed step: the rotations of this step and the one before.
		virtual void RecordRotations();
		// Once per second pass: the lights' levels, over the step's seconds.
		virtual void UpdateLevels(float dt);

		SimulatorCollection& collection;
		GameWorld& world;
		// Steps recorded so far.
		int32_t updateCounter = 0;

	private:
		void UpdateLevel(LightComponent& light, float dt) const;
		bool IsCovered(const LightComponent& light, uint8_t flags) const;
	};
}
