#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	class ConveyorComponent;
	class Entity;
	class ForceGeneratorComponent;
	class GameWorld;
	class GateComponent;
	class InteractableComponent;
	class PodiumComponent;
	class SequenceEndGame;
	class SequenceEnterDoor;
	class SequenceGainAbility;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the objects of a level that the player, a script, a hit or a touch
	// switches: light switches, workbenches, conversation points, doors and the
	// like, each an interactable component, and the neighbouring switchable
	// objects the scripts toggle (gates, lights, generators, spawners,
	// conveyors, turrets, screen particle effects). It drives the walk into a
	// door, the gain of an ability at a podium and the end of the game, keeps
	// gates, conveyor end pieces and podium fronts in step, and bends
	// touch-activated props. Requests made between
	// updates are served in the next update, in entity-table order. Failures
	// are WARNINGs that leave the state as it was. Main thread only, inside
	// the fixed-step update and the entity events it fires.
	class InteractableSimulator
	{
	public:
		// Hears the interactable, gate, conveyor and podium components come
		// and go, the scripts' signals and the conversation and quest changes.
		InteractableSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~InteractableSimulator() = default;
		InteractableSimulator(const InteractableSimulator&) = delete;
		InteractableSimulator& operator=(const InteractableSimulator&) = delete;

		virtual void Update(const UpdateContext& time);

		// The interactable the player standing in the rectangle would use: of
		// those not touch-activated whose interaction rectangle overlaps it and
		// that may be used now, the highest "Priority", the earlier in table
		// order on a tie; 0 when none.
		EntityId FindBestInteractable(const fpRect& rectangle);
		// Shows the prompt of the interactable the player is offered: its
		// tutorial indicator, through the tutorial simulation.
		virtual void ShowPrompt(EntityId id);
		// Requests interaction with the entity's interactable.
		void ActivateById(EntityId id);
		// Sets the request when the interactable may be used now.
		void RequestInteraction(InteractableComponent& component);
		// Switches the first of the switchable kinds the entity has, without
		// asking whether it may be used and without costs.
		void ToggleById(EntityId id);
		// Enables or disables an interactable, or opens or closes a gate.
		void SetEnabledById(EntityId id, bool value);
		// Whether the interactable may be used now.
		bool CanInteract(const InteractableComponent& component) const;

		// The tutorial indicator of the entity's interactable, or its vendor's
		// while there is something to sell.
		void ShowTutorialIndicator(EntityId id);
		// Makes the cog introduction due when the player has cleared the cave-in
		// and could use a cog, in a safe zone, unless it was heard.
		void CheckCogIntro();
		// In a safe zone with anything in the resource bag.
		bool HasSellableResources() const;
		// Enough cogs lie unused to remind the player of them.
		bool HasUnusedCogs() const;

		// Switches the generator off, stops its entity's effects and sets its
		// animation input "activated" false.
		virtual void SwitchOffForceGenerator(ForceGeneratorComponent& generator);

		// The seconds of simulation this simulator has seen.
		double AccumulatedTime() const { return time_; }

		SimulatorCollection& collection;
		GameWorld& world;

		// Set when an ability gain ends; the checkpoint follows once no
		// sequence runs.
		bool checkpointPending = false;
		// The cog introduction conversation is due.
		bool cogIntroPending = false;

	private:
		void Interact(InteractableComponent& component);
		void ActivateDoor(InteractableComponent& component);
		void ActivatePodium(InteractableComponent& component);
		void ActivateTeleport(InteractableComponent& component);
		void ActivateZevivavTeleport(InteractableComponent& component);
		// The walk of the player to the x, facing 0, before a presentation.
		void WalkPlayerTo(float x);
		// The player's walk stopped where it is (its fall goes on): a
		// presentation taking the controls would otherwise leave the body
		// sliding on at walking speed.
		void HaltPlayer();
		bool AnySequenceRunning() const;
		bool IsSequenceActive(const char* typeName) const;
		void UpdateAutoConversation(InteractableComponent& component);
		void RefreshAutoConversations();
		void OnSignal(const mapped_const_string_ref& signal);
		// The screen tutorial named by the first unmet objective of a quest in
		// progress, started over the menus the workbench just opened; nothing
		// when none names one or a tutorial already runs.
		void StartObjectiveTutorial();
		void ShowPointers();

		void DriveEnterDoor(SequenceEnterDoor& sequence, float dt);
		void DriveGainAbility(SequenceGainAbility& sequence, float dt);
		void DriveEndGame(SequenceEndGame& sequence, float dt);
		// The podium and its front rise or sink: their input, the player's
		// animation and the cue, each when set.
		void MoveDevice(const SequenceGainAbility& sequence, const char* input, mapped_const_string_ref playerAnimation,
			mapped_const_string_ref cue);
		// A cue that is not positional, when not empty.
		void QueueCue(mapped_const_string_ref cue, int32_t channel);
		void TriggerInput(EntityId id, const char* input);
		void SetInput(EntityId id, const char* input, bool value);
		void SetPlayerShadow(bool enabled);

		void UpdateWobble(InteractableComponent& component, float dt);
		void UpdateConveyor(ConveyorComponent& conveyor);
		void OnConveyorAdded(ConveyorComponent& conveyor);
		void OnConveyorRemoved(ConveyorComponent& conveyor);
		void OnPodiumAdded(PodiumComponent& podium);
		void Activate(InteractableComponent& component);
		void Deactivate(InteractableComponent& component);
		void Touch(InteractableComponent& component);
		void ApplyGate(GateComponent& gate);
		void UpdateGateCollision(GateComponent& gate, bool setAnimation);
		// Spawns an effect entity; its direction is the entity's when the
		// entity's direction mode is 1, else (1, 0).
		EntityId SpawnEffect(const Entity& entity, mapped_const_string_ref type, const fpVector2& position);
		void SetActivated(EntityId id, bool value);
		void RemoveActiveEffect(InteractableComponent& component);

		void OnInteractableAdded(InteractableComponent& component);
		void OnGateAdded(GateComponent& gate);

		std::vector<EventConnection> connections_;
		double time_ = 0.0;
	};
}
