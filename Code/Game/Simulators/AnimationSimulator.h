#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	class AnimationComponent;
	class GameWorld;
	class SimulatorCollection;

	// Drives the entities' animation state machines. Built with the collection and the
	// world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class AnimationSimulator
	{
	public:
		AnimationSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~AnimationSimulator() = default;
		AnimationSimulator(const AnimationSimulator&) = delete;
		AnimationSimulator& operator=(const AnimationSimulator&) = delete;

		virtual void Update() {}
		virtual void TriggerEntityInput(EntityId /*entity*/, mapped_const_string_ref /*input*/) {}
		virtual void TriggerInput(AnimationComponent& /*component*/, mapped_const_string_ref /*input*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
