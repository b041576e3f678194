#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	class Entity;
	class GameWorld;
	class SimulatorCollection;

	// Decides every fixed step which entities are simulated: it rebuilds the
	// level's updateList, which the other simulators walk filtered by their
	// component type instead of walking every entity. The list holds, once
	// each and by ascending id, the entities near the camera view (grown by
	// "UpdateExtentOutsideScreen"), the always-update entities, the entities
	// forced into this step, every projectile and the player; a level
	// definition with "GlobalAlwaysUpdate" lists every entity. It also moves
	// and turns entities for everyone. Main thread only.
	//
	// The calls other simulators make are virtual so that tests can put
	// recording stand-ins in its place.
	class EntitySimulator
	{
	public:
		// Connects the CutsceneFreezeComponent "added" handler, which copies
		// the component's "Enable" into the entity's scriptFlag.
		EntitySimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~EntitySimulator() = default;
		EntitySimulator(const EntitySimulator&) = delete;
		EntitySimulator& operator=(const EntitySimulator&) = delete;

		// Step 0b of every fixed step: rebuilds updateList from pooled lists
		// and points presentedList at it; empties forceUpdateIds.
		virtual void Update();
		// Moves the entity, its body with it, and refiles its cell component.
		// The same position changes nothing.
		virtual void SetPosition(Entity& entity, const fpVector2& position);
		// Unknown ids log WARNING "Can't find entity to set position for with
		// id=<id>".
		void SetPositionById(EntityId id, const fpVector2& position);
		// Stores a unit direction; another one is normalised after WARNING
		// "Entity direction is not normalized; was=<x>;<y>", (0, 0) becoming
		// (1, 0). Bounds and direction mode stay.
		virtual void SetDirection(Entity& entity, const fpVector2& direction);
		// The entity is in the next update's list (only that one), even far
		// off screen.
		virtual void ForceUpdate(Entity& entity);
		// On: the entity is in every update's list while it lives. Off takes
		// it out again.
		virtual void SetAlwaysUpdate(Entity& entity, bool on);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::vector<EventConnection> connections_;
	};
}
