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
		NoiseSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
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
