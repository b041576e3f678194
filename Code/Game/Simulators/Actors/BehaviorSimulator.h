#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class BehaviorComponent;
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the entities' behaviour programs. Built with the collection and the
	// world, which it keeps; its calls are virtual so that tests can put
	// recording stand-ins in its place.
	//
	// Each update every enabled behaviour (but those of entities frozen for a
	// cutscene while one plays) gets its pending events, runs the handler
	// programs they started, last queued first, and then, when none is left
	// running, its main program; then its timer runs down. Events wait in the
	// level's map while the main program is not running; events for a
	// behaviour that is disabled are dropped.
	class BehaviorSimulator
	{
	public:
		// Connects the BehaviorComponent "removed" handler, which drops the
		// entity's pending events.
		BehaviorSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~BehaviorSimulator() = default;
		BehaviorSimulator(const BehaviorSimulator&) = delete;
		BehaviorSimulator& operator=(const BehaviorSimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// One update of the component's behaviour at once, with a time step of
		// 0 (after a "fall", so the tree reacts in the same game update). The
		// second argument is not read.
		virtual void RunEntity(BehaviorComponent& component, int32_t start);
		// ORs event bits (1 "collide_wall", 4 "hurt", 16 "at_edge", ...) into the
		// entity's pending events when it has an enabled behaviour; otherwise
		// nothing happens.
		virtual void RaiseEvents(EntityId entity, uint32_t events);
		// Switches the entity's behaviour on or off; without one, WARNING "No
		// such entity id=<id>".
		virtual void EnableBehavior(EntityId entity, bool enabled);
		// The entity in target slot 0 of the entity's behaviour, 0 when there
		// is none. The enabled flag is not looked at.
		virtual EntityId GetTarget(EntityId entity) const;

		// The per-component update: a requested reset first, then the pending
		// events, the handler programs, the main program and the timer, which
		// raises "end_timer" once as it reaches 0.
		void UpdateBehaviorComponent(BehaviorComponent& component, float timeStep);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::vector<EventConnection> connections_;
	};
}
