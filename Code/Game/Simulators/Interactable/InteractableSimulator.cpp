/*
 * Runs the level's switches, doors, podiums, teleporters, gates and talking characters.
 * RequestInteraction checks CanInteract and only raises a flag; Update consumes it through
 * Interact, which charges the costs and calls Activate or Deactivate. Touch switches and
 * ToggleById call those two directly. Activate branches on the definition's action and hands
 * longer work to the sequence, conversation and menu code. Handlers connected in the constructor
 * keep animation inputs, gate collision and automatic conversation requests in step with added
 * components, script signals and quest changes.
 */
#include "Game/Simulators/Interactable/InteractableSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Definitions/VendorComponentDefinition.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/Entities/VendorComponent.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Menus/ScreenTutorial.h"
#include "Game/Sequences/SequenceEndGame.h"
#include "Game/Sequences/SequenceEnterDoor.h"
#include "Game/Sequences/SequenceGainAbility.h"
#include "Game/Sequences/SequenceWalkTo.h"
#include "Game/Sequences/SequenceZevivavTeleport.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulatorParts.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/Presentation/ScreenParticleEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/Simulators/Story/TutorialSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/PointerHandler.h"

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

		// Strict: rectangles that only share an edge do not overlap.
		bool Overlaps(const fpRect& a, const fpRect& b)
		{
			// With a from 0 to 10 and b starting at 10, the test 10 > 10 fails, so neighbours do
			// not count as overlapping.
			return a.x + a.width > b.x && b.x + b.width > a.x && a.y + a.height > b.y && b.y + b.height > a.y;
		}

		// Used both to look into the conversation history and to start the talk; the two must name
		// the same conversation or the intro would not be recognised as already held.
		constexpr const char* CogIntro = "workbench_conversation_cog_intro";

		// The HUD points at a character with something new to say; nobody is
		// pointed at while a sequence runs.
		void UpdateHasConversation(InteractableComponent& component, bool sequenceRunning,
			ConversationSimulator& conversations)
		{
			// Recomputed as a whole, so the mark also goes away once a sequence starts or the
			// conversation is no longer advertised.
			component.hasConversation = !sequenceRunning && component.definition &&
				component.definition->action == Action::Conversation &&
				conversations.IsConversationAdvertised(component.actionParameter);
		}
	}

	using interactable::Bounds;
	using interactable::Centre;
	using interactable::Activated;
	using interactable::GameConstants;
	using interactable::SetMinimapChanged;

	InteractableSimulator::InteractableSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// The handlers capture this, so the connections kept here must not outlive the simulator.
		// A slot passes its component as the base type; the casts rely on each slot carrying one
		// component type.
		EntitySystem& entities = world.levelState.entitySystem;
		connections_.push_back(entities.GetSlot<InteractableComponent>().added.Connect(
			[this](IEntityComponent& component) { OnInteractableAdded(static_cast<InteractableComponent&>(component)); }));
		connections_.push_back(entities.GetSlot<InteractableComponent>().removed.Connect(
			[this](IEntityComponent& component) { RemoveActiveEffect(static_cast<InteractableComponent&>(component)); }));
		connections_.push_back(entities.GetSlot<GateComponent>().added.Connect(
			[this](IEntityComponent& component) { OnGateAdded(static_cast<GateComponent&>(component)); }));
		connections_.push_back(entities.GetSlot<ConveyorComponent>().added.Connect(
			[this](IEntityComponent& component) { OnConveyorAdded(static_cast<ConveyorComponent&>(component)); }));
		connections_.push_back(entities.GetSlot<ConveyorComponent>().removed.Connect(
			[this](IEntityComponent& component) { OnConveyorRemoved(static_cast<ConveyorComponent&>(component)); }));
		connections_.push_back(entities.GetSlot<PodiumComponent>().added.Connect(
			[this](IEntityComponent& component) { OnPodiumAdded(static_cast<PodiumComponent&>(component)); }));
		connections_.push_back(collection.GetScriptSimulator().signalEvent.Connect(
			[this](const mapped_const_string_ref& signal) { OnSignal(signal); }));
		// A conversation or quest change can alter which talks start by themselves, so the
		// requests are worked out again on these events and not on each step.
		connections_.push_back(GameEvents::ConversationStartedEvent.Connect([this] { RefreshAutoConversations(); }));
		connections_.push_back(GameEvents::ConversationEndedEvent.Connect([this] { RefreshAutoConversations(); }));
		connections_.push_back(QuestSimulator::ChangedEvent.Connect([this] { RefreshAutoConversations(); }));
	}

	void InteractableSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		time_ += dt;

		std::vector<std::shared_ptr<Sequence>>& sequences = world.levelState.activeSequences;
		// Each driver takes the first of its kind that is not done; a copy of
		// the handle keeps it alive should a driver's event clear the list.
		const auto first = [&sequences](const char* typeName) -> std::shared_ptr<Sequence> {
			for (const std::shared_ptr<Sequence>& sequence : sequences)
				if (sequence && !sequence->done && sequence->typeName == typeName)
					return sequence;
			return nullptr;
		};
		if (const auto door = first("enter_door"))
			DriveEnterDoor(static_cast<SequenceEnterDoor&>(*door), dt);
		if (const auto ability = first("gain_ability"))
			DriveGainAbility(static_cast<SequenceGainAbility&>(*ability), dt);
		if (const auto end = first("EndGame"))
			DriveEndGame(static_cast<SequenceEndGame&>(*end), dt);

		const ComponentListHandle interactables = world.levelState.entitySystem.GetAll<InteractableComponent>();
		for (const ComponentList::Entry& entry : *interactables)
		{
			auto& component = entry.Get<InteractableComponent>();
			// Keeps the state from before this step's changes, so that comparing it with on tells
			// a switch that has just changed from one that was already on.
			component.wasOn = component.on;
			// Tested before the timer is lowered and before new interactions, so a switch is on
			// for at least one step. With a resetTime of 0 it is activated in one update and
			// switched off in the next.
			if (component.enabled && component.on && component.definition &&
				component.definition->switchMode == SwitchMode::Repeatable && component.timer <= 0.0f)
				Deactivate(component);
			component.timer -= dt;
			if (component.interactionRequested)
			{
				// Cleared before the call, so that a request raised while the interaction runs is
				// kept for the next update instead of being wiped.
				component.interactionRequested = false;
				Interact(component);
			}
			// Comes after the timer was lowered, so the value a touch sets is still whole when the
			// next update tests for expiry.
			if (component.definition && component.definition->isTouchActivated)
				Touch(component);
		}

		EntitySystem& entities = world.levelState.entitySystem;
		// Wobble and conveyors are worked out only for entities in the level's update list, while
		// the switches above run across the whole level. The conveyors get a pass of their own,
		// after all wobbles.
		if (const ComponentListHandle& near = world.levelState.updateList)
		{
			for (const ComponentList::Entry& entry : *near)
				if (auto* component = entities.GetComponent<InteractableComponent>(entry.id);
					component && component->definition && component->definition->isTouchActivated &&
					component->definition->touchWobbleAmount > 0.0f)
					UpdateWobble(*component, dt);
			for (const ComponentList::Entry& entry : *near)
				if (auto* conveyor = entities.GetComponent<ConveyorComponent>(entry.id))
					UpdateConveyor(*conveyor);
		}

		// The intro waits while menus are open. The flag is lowered before the talk starts, so it
		// is started once for each time it is set.
		if (cogIntroPending && !world.hud.menusOpen)
		{
			cogIntroPending = false;
			collection.GetConversationSimulator().StartConversation(InternString(CogIntro));
		}
		ShowPointers();
		// Comes last, after the sequence drivers, so a checkpoint can fire in the same update in
		// which the last sequence is marked done. Until then the request stays pending.
		if (checkpointPending && !AnySequenceRunning())
		{
			checkpointPending = false;
			GameEvents::CheckpointEvent.Fire();
		}
	}

	bool InteractableSimulator::AnySequenceRunning() const
	{
		// The list can hold null entries and finished sequences; neither counts as running.
		for (const std::shared_ptr<Sequence>& sequence : world.levelState.activeSequences)
			if (sequence && !sequence->done)
				return true;
		return false;
	}

	bool InteractableSimulator::IsSequenceActive(const char* typeName) const
	{
		for (const std::shared_ptr<Sequence>& sequence : world.levelState.activeSequences)
			if (sequence && !sequence->done && sequence->typeName == typeName)
				return true;
		return false;
	}

	void InteractableSimulator::ShowPointers()
	{
		PointerHandler* pointers = world.hud.pointerHandler.get();
		if (!pointers)
			return;
		EntitySystem& entities = world.levelState.entitySystem;
		// Vendors are pointed at only while there is something to sell, and each vendor with a
		// pointer gets one.
		if (HasSellableResources())
		{
			const ComponentListHandle vendors = entities.GetAll<VendorComponent>();
			for (const ComponentList::Entry& entry : *vendors)
			{
				const auto& vendor = entry.Get<VendorComponent>();
				if (vendor.definition && !vendor.definition->pointer.empty() && vendor.owner)
					pointers->ShowPointer(vendor.definition->pointer, entry.id, Bounds(*vendor.owner));
			}
		}
		if (HasUnusedCogs())
		{
			const ComponentListHandle interactables = entities.GetAll<InteractableComponent>();
			for (const ComponentList::Entry& entry : *interactables)
			{
				const auto& component = entry.Get<InteractableComponent>();
				if (component.definition && component.definition->action == Action::Workbench && component.owner)
				{
					// One workbench is enough: the search ends at the first one in the list.
					pointers->ShowPointer(InternString("workbench"), entry.id, Bounds(*component.owner));
					break;
				}
			}
		}
	}

	// Looks for the first body in the area that passes the definition's filters and lets it press
	// the switch; further bodies are ignored. The definition must be set, as Update checks before
	// calling. Activate is called directly, so the costs taken by Interact are not charged here.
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
			// The toucher is recorded only when the switch goes on. Later touches keep the switch
			// running but do not replace the recorded one.
			if (!component.on && CanInteract(component))
			{
				Activate(component);
				component.toucherId = toucherId;
			}
			// The touch keeps the timer topped up: a repeatable touch switch
			// runs out only once nothing touches it.
			component.timer = std::max(component.resetTime, 0.01f);
			// One accepted body is enough. With a resetTime of 0 and steps of 0.016, the timer is
			// set to 0.01, falls to -0.006 in the first update without a touch, and the switch
			// goes off in the one after.
			return;
		}
	}

	// Decides whether a switch may be used now without changing anything, so it serves requests,
	// touches and the search for the best target alike. Without a persistent state lamp, water and
	// time in level count as 0, which refuses whatever needs them.
	bool InteractableSimulator::CanInteract(const InteractableComponent& component) const
	{
		if (!component.enabled || !component.definition || !component.owner)
			return false;
		const Entity& entity = *component.owner;
		// A blocker's own state decides alone.
		if (const auto* blocker = entity.GetComponentIfPresent<BlockerComponent>())
			return blocker->state != BlockerStateEnum::Blocked;
		const Definition& definition = *component.definition;
		if (definition.switchMode == SwitchMode::Mute)
			return false;
		// Only a flipflop may be used while on, since its second use switches it off.
		if (definition.switchMode != SwitchMode::Flipflop && component.on)
			return false;
		// The timer runs on below zero, which measures the extra wait. With a resetTime of 2 and a
		// postResetTime of 1 it starts at 2 and must fall to -1, so the switch is usable again
		// about 3 seconds after activation. With both at 0 the timer is ignored.
		if ((component.resetTime > 0.0f || definition.postResetTime > 0.0f) &&
			component.timer > -definition.postResetTime)
			return false;
		const Persistent* persistent = world.persistent.get();
		const float lampValue = persistent ? persistent->upgrades.FindEffect(InternString("lamp")).value : 0.0f;
		// Asks for the lamp upgrade's effect, not for its charge; the charge is compared with the
		// activation cost below.
		if (definition.needsLamp && !(lampValue > 0.0f))
			return false;
		const float lamp = persistent ? persistent->lamp : 0.0f;
		const float water = persistent ? persistent->water : 0.0f;
		// A cost equal to what is left is allowed: 10 needed with 10 in the lamp passes and
		// empties it.
		if (definition.lightActivationCost > lamp || definition.waterActivationCost > water)
			return false;
		if (const auto* door = entity.GetComponentIfPresent<DoorComponent>())
		{
			const float timeInLevel = persistent ? persistent->timeInLevel : 0.0f;
			// Holds the door shut for the first moments in a level, so a player who arrives in a
			// doorway is not sent straight back.
			if (GameConstants().doorCooldown > timeInLevel)
				return false;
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

	// Raises the flag that Update consumes; nothing is switched inside this call. The conditions
	// are tested here and Interact does not repeat them.
	void InteractableSimulator::RequestInteraction(InteractableComponent& component)
	{
		if (CanInteract(component))
			component.interactionRequested = true;
		else
			VEK_LOG_WARNING("Can't interact with this switch right now");
	}

	// Takes the same checked route as any request, unlike ToggleById, which switches at once. An
	// unknown id and an entity that is no switch are only logged.
	void InteractableSimulator::ActivateById(EntityId id)
	{
		EntitySystem& entities = world.levelState.entitySystem;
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

	// Takes the price and then switches according to the mode. The definition must be set:
	// RequestInteraction and UpdateAutoConversation raise the request only for components that
	// have one.
	void InteractableSimulator::Interact(InteractableComponent& component)
	{
		const Definition& definition = *component.definition;
		if (Persistent* persistent = world.persistent.get())
		{
			// Clamped at 0, because the charge may have dropped since the request was accepted.
			persistent->lamp = std::max(0.0f, persistent->lamp - definition.lightActivationCost);
			if (definition.waterActivationCost > 0.0f)
				persistent->water = std::max(0.0f, persistent->water - definition.waterActivationCost);
		}
		switch (definition.switchMode)
		{
		// Both modes only switch on here. Update later switches a repeatable one off, while one
		// used once stays on, and CanInteract refuses it from then on.
		case SwitchMode::Once:
		case SwitchMode::Repeatable:
			Activate(component);
			break;
		case SwitchMode::Flipflop:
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
		if (component.owner)
			SetMinimapChanged(*component.owner);
	}

	// Switches the component on, starts its timer and carries out its action, then shows the
	// result through the animation input, effects and minimap. It does not check CanInteract, so
	// callers decide whether the use is allowed. Without an owner only the state and the timer
	// change.
	void InteractableSimulator::Activate(InteractableComponent& component)
	{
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
			// The player stops at the bench: the talk takes the controls.
			HaltPlayer();
			collection.GetConversationSimulator().StartConversation(component.actionParameter);
			break;
		case Action::Conversation:
		{
			// The player walks to a spot beside the speaker and turns to it.
			const Entity* player = world.levelState.entitySystem.GetComponent<Entity>(world.levelState.playerId);
			// The player is kept on the side they already stand on; with equal positions or no
			// player it is the left.
			const float side = player && player->position.x > entity.position.x ? 1.0f : -1.0f;
			collection.GetEntitySimulator().SetDirection(entity, {side, 0.0f});
			SequenceWalkTo& walk = collection.GetSequenceSimulator().AddWalkTo();
			walk.entity = world.levelState.playerId;
			// For a speaker at 1000 with a width of 80 and the player to the right, the spot is
			// 1000 + 40 + 100 = 1140, and facing is -1, back towards the speaker.
			walk.targetX = entity.position.x + side * (entity.bounds.width * 0.5f + 100.0f);
			walk.facing = -side;
			walk.walkFlag = false;
			walk.waitForCamera = true;
			// A speaker walking its rounds stops to talk.
			if (auto* movement = entity.GetComponentIfPresent<MovementComponent>())
				movement->movingToTarget = false;
			collection.GetConversationSimulator().StartConversation(component.actionParameter);
			break;
		}
		case Action::Upgradepodium:
		{
			// An owned upgrade, a running gain or an unknown one leaves the
			// podium exactly as it was: no input, no effect.
			const mapped_const_string_ref ability = component.actionParameter;
			const Persistent* persistent = world.persistent.get();
			if ((persistent && persistent->upgrades.HasUpgrade(ability)) || IsSequenceActive("gain_ability"))
				return;
			if (!DefinitionTable<UpgradeDefinition>::Instance().Find(ability))
			{
				VEK_LOG_WARNING("Missing ability: " << ability.c_str());
				return;
			}
			ActivatePodium(component);
			break;
		}
		case Action::Door:
			ActivateDoor(component);
			break;
		case Action::Teleport:
			ActivateTeleport(component);
			break;
		case Action::ZevivavTeleport:
			ActivateZevivavTeleport(component);
			break;
		default:
			break;
		}
		SetActivated(entity.id, true);
		if (!definition.onActivatedEffect.empty())
			SpawnEffect(entity, definition.onActivatedEffect, entity.position);
		if (!definition.onActiveEffect.empty())
		{
			// The lasting effect is spawned once and then switched on and off. A stored id whose
			// entity is gone counts as no effect, and a new one is spawned at the centre of the
			// bounds.
			EntitySystem& entities = world.levelState.entitySystem;
			Entity* effect = component.activeEffectId ? entities.GetComponent<Entity>(component.activeEffectId) : nullptr;
			if (effect)
				collection.GetEffectSimulator().SetEffectsActive(*effect, true);
			else
				component.activeEffectId = SpawnEffect(entity, definition.onActiveEffect, Centre(Bounds(entity)));
		}
		SetMinimapChanged(entity);
	}

	void InteractableSimulator::WalkPlayerTo(float x)
	{
		SequenceWalkTo& walk = collection.GetSequenceSimulator().AddWalkTo();
		walk.entity = world.levelState.playerId;
		walk.targetX = x;
		walk.facing = 0.0f;
		walk.walkFlag = true;
	}

	// Clears the acceleration as well, so that it does not build the speed up again. The vertical
	// velocity is kept, so a player in the air goes on falling.
	void InteractableSimulator::HaltPlayer()
	{
		if (auto* body = world.levelState.entitySystem.GetComponent<PhysicsComponent>(world.levelState.playerId))
		{
			PhysicsSimulator& physics = collection.GetPhysicsSimulator();
			physics.SetAcceleration({0.0f, 0.0f}, *body);
			physics.SetVelocity({0.0f, body->motion.velocity.y}, *body);
		}
	}

	// Stops the player before the walk is added, so old speed does not work against it. The owner
	// must be set, which Activate has checked. A podium without its own component passes 0 as the
	// front entity.
	void InteractableSimulator::ActivatePodium(InteractableComponent& component)
	{
		Entity& podium = *component.owner;
		const mapped_const_string_ref ability = component.actionParameter;
		HaltPlayer();
		WalkPlayerTo(podium.position.x);
		const auto* stand = podium.GetComponentIfPresent<PodiumComponent>();
		collection.GetSequenceSimulator().GainAbility(
			ability, podium.position, podium.id, stand ? stand->frontEntity : EntityId(0));
		VEK_LOG_INFO("Triggered podium, getting ability: " << ability.c_str());
	}

	// Starts the transition to another level: picks the cue and the destination, adds the door
	// sequence and then records the use. The level itself is not changed in this call.
	void InteractableSimulator::ActivateDoor(InteractableComponent& component)
	{
		Entity& entity = *component.owner;
		DoorComponent* door = entity.GetComponentIfPresent<DoorComponent>();
		if (!door)
		{
			VEK_LOG_WARNING("Interactable with door action has no DoorComponent");
			return;
		}
		// Returns before the cue is queued and before a cave is taken from doorSequence, so a
		// second activation during the transition uses up nothing.
		if (IsSequenceActive("enter_door"))
			return;
		// Turns the direction into whole steps, used for the ladder and the walk: (0.7, -0.2)
		// becomes (1, 0).
		const iVector2 direction{int32_t(MathTools::Round(entity.direction.x)), int32_t(MathTools::Round(entity.direction.y))};
		EntitySystem& entities = world.levelState.entitySystem;
		if (door->ladder)
		{
			// A player already on a ladder is left there. Failing to grab one is only logged, and
			// the transition goes on.
			auto* climber = entities.GetComponent<PlayerMovementComponent>(world.levelState.playerId);
			if (climber && climber->ladder == 0 &&
				!collection.GetMovementSimulator().TryGrabLadder(*climber, direction, Bounds(entity), true))
				VEK_LOG_WARNING("Could not place player on ladder before starting level transition, on "
								"Ladder-flagged door: '"
					<< (entity.definition ? entity.definition->name.c_str() : "") << "'.");
		}
		// A cue set on the door itself wins over the one in its definition.
		mapped_const_string_ref cue = InternString(door->onEnterCue.c_str());
		if (cue.empty() && door->definition)
			cue = door->definition->onEnterCue;
		QueueCue(cue, 1);

		Persistent* persistent = world.persistent.get();
		std::string level = door->destinationLevel;
		std::string target = door->destinationEntity;
		if (door->definition && door->definition->hellCaveDoor && persistent)
		{
			if (door->hellEntrance)
			{
				// A new shuffled round of cave pairs, transit before main.
				std::vector<Constants::HellCave> caves = GameConstants().hellCaves;
				if (Random* random = GetGlobalRandom())
				{
					// Shuffles in place by swapping each slot with itself or a later one. The
					// index stays inside the list only if NextInt returns less than its argument.
					// Without a random generator the order of the constants is kept.
					const int32_t n = int32_t(caves.size());
					for (int32_t i = 0; i < n; ++i)
						std::swap(caves[std::size_t(i)], caves[std::size_t(i + random->NextInt(n - i))]);
				}
				// What is left of an earlier round is dropped first. If the shuffle gives B, A,
				// the list becomes transit B, main B, transit A, main A; empty names are left out.
				persistent->doorSequence.clear();
				for (const Constants::HellCave& cave : caves)
					for (const mapped_const_string_ref name : {cave.transit, cave.main})
						if (!name.empty())
							persistent->doorSequence.push_back(name);
				VEK_LOG_INFO("Hell cave sequence:");
				for (const mapped_const_string_ref name : persistent->doorSequence)
					VEK_LOG_INFO("   " << name.c_str());
			}
			// A used-up list leads to the final cave, so this is also where a round without any
			// named cave ends.
			if (persistent->doorSequence.empty())
				level = GameConstants().hellCaveFinal.ToStdString();
			else
			{
				// Each cave door takes the front entry and removes it, so the next one leads
				// further. The list is in the persistent state because it has to last across level
				// changes.
				level = persistent->doorSequence.front().ToStdString();
				persistent->doorSequence.erase(persistent->doorSequence.begin());
			}
			// The door's own destination entity belongs to its written level, not to the one
			// chosen here.
			target.clear();
		}

		SequenceEnterDoor& sequence = collection.GetSequenceSimulator().EnterDoor(
			InternString(level.c_str()), InternString(target.c_str()), false, -1.0f);
		const float walkTime = door->definition ? door->definition->walkTime : 0.0f;
		sequence.walkTime = walkTime;
		// The fade lasts at least as long as the walk: a walk of 2 with a fade of 0.5 gives a fade
		// of 2, while a longer fade is kept.
		sequence.fadeTime = std::max(walkTime, sequence.fadeTime);
		sequence.walkVelocity = {float(direction.x), float(direction.y)};

		// The sequence is already added by now, so a door without an editor name still works; only
		// its use is not recorded.
		const auto* editor = entity.GetComponentIfPresent<EditorComponent>();
		if (!editor || !persistent)
			return;
		persistent->RecordDoorUse(editor->name, target);
		if (const LevelDefinition* current = world.levelState.currentLevel)
		{
			// The way back out of a run of challenge caves is the door that
			// led into the first of them.
			const LevelDefinition* destination =
				DefinitionTable<LevelDefinition>::Instance().Find(InternString(level.c_str()));
			// Going from an ordinary level into a first cave stores that door, going on to a
			// second cave leaves it, and leaving for an ordinary level clears it. An unknown
			// destination counts as ordinary.
			if (!destination || !destination->isChallengeCave)
				persistent->lastDoor = mapped_const_string_ref();
			else if (!current->isChallengeCave)
				persistent->lastDoor = InternString(editor->name.c_str());
		}
	}

	void InteractableSimulator::ActivateTeleport(InteractableComponent& component)
	{
		// The teleporter is unlocked and preselected before the menu opens, so both are in place
		// by then. Without an editor name the menu opens with neither.
		if (const auto* editor = component.owner->GetComponentIfPresent<EditorComponent>())
		{
			if (Persistent* persistent = world.persistent.get())
				persistent->UnlockTeleporter(editor->name);
			if (world.menus.gameMenus)
				world.menus.gameMenus->PreselectTeleporter(editor->name);
		}
		world.menus.OpenGameMenus(3);
	}

	void InteractableSimulator::ActivateZevivavTeleport(InteractableComponent& component)
	{
		const Entity& entity = *component.owner;
		// Adds the walk to the teleporter first and then the teleport itself, both in the same
		// call.
		WalkPlayerTo(entity.position.x);
		collection.GetSequenceSimulator().AddZevivavTeleport().teleporterPosition = entity.position;
	}

	void InteractableSimulator::QueueCue(mapped_const_string_ref cue, int32_t channel)
	{
		// A door may have no cue at all; then nothing is queued.
		if (cue.empty())
			return;
		LevelState::AudioRequest request;
		request.cue = cue;
		request.positional = 0;
		// The door's cue goes to the second channel, so that the level
		// change does not cut it.
		request.voice = channel;
		world.levelState.QueueAudioRequest(request);
	}

	// Switches off and undoes what Activate shows. The definition is used before the owner is
	// checked, so it must be set.
	void InteractableSimulator::Deactivate(InteractableComponent& component)
	{
		component.on = false;
		const Definition& definition = *component.definition;
		// A flipflop waits out its resetTime after each change, in both directions. A repeatable
		// switch keeps its running timer, because CanInteract measures the postResetTime from the
		// moment it passed zero.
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
		// The lasting effect is only switched off and its id kept, so the next activation can use
		// it again.
		if (component.activeEffectId)
			if (Entity* effect = world.levelState.entitySystem.GetComponent<Entity>(component.activeEffectId))
				collection.GetEffectSimulator().SetEffectsActive(*effect, false);
	}

	// Switches at once, without CanInteract and without costs. The first component found in this
	// order decides alone: a light with a switch is toggled through the switch, and if that switch
	// is disabled nothing happens.
	void InteractableSimulator::ToggleById(EntityId id)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		if (auto* interactable = entities.GetComponent<InteractableComponent>(id))
		{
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
			// The new state is stored first; ApplyGate then reads it to pick the cue, the
			// collision and the animation.
			gate->open = !gate->open;
			ApplyGate(*gate);
		}
		else if (auto* generator = entities.GetComponent<ForceGeneratorComponent>(id))
		{
			generator->on = !generator->on;
			if (generator->owner)
				collection.GetEffectSimulator().SetEffectsActive(*generator->owner, generator->on);
			SetActivated(id, generator->on);
		}
		else if (auto* spawner = entities.GetComponent<SpawnerComponent>(id))
		{
			spawner->active = !spawner->active;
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

	void InteractableSimulator::SetEnabledById(EntityId id, bool value)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		if (auto* interactable = entities.GetComponent<InteractableComponent>(id))
		{
			// Changes only whether the switch can be used; one that is on stays on. Update skips
			// the automatic switch-off while it is disabled.
			interactable->enabled = value;
			collection.GetAnimationSimulator().SetEntityInput(id, InternString("disabled"), !value);
		}
		else if (auto* gate = entities.GetComponent<GateComponent>(id); gate && gate->open != value)
		{
			// For a gate, enabled means open. Setting the state it already has does nothing, so
			// the cue is not played again and nothing is crushed twice.
			gate->open = value;
			ApplyGate(*gate);
		}
	}

	// Finds what the player would use within the rectangle, or 0 when there is nothing. Touch
	// switches are left out, since they need no request.
	EntityId InteractableSimulator::FindBestInteractable(const fpRect& rectangle)
	{
		EntityId best = 0;
		int32_t bestPriority = 0;
		const ComponentListHandle interactables = world.levelState.entitySystem.GetAll<InteractableComponent>();
		for (const ComponentList::Entry& entry : *interactables)
		{
			const auto& component = entry.Get<InteractableComponent>();
			if (!component.definition || !component.owner || component.definition->isTouchActivated)
				continue;
			// Works on a copy, because the bounds are relative to the entity and the definition
			// may be shared with others.
			fpRect area = component.definition->interactionBounds;
			area.x += component.owner->position.x;
			area.y += component.owner->position.y;
			if (!Overlaps(area, rectangle) || !CanInteract(component))
				continue;
			// Strictly higher: on a tie the earlier one stays.
			if (best == 0 || component.definition->priority > bestPriority)
			{
				// The test for 0 lets the first candidate in even with a negative priority. With
				// priorities 0, 2 and 2 the second one wins.
				best = entry.id;
				bestPriority = component.definition->priority;
			}
		}
		return best;
	}

	// Forces the generator off where ToggleById would flip it, so one that is already off stays
	// off.
	void InteractableSimulator::SwitchOffForceGenerator(ForceGeneratorComponent& generator)
	{
		generator.on = false;
		if (generator.owner)
			collection.GetEffectSimulator().SetEffectsActive(*generator.owner, false);
		SetActivated(generator.GetEntityId(), false);
	}

	// Carries out a change already stored in gate.open. The cue is queued here and not in the
	// collision update, so a gate that is merely added to the level makes no sound.
	void InteractableSimulator::ApplyGate(GateComponent& gate)
	{
		SetActivated(gate.GetEntityId(), gate.open);
		if (gate.owner && gate.definition)
		{
			LevelState::AudioRequest request;
			request.cue = gate.open ? gate.definition->onOpeningCue : gate.definition->onClosingCue;
			request.position = Centre(Bounds(*gate.owner));
			if (!request.cue.empty())
				world.levelState.QueueAudioRequest(request);
		}
		// The animation input was set above, hence false.
		UpdateGateCollision(gate, false);
		if (gate.owner)
			SetMinimapChanged(*gate.owner);
	}

	void InteractableSimulator::UpdateGateCollision(GateComponent& gate, bool setAnimation)
	{
		if (setAnimation)
			SetActivated(gate.GetEntityId(), gate.open);
		if (!gate.owner)
			return;
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		// The body turns solid before the crush is handled, so what stands in the gate is dealt
		// with against its closed state. A gate without a body still crushes.
		if (auto* body = gate.owner->GetComponentIfPresent<PhysicsComponent>())
			physics.SetCollides(*body, !gate.open);
		// Whatever stands inside a closing gate is crushed.
		if (!gate.open)
			physics.HandleCrush(gate.owner->id, Bounds(*gate.owner));
	}

	EntityId InteractableSimulator::SpawnEffect(const Entity& entity, mapped_const_string_ref type,
		const fpVector2& position)
	{
		// Only direction mode 1 passes the entity's own direction on; otherwise the effect faces
		// right.
		const fpVector2 direction = entity.directionMode == 1 ? entity.direction : fpVector2{1.0f, 0.0f};
		Entity* effect = collection.GetBirthSimulator().SpawnEntity(type, position, direction);
		// 0 stands for no effect, so after a failed spawn the next activation tries again.
		return effect ? effect->id : 0;
	}

	void InteractableSimulator::SetActivated(EntityId id, bool value)
	{
		collection.GetAnimationSimulator().SetEntityInput(id, Activated(), value);
	}

	// Runs when a switch is removed and when one is added in the off state with an effect left
	// over. Clearing the id keeps the same effect from being killed again.
	void InteractableSimulator::RemoveActiveEffect(InteractableComponent& component)
	{
		if (!component.activeEffectId)
			return;
		collection.GetBirthSimulator().KillEntity(component.activeEffectId);
		component.activeEffectId = 0;
	}

	// Brings what depends on a switch into line with its stored state, which may already be on. No
	// activation effect is spawned, and the action is not run again.
	void InteractableSimulator::OnInteractableAdded(InteractableComponent& component)
	{
		const EntityId id = component.GetEntityId();
		AnimationSimulator& animation = collection.GetAnimationSimulator();
		animation.SetEntityInput(id, Activated(), component.on);
		animation.SetEntityInput(id, InternString("disabled"), !component.enabled);
		if (component.definition && component.definition->action == Action::Lightswitch && component.owner)
			if (auto* light = component.owner->GetComponentIfPresent<LightComponent>())
				light->on = component.on;
		if (component.definition && component.definition->action == Action::Teleport && component.owner)
		{
			const LevelDefinition* level = world.levelState.currentLevel;
			const auto* editor = component.owner->GetComponentIfPresent<EditorComponent>();
			// Some levels unlock their teleporters on arrival, without the player having used
			// them.
			if (level && level->autoUnlockTeleporters && editor && world.persistent)
				world.persistent->UnlockTeleporter(editor->name);
		}
		if (component.activeEffectId && !component.on)
			RemoveActiveEffect(component);
		// A restored request, the player's or an automatic one, stands as it
		// was saved.
		constexpr int32_t Restored = 2;
		if (!component.owner || component.owner->spawnState != Restored)
			UpdateAutoConversation(component);
		UpdateHasConversation(component, AnySequenceRunning(), collection.GetConversationSimulator());
	}

	void InteractableSimulator::UpdateAutoConversation(InteractableComponent& component)
	{
		if (!component.definition)
			return;
		// Assigns both ways: a component that does not qualify loses a pending request. Update
		// acts on the flag in its next pass, so no talk starts inside an event handler.
		component.interactionRequested = component.definition->action == Action::Conversation &&
			!AnySequenceRunning() &&
			collection.GetConversationSimulator().IsAutoStart(component.definition->actionParameter);
	}

	void InteractableSimulator::RefreshAutoConversations()
	{
		// Asked once for the whole pass. While a sequence runs all pending requests are dropped,
		// so nothing starts in the middle of it.
		const bool running = AnySequenceRunning();
		const ComponentListHandle interactables = world.levelState.entitySystem.GetAll<InteractableComponent>();
		for (const ComponentList::Entry& entry : *interactables)
		{
			auto& component = entry.Get<InteractableComponent>();
			if (running)
				component.interactionRequested = false;
			else
				UpdateAutoConversation(component);
			UpdateHasConversation(component, running, collection.GetConversationSimulator());
		}
	}

	// Answers the signals scripts send from the workbench talk. Other signals are ignored, and
	// only the cog page also offers a tutorial.
	void InteractableSimulator::OnSignal(const mapped_const_string_ref& signal)
	{
		if (signal == InternString("workbench_upgrades"))
			world.menus.OpenGameMenus(1);
		else if (signal == InternString("workbench_cogs"))
		{
			world.menus.OpenGameMenus(2);
			StartObjectiveTutorial();
		}
	}

	void InteractableSimulator::StartObjectiveTutorial()
	{
		ScreenTutorial* tutorial = world.menus.screenTutorial.get();
		const Persistent* persistent = world.persistent.get();
		if (tutorial == nullptr || tutorial->IsRunning() || persistent == nullptr)
			return;
		const QuestState& quests = persistent->questState;
		for (const QuestDefinition& quest : DefinitionTable<QuestDefinition>::Instance())
		{
			// Only the first unmet objective of each running quest is looked at. If it names no
			// tutorial the search moves on to the next quest, not to that quest's later
			// objectives, and at most one tutorial is started.
			if (quests.GetQuestStatus(quest.name) != QuestCompletionStatus::InProgress)
				continue;
			const auto unmet = std::find_if(quest.objectives.begin(), quest.objectives.end(),
				[&](const QuestDefinition::Objective& objective) {
					return !quests.IsObjectiveComplete(quest.name, objective.name);
				});
			if (unmet != quest.objectives.end() && !unmet->screenTutorial.empty())
			{
				tutorial->Start(unmet->screenTutorial.ToStdString());
				return;
			}
		}
	}

	bool InteractableSimulator::HasSellableResources() const
	{
		const LevelDefinition* level = world.levelState.currentLevel;
		const Persistent* persistent = world.persistent.get();
		// Resources count as sellable only in a safe zone, so elsewhere neither the vendor pointer
		// nor the vendor's indicator appears.
		if (!level || !level->isSafeZone || !persistent)
			return false;
		const auto& slots = persistent->resourceInventory.slots;
		return std::any_of(slots.begin(), slots.end(), [](const ResourceSlot& slot) { return slot.count != 0; });
	}

	bool InteractableSimulator::HasUnusedCogs() const
	{
		const Persistent* persistent = world.persistent.get();
		// With 7 cogs, 5 of them in use and a threshold of 2, the 2 left over are enough for the
		// reminder.
		return persistent &&
			float(persistent->cogs - persistent->upgrades.cogsInUse) >= GameConstants().unusedCogsUntilReminder;
	}

	// Only sets the flag; Update starts the talk once the menus are closed. A talk already in the
	// history or already pending is not asked for again.
	void InteractableSimulator::CheckCogIntro()
	{
		const LevelDefinition* level = world.levelState.currentLevel;
		const Persistent* persistent = world.persistent.get();
		if (!level || !level->isSafeZone || cogIntroPending || !persistent ||
			persistent->conversationHistory.Contains(InternString(CogIntro)))
			return;
		// Needs the quest completed and a sub-upgrade that the player's cogs can use.
		if (persistent->questState.GetQuestStatus(InternString("quest_clear_cave_in")) ==
				QuestCompletionStatus::Completed &&
			persistent->upgrades.HasUsableSubUpgrade(persistent->cogs))
			cogIntroPending = true;
	}

	void InteractableSimulator::ShowPrompt(EntityId id) { ShowTutorialIndicator(id); }

	void InteractableSimulator::ShowTutorialIndicator(EntityId id)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		const auto* component = entities.GetComponent<InteractableComponent>(id);
		Entity* entity = entities.GetComponent<Entity>(id);
		if (!component || !component->definition || !entity)
			return;
		// The switch's own indicator is the default. A vendor's replaces it only while there is
		// something to sell and it has one.
		mapped_const_string_ref indicator = component->definition->tutorialIndicator;
		if (const auto* vendor = entity->GetComponentIfPresent<VendorComponent>();
			vendor && vendor->definition && !vendor->definition->tutorialIndicator.empty() && HasSellableResources())
			indicator = vendor->definition->tutorialIndicator;
		if (!indicator.empty())
			collection.GetTutorialSimulator().ShowIndicator(*entity, indicator);
	}

	// Sets the animation and collision to the loaded state without a cue. A gate added closed also
	// crushes what stands in it.
	void InteractableSimulator::OnGateAdded(GateComponent& gate) { UpdateGateCollision(gate, true); }
}
