#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	class GameWorld;
	class PhysicsComponent;
	class SimulatorCollection;

	// Lets weapons, audio loops and other sources make a noise at a point:
	// every listening actor near enough is told where it was and gets the
	// behaviour event "noise". It has no update; it acts when asked. Main
	// thread only.
	class NoiseSimulator
	{
	public:
		// The listeners' list has room for a crowd from the start: the first
		// noise of a level comes well after its load, and should not be what
		// grows it.
		NoiseSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world)
		{
			scratch_.reserve(64);
		}
		virtual ~NoiseSimulator() = default;
		NoiseSimulator(const NoiseSimulator&) = delete;
		NoiseSimulator& operator=(const NoiseSimulator&) = delete;

		// The range only bounds the search; each listener's own hearing
		// distance decides. The source never hears itself.
		virtual void EmitNoise(const fpVector2& position, float range, EntityId source);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::vector<PhysicsComponent*> scratch_;
	};
}
