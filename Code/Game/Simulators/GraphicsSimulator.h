#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Holds the entities' render colours and offsets. Built with the collection and
	// the world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class GraphicsSimulator
	{
	public:
		GraphicsSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~GraphicsSimulator() = default;
		GraphicsSimulator(const GraphicsSimulator&) = delete;
		GraphicsSimulator& operator=(const GraphicsSimulator&) = delete;

		virtual void SetRenderColor(EntityId /*entity*/, const Color4& /*color*/) {}
		virtual void SetRenderOffset(EntityId /*entity*/, const fpVector2& /*offset*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
