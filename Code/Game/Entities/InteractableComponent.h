#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/InteractableComponentDefinition.h"

namespace vek
{
	class PropertyMap;

	// A switch, door, podium or other object the player uses; the interactable
	// simulation runs it. Its snapshot data comes with the saving code.
	class InteractableComponent : public EntityComponent<InteractableComponent, InteractableComponentDefinition>
	{
	public:
		// Per-instance "StartsOn".
		bool on = false;
		// on as it was when this step's update began.
		bool wasOn = false;
		// Per-instance "StartsEnabled"; only the scripts change it later.
		bool enabled = true;
		// Carried out in the next update.
		bool interactionRequested = false;
		// Seconds; counts down every update, below 0 into the cool-down.
		float timer = 0.0f;
		// Per-instance "ResetTime", the definition's by default.
		float resetTime = 0.0f;
		mapped_const_string_ref actionParameter;
		// The entity spawned from the "OnActive" effect, 0 for none.
		EntityId activeEffectId = 0;
		// The entity whose touch last switched it on.
		EntityId toucherId = 0;
		// The speed of the touch wobble's shear.
		float wobbleVelocity = 0.0f;

		// Takes the definition's reset time and action parameter as the
		// per-instance defaults.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
		// "StartsOn", "StartsEnabled", "ResetTime" and "ActionParameter"; an
		// absent one keeps its value.
		void ApplyProperties(const PropertyMap& properties) override;
	};
}
