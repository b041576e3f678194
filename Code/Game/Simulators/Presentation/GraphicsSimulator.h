#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Holds the entities' render colours and offsets. Built with the collection and
	// the world, which it keeps; its calls are virtual so that tests can put
	// recording stand-ins in its place.
	class GraphicsSimulator
	{
	public:
		GraphicsSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~GraphicsSimulator() = default;
		GraphicsSimulator(const GraphicsSimulator&) = delete;
		GraphicsSimulator& operator=(const GraphicsSimulator&) = delete;

		// Into the entity's rigid-character and texture components.
		virtual void SetRenderColor(EntityId entity, const Color4& color);
		// Into its rigid-character component, or its texture component when it
		// has no character.
		virtual void SetRenderOffset(EntityId entity, const fpVector2& offset);

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
