/*
 * Decides when a switchable level object may be used, turns it on or off and passes the change on
 * to lights, conversations, effects, animation inputs and the minimap. A requested use has two
 * stages: the request is checked and flagged, and the next update charges the costs and switches
 * the object. Touch-activated objects are polled in that same pass, while a toggle by id acts at
 * once. All three routes end in one pair of on and off steps, which share the on flag, the timer
 * and the id of the active effect. Gates go their own way: their open flag drives animation, sound
 * and collision.
 */
#include "Game/Simulators/InteractableSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/GameWorld.h"
#include "Game/Sequences/SequenceWalkTo.h"
#include "Game/Simulators/AnimationSimulator.h"
#include "Game/Simulators/BirthSimulator.h"
#include "Game/Simulators/ConversationSimulator.h"
#include "Game/Simulators/EffectSimulator.h"
#include "Game/Simulators/EntitySimulator.h"
#include "Game/Simulators/PhysicsSimulator.h"
#include "Game/Simulators/ScreenParticleEffectSimulator.h"
#include "Game/Simulators/SequenceSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		using Definition = InteractableComponentDefinition;
		using SwitchMode = Definition::InteractableSwitchMode;
		using Action = Definition::InteractableAction;

		// Actor, block, pickup, scaffold, ladder, golem and spring: what may touch.
		constexpr uint32_t TouchMask = 0x29207;

		// The entity's bounds are relative to its position: position (100, 200) with bounds at
		// (-20, -40) gives a rectangle at (80, 160) of the same size.
		fpRect Bounds(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}

		fpVector2 Centre(const fpRect& rectangle)
		{
			return {rectangle.x + rectangle.width * 0.5f, rectangle.y + rectangle.height * 0.5f};
		}

		// Strict: rectangles that only share an edge do not overlap.
		bool Overlaps(const fpRect& a, const fpRect& b)
		{
			return a.x + a.width > b.x && b.x + b.width > a.x && a.y + a.height > b.y && b.y + b.height > a.y;
		}

		void SetMinimapChanged(const Entity& entity)
		{
			if (auto* minimap = entity.GetComponentIfPresent<MinimapComponent>())
				minimap->changed = true;
		}

		// Default constants stand in until some are loaded, so callers needn't test for null.
		const Constants& GameConstants()
		{
			static const Constants defaults;
			return Constants::Current ? *Constants::Current : defaults;
		}

		// Interned on the first call and kept, as the name is needed at every switch.
		mapped_const_string_ref Activated()
		{
			static const mapped_const_string_ref name = InternString("activated");
			return name;
		}
	}

	// Hooks the coming and going of components. The lambdas capture this, so the connections are
	// kept in the simulator and belong to its lifetime.
	InteractableSimulator::InteractableSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		connections_.push_back(entities.GetSlot<InteractableComponent>().added.Connect(
			[this](IEntityComponent& component) { OnInteractableAdded(static_cast<InteractableComponent&>(component)); }));
		// An active effect is an entity of its own and would outlive its switch if it weren't
		// killed here.
		connections_.push_back(entities.GetSlot<InteractableComponent>().removed.Connect(
			[this](IEntityComponent& component) { RemoveActiveEffect(static_cast<InteractableComponent&>(component)); }));
		connections_.push_back(entities.GetSlot<GateComponent>().added.Connect(
			[this](IEntityComponent& component) { OnGateAdded(static_cast<GateComponent&>(component)); }));
	}

	// The order for each interactable is release, count, request, touch. A switch turned on in
	// this step therefore keeps its full timer until the next one.
	void InteractableSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		time_ += dt;

		const ComponentListHandle interactables = world.levelState.entitySystem.GetAll<InteractableComponent>();
		for (const ComponentList::Entry& entry : *interactables)
		{
			auto& component = entry.Get<InteractableComponent>();
			// Taken before anything below can switch the component, so on and wasOn differ after a
			// change made in this step.
			component.wasOn = component.on;
			// Tested before the timer is counted: a resetTime of 0.5 at steps of 0.25 is counted
			// down in the two steps after activation and released in the third. A disabled switch
			// stays on.
			if (component.enabled && component.on && component.definition &&
				component.definition->switchMode == SwitchMode::Repeatable && component.timer <= 0.0f)
				Deactivate(component);
			// Runs on below zero on purpose: CanInteract reads a negative timer as the time since
			// it ran out.
			component.timer -= dt;
			if (component.interactionRequested)
			{
				// Cleared before it is served, so a request raised while Interact runs is kept for
				// the next step.
				component.interactionRequested = false;
				Interact(component);
			}
			if (component.definition && component.definition->isTouchActivated)
				Touch(component);
		}
	}

	// Looks for bodies in the entity's bounds and stops at the first that passes the filters. The
	// caller has made sure of the definition.
	void InteractableSimulator::Touch(InteractableComponent& component)
	{
		if (!component.owner)
			return;
		const Definition& definition = *component.definition;
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		std::vector<PhysicsComponent*> found;
		physics.QueryArea(TouchMask, Bounds(*component.owner), found);
		for (PhysicsComponent* toucher : found)
		{
			const EntityId toucherId = toucher->GetEntityId();
			if (definition.touchPlayerOnly && toucherId != world.levelState.playerId)
				continue;
			// On the ground: a body that falls, or one that touches without
			// gravity, with ground right under it.
			if (definition.touchOnGroundOnly &&
				!(toucher->definition &&
					(toucher->definition->gravityMultiplier > 0.0f || toucher->definition->interactWithoutGravity) &&
					physics.HasGroundBelow(*toucher)))
				continue;
			// Only the body that switches it on is recorded; a later toucher just keeps the timer
			// up while the switch is on.
			if (!component.on && CanInteract(component))
			{
				Activate(component);
				component.toucherId = toucherId;
			}
			// The touch keeps the timer topped up: a repeatable touch switch
			// runs out only once nothing touches it.
			component.timer = std::max(component.resetTime, 0.01f);
			// The floor of 0.01 matters for a resetTime of 0: the timer would otherwise be 0 at
			// the next update, and a repeatable switch would go off and on again in every step of
			// one touch.
			return;
		}
	}

	// Answers from the present state and changes nothing. RequestInteraction, Touch and
	// FindBestInteractable all rely on it, so a new condition here applies to each of them.
	bool InteractableSimulator::CanInteract(const InteractableComponent& component) const
	{
		if (!component.enabled || !component.definition || !component.owner)
			return false;
		const Entity& entity = *component.owner;
		// A blocker's own state decides alone.
		if (const auto* blocker = entity.GetComponentIfPresent<BlockerComponent>())
			return blocker->state != 1;
		const Definition& definition = *component.definition;
		if (definition.switchMode == SwitchMode::Mute)
			return false;
		// Only a flip-flop may be used while on, to turn it off. Update releases repeatable
		// switches alone, so one in Once mode stays on and refuses further use.
		if (definition.switchMode != SwitchMode::Flipflop && component.on)
			return false;
		// With resetTime 2 and postResetTime 1 the timer starts at 2 and the switch may be used
		// again at -1, three seconds after it was activated. When both are 0 the timer isn't
		// asked.
		if ((component.resetTime > 0.0f || definition.postResetTime > 0.0f) &&
			component.timer > -definition.postResetTime)
			return false;
		// Without a persistent state the stocks and the lamp value count as 0, so whatever needs
		// the lamp or has a cost is refused.
		const Persistent* persistent = world.persistent.get();
		const float lampValue = persistent ? persistent->upgrades.FindEffect(InternString("lamp")).value : 0.0f;
		if (definition.needsLamp && !(lampValue > 0.0f))
			return false;
		const float lamp = persistent ? persistent->lamp : 0.0f;
		const float water = persistent ? persistent->water : 0.0f;
		// A cost equal to the stock is allowed: a cost of 10 with a lamp of 10 passes and leaves
		// 0.
		if (definition.lightActivationCost > lamp || definition.waterActivationCost > water)
			return false;
		if (const auto* door = entity.GetComponentIfPresent<DoorComponent>())
		{
			const float timeInLevel = persistent ? persistent->timeInLevel : 0.0f;
			// Keeps doors shut for a while after the level is entered: a cooldown of 2 refuses at
			// 1.5 and allows at 2.
			if (GameConstants().doorCooldown > timeInLevel)
				return false;
			// A quest or upgrade is asked for only when the door names one; a named one can't be
			// met without a persistent state.
			if (!door->requiredQuest.empty() &&
				(!persistent || persistent->questState.GetQuestStatus(InternString(door->requiredQuest.c_str())) !=
						QuestCompletionStatus::Completed))
				return false;
			if (!door->requiredUpgrade.empty() &&
				(!persistent || !persistent->upgrades.HasUpgrade(InternString(door->requiredUpgrade.c_str()))))
				return false;
		}
		return true;
	}

	// Only sets a flag, so several requests before the next update make one use and are charged
	// once.
	void InteractableSimulator::RequestInteraction(InteractableComponent& component)
	{
		if (CanInteract(component))
			component.interactionRequested = true;
		else
			VEK_LOG_WARNING("Can't interact with this switch right now");
	}

	void InteractableSimulator::ActivateById(EntityId id)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		// Looked up first only to tell a missing entity from one with nothing to use in the
		// warning.
		if (!entities.GetComponent<Entity>(id))
		{
			VEK_LOG_WARNING("Could not find entity to activate with id=" << id);
			return;
		}
		if (auto* component = entities.GetComponent<InteractableComponent>(id))
			RequestInteraction(*component);
		else
			VEK_LOG_WARNING("Entity didn't have anything to interact with");
	}

	// Serves a request that CanInteract has granted, which is why the definition is used without a
	// test and the conditions aren't checked again.
	void InteractableSimulator::Interact(InteractableComponent& component)
	{
		const Definition& definition = *component.definition;
		if (Persistent* persistent = world.persistent.get())
		{
			// The stock may have shrunk since the request was granted, so it stops at 0: a lamp of
			// 5 less a cost of 10 gives 0.
			persistent->lamp = std::max(0.0f, persistent->lamp - definition.lightActivationCost);
			if (definition.waterActivationCost > 0.0f)
				persistent->water = std::max(0.0f, persistent->water - definition.waterActivationCost);
		}
		switch (definition.switchMode)
		{
		case SwitchMode::Once:
		case SwitchMode::Repeatable:
			Activate(component);
			break;
		case SwitchMode::Flipflop:
			// Asked again because SetEnabledById may have disabled the switch after the request.
			if (component.enabled)
			{
				if (component.on)
					Deactivate(component);
				else
					Activate(component);
			}
			break;
		case SwitchMode::Mute:
			break;
		}
		// Deactivate doesn't flag the minimap, so the off half of a flip-flop is covered here.
		if (component.owner)
			SetMinimapChanged(*component.owner);
	}

	// Turns the switch on, whichever route led here. It neither asks CanInteract nor charges
	// anything; that is left to the callers.
	void InteractableSimulator::Activate(InteractableComponent& component)
	{
		// Set before the owner is tested, so the state changes even where there is no entity to
		// show it.
		component.on = true;
		component.timer = component.resetTime;
		if (!component.owner)
			return;
		Entity& entity = *component.owner;
		const Definition& definition = *component.definition;
		switch (definition.action)
		{
		case Action::Lightswitch:
			if (auto* light = entity.GetComponentIfPresent<LightComponent>())
				light->on = true;
			break;
		case Action::Workbench:
			collection.GetConversationSimulator().StartConversation(component.actionParameter);
			break;
		case Action::Conversation:
		{
			// The player walks to a spot beside the speaker and turns to it.
			const Entity* player = world.levelState.entitySystem.GetComponent<Entity>(world.levelState.playerId);
			// Without a player, or with one at exactly the speaker's x, the left side is taken.
			const float side = player && player->position.x > entity.position.x ? 1.0f : -1.0f;
			collection.GetEntitySimulator().SetDirection(entity, {side, 0.0f});
			SequenceWalkTo& walk = collection.GetSequenceSimulator().AddWalkTo();
			walk.entity = world.levelState.playerId;
			// A speaker at 500 with a width of 80 and the player at 620 gives side 1 and a target
			// of 500 + 40 + 100 = 640, facing -1, back to the speaker.
			walk.targetX = entity.position.x + side * (entity.bounds.width * 0.5f + 100.0f);
			walk.facing = -side;
			walk.walkFlag = false;
			walk.waitForCamera = true;
			collection.GetConversationSimulator().StartConversation(component.actionParameter);
			break;
		}
		default:
			break;
		}
		SetActivated(entity.id, true);
		// The id of this effect isn't kept, so Deactivate has no hold on it.
		if (!definition.onActivatedEffect.empty())
			SpawnEffect(entity, definition.onActivatedEffect, entity.position);
		if (!definition.onActiveEffect.empty())
		{
			EntitySystem& entities = world.levelState.entitySystem;
			// Deactivate only switches the active effect off and keeps its id, so the same entity
			// is woken here. If it no longer exists, a new one is spawned and its id stored.
			Entity* effect = component.activeEffectId ? entities.GetComponent<Entity>(component.activeEffectId) : nullptr;
			if (effect)
				collection.GetEffectSimulator().SetEffectsActive(*effect, true);
			else
				component.activeEffectId = SpawnEffect(entity, definition.onActiveEffect, Centre(Bounds(entity)));
		}
		SetMinimapChanged(entity);
	}

	// Turns the switch off, for a repeatable one that has run out, the second use of a flip-flop
	// or a toggle by id.
	void InteractableSimulator::Deactivate(InteractableComponent& component)
	{
		component.on = false;
		const Definition& definition = *component.definition;
		// A flip-flop restarts its timer so that it waits after being turned off as well. A
		// repeatable switch keeps its run-out timer, from which postResetTime is measured.
		if (definition.switchMode == SwitchMode::Flipflop)
			component.timer = component.resetTime;
		if (!component.owner)
			return;
		Entity& entity = *component.owner;
		if (definition.action == Action::Lightswitch)
			if (auto* light = entity.GetComponentIfPresent<LightComponent>())
				light->on = false;
		SetActivated(entity.id, false);
		if (!definition.onDeactivatedEffect.empty())
			SpawnEffect(entity, definition.onDeactivatedEffect, entity.position);
		// Switched off and not killed, so that the next Activate can use it again.
		if (component.activeEffectId)
			if (Entity* effect = world.levelState.entitySystem.GetComponent<Entity>(component.activeEffectId))
				collection.GetEffectSimulator().SetEffectsActive(*effect, false);
	}

	// The order of the tests decides: an entity with both an interactable and a light is toggled
	// as an interactable, and the light follows through the Lightswitch action.
	void InteractableSimulator::ToggleById(EntityId id)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		if (auto* interactable = entities.GetComponent<InteractableComponent>(id))
		{
			// A disabled interactable ends the search without a warning; its light or gate isn't
			// tried instead.
			if (interactable->enabled)
			{
				if (interactable->on)
					Deactivate(*interactable);
				else
					Activate(*interactable);
			}
		}
		else if (auto* light = entities.GetComponent<LightComponent>(id))
		{
			light->on = !light->on;
			SetActivated(id, light->on);
		}
		else if (auto* gate = entities.GetComponent<GateComponent>(id))
		{
			gate->open = !gate->open;
			ApplyGate(*gate);
		}
		else if (auto* generator = entities.GetComponent<ForceGeneratorComponent>(id))
		{
			generator->on = !generator->on;
			// Unlike an interactable's active effect, these are the effects of the generator's own
			// entity.
			if (generator->owner)
				collection.GetEffectSimulator().SetEffectsActive(*generator->owner, generator->on);
			SetActivated(id, generator->on);
		}
		else if (auto* spawner = entities.GetComponent<SpawnerComponent>(id))
		{
			spawner->active = !spawner->active;
			// Applies to both directions: the timer goes to 0 when the spawner is switched off as
			// well as on.
			if (spawner->definition && spawner->definition->resetTimeOnToggle)
				spawner->timer = 0.0f;
			SetActivated(id, spawner->active);
		}
		else if (auto* conveyor = entities.GetComponent<ConveyorComponent>(id))
			conveyor->on = !conveyor->on;
		else if (auto* turret = entities.GetComponent<TurretComponent>(id))
			turret->active = !turret->active;
		else if (auto* screenEffect = entities.GetComponent<ScreenParticleEffectComponent>(id))
		{
			screenEffect->active = !screenEffect->active;
			collection.GetScreenParticleEffectSimulator().SetActive(*screenEffect, screenEffect->active);
		}
		else
			VEK_LOG_WARNING("ToggleEntity found nothing to toggle on entity ID " << id);
	}

	// For a gate the value means open. An interactable on the same entity comes first, and the
	// gate is then left alone.
	void InteractableSimulator::SetEnabledById(EntityId id, bool value)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		if (auto* interactable = entities.GetComponent<InteractableComponent>(id))
		{
			interactable->enabled = value;
			// The input has the opposite sense of the value: enabling sets "disabled" to false.
			collection.GetAnimationSimulator().SetEntityInput(id, InternString("disabled"), !value);
		}
		else if (auto* gate = entities.GetComponent<GateComponent>(id); gate && gate->open != value)
		{
			// Reached only when the gate really changes, so setting the same value twice doesn't
			// repeat the sound or the crush.
			gate->open = value;
			ApplyGate(*gate);
		}
	}

	EntityId InteractableSimulator::FindBestInteractable(const fpRect& rectangle)
	{
		EntityId best = 0;
		// This 0 isn't a lower limit: the first candidate is taken whatever its priority, so a
		// lone interactable with priority -5 is found.
		int32_t bestPriority = 0;
		const ComponentListHandle interactables = world.levelState.entitySystem.GetAll<InteractableComponent>();
		for (const ComponentList::Entry& entry : *interactables)
		{
			const auto& component = entry.Get<InteractableComponent>();
			if (!component.definition || !component.owner || component.definition->isTouchActivated)
				continue;
			// The interaction rectangle is the definition's own, relative to the entity's
			// position. It is apart from the entity's bounds, which Touch uses.
			fpRect area = component.definition->interactionBounds;
			area.x += component.owner->position.x;
			area.y += component.owner->position.y;
			if (!Overlaps(area, rectangle) || !CanInteract(component))
				continue;
			// Strictly higher: on a tie the earlier one stays.
			if (best == 0 || component.definition->priority > bestPriority)
			{
				best = entry.id;
				bestPriority = component.definition->priority;
			}
		}
		return best;
	}

	void InteractableSimulator::SwitchOffForceGenerator(ForceGeneratorComponent& generator)
	{
		// Sets the state outright where ToggleById flips it, so a second call leaves the generator
		// off.
		generator.on = false;
		if (generator.owner)
			collection.GetEffectSimulator().SetEffectsActive(*generator.owner, false);
	}

	// Carries a change of gate.open through to animation, sound, collision and minimap. The caller
	// must have set the new value first, since all of them read it.
	void InteractableSimulator::ApplyGate(GateComponent& gate)
	{
		SetActivated(gate.GetEntityId(), gate.open);
		if (gate.owner && gate.definition)
		{
			LevelState::AudioRequest request;
			request.cue = gate.open ? gate.definition->onOpeningCue : gate.definition->onClosingCue;
			request.position = Centre(Bounds(*gate.owner));
			// A definition without a cue for this direction makes the gate silent.
			if (!request.cue.empty())
				world.levelState.QueueAudioRequest(request);
		}
		// The animation input was set above, so only the collision is left to do.
		UpdateGateCollision(gate, false);
		if (gate.owner)
			SetMinimapChanged(*gate.owner);
	}

	// Brings the gate's body in line with gate.open: closed collides, open doesn't. A gate just
	// added comes here directly, with its animation input but without the sound of a change.
	void InteractableSimulator::UpdateGateCollision(GateComponent& gate, bool setAnimation)
	{
		if (setAnimation)
			SetActivated(gate.GetEntityId(), gate.open);
		// The animation input needs only the id, but the body and the bounds come from the owner.
		if (!gate.owner)
			return;
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		if (auto* body = gate.owner->GetComponentIfPresent<PhysicsComponent>())
			physics.SetCollides(*body, !gate.open);
		// Whatever stands inside a closing gate is crushed.
		if (!gate.open)
			physics.HandleCrush(gate.owner->id, Bounds(*gate.owner));
	}

	EntityId InteractableSimulator::SpawnEffect(const Entity& entity, mapped_const_string_ref type,
		const fpVector2& position)
	{
		const fpVector2 direction = entity.directionMode == 1 ? entity.direction : fpVector2{1.0f, 0.0f};
		Entity* effect = collection.GetBirthSimulator().SpawnEntity(type, position, direction);
		// A failed spawn gives 0, which activeEffectId takes as no effect, so the next Activate
		// tries again.
		return effect ? effect->id : 0;
	}

	void InteractableSimulator::SetActivated(EntityId id, bool value)
	{
		collection.GetAnimationSimulator().SetEntityInput(id, Activated(), value);
	}

	// Kills the effect for good, where Deactivate only puts it to sleep. The id is cleared so that
	// a second call does nothing and Activate spawns a new one.
	void InteractableSimulator::RemoveActiveEffect(InteractableComponent& component)
	{
		if (!component.activeEffectId)
			return;
		collection.GetBirthSimulator().KillEntity(component.activeEffectId);
		component.activeEffectId = 0;
	}

	// Shows the state the component arrives with, which may already be on or disabled, without the
	// effects and conversations that Activate would start.
	void InteractableSimulator::OnInteractableAdded(InteractableComponent& component)
	{
		const EntityId id = component.GetEntityId();
		AnimationSimulator& animation = collection.GetAnimationSimulator();
		animation.SetEntityInput(id, Activated(), component.on);
		animation.SetEntityInput(id, InternString("disabled"), !component.enabled);
		if (component.definition && component.definition->action == Action::Lightswitch && component.owner)
			if (auto* light = component.owner->GetComponentIfPresent<LightComponent>())
				light->on = component.on;
		// An effect id that arrives with a switch that is off has nothing to show, so its entity
		// is removed.
		if (component.activeEffectId && !component.on)
			RemoveActiveEffect(component);
	}

	// A gate that is added closed also crushes whatever stands in it.
	void InteractableSimulator::OnGateAdded(GateComponent& gate) { UpdateGateCollision(gate, true); }
}
