/*
 * Runs the behavior programs of entities, once per update for each enabled component. Events
 * raised for an entity gather as bits in the level state until its next run, which dispatches
 * them, runs the event handlers and then, if none is left, the main program. Timers count down
 * last, so an expiry raised there is seen on the following run.
 */
#include "Game/Simulators/Actors/BehaviorSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Game/Behaviors/BehaviorProgram.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Simulators/SimulatorCollection.h"

namespace vek
{
	namespace
	{
		// Single bits, so several events fit in one number: 8 and 64 pending together make 72.
		constexpr uint32_t FallEvent = 8;
		constexpr uint32_t EndTimerEvent = 64;
	}

	BehaviorSimulator::BehaviorSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		EntitySystem& system = world.levelState.entitySystem;
		// Drops the pending events along with the component, so that they cannot reach a later
		// component with the same entity id.
		connections_.push_back(system.GetSlot<BehaviorComponent>().removed.Connect([this](IEntityComponent& component) {
			auto& events = this->world.levelState.behaviorEvents;
			if (!events.empty())
				events.erase(static_cast<BehaviorComponent&>(component).GetEntityId());
		}));
	}

	void BehaviorSimulator::Update(const UpdateContext& time)
	{
		const bool inCutscene = collection.IsInCutscene();
		ComponentListHandle behaviors = world.levelState.entitySystem.GetAll<BehaviorComponent>();
		for (const ComponentList::Entry& entry : *behaviors)
		{
			auto& component = entry.Get<BehaviorComponent>();
			if (!component.enabled)
				continue;
			// During a cutscene, components whose owner has scriptFlag set stand still; those
			// without an owner go on. Events raised meanwhile are kept and dispatched afterwards.
			if (inCutscene && component.owner != nullptr && component.owner->scriptFlag)
				continue;
			UpdateBehaviorComponent(component, time.timeStep);
		}
		// Back to the pool, so that a steady update allocates nothing.
		ComponentList::Release(behaviors);
	}

	// An extra run outside the regular update. The zero step leaves the timer where it is, and
	// neither the enabled flag nor a cutscene is checked; the second argument is unused.
	void BehaviorSimulator::RunEntity(BehaviorComponent& component, int32_t) { UpdateBehaviorComponent(component, 0.0f); }

	void BehaviorSimulator::RaiseEvents(EntityId entity, uint32_t events)
	{
		const BehaviorComponent* component = world.levelState.entitySystem.GetComponent<BehaviorComponent>(entity);
		if (component == nullptr || !component->enabled)
			return;
		// Merges with what is already waiting, so the same event raised twice before a run counts
		// once.
		world.levelState.behaviorEvents[entity] |= events;
	}

	void BehaviorSimulator::EnableBehavior(EntityId entity, bool enabled)
	{
		BehaviorComponent* component = world.levelState.entitySystem.GetComponent<BehaviorComponent>(entity);
		if (component == nullptr)
		{
			VEK_LOG_WARNING("No such entity id=" << entity);
			return;
		}
		// Only the flag changes: program states, timer and pending events stay, so enabling it
		// again resumes where it stopped.
		component->enabled = enabled;
	}

	EntityId BehaviorSimulator::GetTarget(EntityId entity) const
	{
		const BehaviorComponent* component = world.levelState.entitySystem.GetComponent<BehaviorComponent>(entity);
		if (component == nullptr)
			return 0;
		// Register 0 holds the target. The result 0 stands for no component, no such register or a
		// stored 0 alike.
		const auto found = component->registers.find(0);
		return found == component->registers.end() ? 0 : found->second;
	}

	void BehaviorSimulator::UpdateBehaviorComponent(BehaviorComponent& component, float timeStep)
	{
		// An unbound component, or one whose states do not match its programs,
		// has nothing that could run.
		if (component.definition == nullptr)
			return;
		const BehaviorProgramSet& programs = component.definition->programSet;
		if (component.states.size() != programs.programs.size())
			return;
		const EntityId id = component.GetEntityId();

		// Comes before the dispatch, so events meet the states after the reset. The pending events
		// themselves are not cleared.
		if (component.resetRequested)
		{
			for (BehaviorState& state : component.states)
				state.nodeIndex = -1;
			component.eventPrograms.clear();
			component.timeLeft = 0.0f;
			component.registers.clear();
			component.resetRequested = false;
		}

		auto& pending = world.levelState.behaviorEvents;
		if (!pending.empty())
		{
			// The bits are erased only when the dispatch returns true; otherwise they wait for the
			// next run and further events are added to them.
			const auto found = pending.find(id);
			if (found != pending.end() && found->second != 0
				&& DispatchBehaviorEvents(
					programs, component.states, component.mainProgram, component.eventPrograms, found->second))
				pending.erase(found);
		}

		// Handlers run from the back of the list. With 2 and 5 in it, 5 runs first; once it
		// finishes, 2 runs in the same update with the full time step. One that is still running
		// holds up those before it and the main program.
		while (!component.eventPrograms.empty())
		{
			const int32_t handler = component.eventPrograms.back();
			const BehaviorResult result
				= RunBehaviorProgram(programs, component.states, handler, timeStep, &world, &collection, id);
			if (result == BehaviorResult::Running)
				break;
			component.eventPrograms.pop_back();
		}
		if (component.eventPrograms.empty())
			RunBehaviorProgram(programs, component.states, component.mainProgram, timeStep, &world, &collection, id);

		if (component.timeLeft > 0.0f)
		{
			// With 0.05 seconds left and steps of 0.02, the third run goes below zero and raises
			// the event. The outer test then fails, so it is raised once. RaiseEvents drops it if
			// the component is disabled by then.
			component.timeLeft -= timeStep;
			if (component.timeLeft <= 0.0f)
				RaiseEvents(id, EndTimerEvent);
		}

		// Worked out after the programs have run, so it fits the node they stopped at. A negative
		// mainProgram turns into a huge index here and fails the bounds test, which gives false.
		const std::size_t main = static_cast<std::size_t>(component.mainProgram);
		component.listensForFall = main < programs.programs.size()
			&& (ListenedBehaviorEvents(component.states[main], programs.programs[main]) & FallEvent) != 0;
	}
}
