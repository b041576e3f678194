#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	class GameWorld;
	struct LoopState;
	class SimulatorCollection;
	struct UpdateContext;

	// Queues the entities' sounds. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class AudioSimulator
	{
	public:
		AudioSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~AudioSimulator() = default;
		AudioSimulator(const AudioSimulator&) = delete;
		AudioSimulator& operator=(const AudioSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Keeps the entity's loop sounding for this step; the caller repeats it
		// every step the loop should play. A negative pitch or volume leaves
		// that value as it is. The loop's state, or null when there is none.
		virtual LoopState* PlayLoop(EntityId /*entity*/, mapped_const_string_ref /*loop*/, float /*pitch*/,
			float /*volume*/)
		{
			return nullptr;
		}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
