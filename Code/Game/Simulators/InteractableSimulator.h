#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	class Entity;
	class ForceGeneratorComponent;
	class GameWorld;
	class GateComponent;
	class InteractableComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the objects of a level that the player, a script, a hit or a touch
	// switches: light switches, workbenches, conversation points, doors and the
	// like, each an interactable component, and the neighbouring switchable
	// objects the scripts toggle (gates, lights, generators, spawners,
	// conveyors, turrets, screen particle effects). Requests made between
	// updates are served in the next update, in entity-table order. Failures
	// are WARNINGs that leave the state as it was. Main thread only, inside
	// the fixed-step update and the entity events it fires.
	class InteractableSimulator
	{
	public:
		// Hears the interactable components come and go.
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

		// Switches the generator off and stops its entity's effects.
		virtual void SwitchOffForceGenerator(ForceGeneratorComponent& generator);

		// The seconds of simulation this simulator has seen.
		double AccumulatedTime() const { return time_; }

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void Interact(InteractableComponent& component);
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
