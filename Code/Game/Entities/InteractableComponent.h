#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/InteractableComponentDefinition.h"

namespace vek
{
	class PropertyMap;

	// A switch, door, podium or other object the player uses; the interactable
	// simulation runs it. Creation takes nothing from the definition: its
	// reset time and action parameter reach a placed interactable through the
	// properties, so one spawned at run time has 0 and the empty name.
	//
	// Snapshot data, the same at every save kind and without a version of its
	// own: on, wasOn, enabled and hasConversation as bool bytes, timer and
	// resetTime as 4 raw bytes each, actionParameter as a pooled string,
	// interactionRequested as a bool byte, then activeEffectId and toucherId
	// as varints (16 bytes for a new one); wobbleVelocity is not saved. A bool
	// byte above 1, a bad string, a varint longer than 32 bits or data ending
	// early throws InputArchive::CorruptData.
	class InteractableComponent : public EntityComponent<InteractableComponent, InteractableComponentDefinition>
	{
	public:
		// Per-instance "StartsOn".
		bool on = false;
		// on as it was when this step's update began.
		bool wasOn = false;
		// Per-instance "StartsEnabled"; only the scripts change it later.
		bool enabled = true;
		// A "conversation" whose conversation has something new to offer; the
		// HUD points at it. Recomputed as conversations and quests change.
		bool hasConversation = false;
		// Seconds; counts down every update, below 0 into the cool-down.
		float timer = 0.0f;
		// Per-instance "ResetTime", the definition's by default.
		float resetTime = 0.0f;
		// Per-instance "ActionParameter", the definition's by default: the
		// conversation or upgrade the action names.
		mapped_const_string_ref actionParameter;
		// Carried out in the next update.
		bool interactionRequested = false;
		// The entity spawned from the "OnActive" effect, 0 for none.
		EntityId activeEffectId = 0;
		// The entity whose touch last switched it on.
		EntityId toucherId = 0;
		// The speed of the touch wobble's shear; a load leaves it.
		float wobbleVelocity = 0.0f;

		// "StartsOn", "StartsEnabled", "ResetTime" and "ActionParameter"; an
		// absent one keeps its value, but for the last two, which take the
		// definition's.
		void ApplyProperties(const PropertyMap& properties) override;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
