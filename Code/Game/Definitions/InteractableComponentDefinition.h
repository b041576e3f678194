#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <istream>

namespace vek
{
	// A switch or other object the player activates: where and how it can be
	// activated, what that costs and does, and the effects it plays. Read from
	// the "InteractableComponent" element inside an entity definition; an
	// absent field keeps what the template or the defaults gave. The two
	// enumerations are one word of their names; anything else reads as the
	// first value, a word that is no name after an ERROR. It never throws.
	class InteractableComponentDefinition : public IDefinition
	{
	public:
		// "flipflop" toggles on every activation; the others refuse one while
		// the object is active: "repeatable" deactivates when its reset time
		// has run out, "once" stays active, "mute" never answers the player.
		enum class InteractableSwitchMode : int32_t
		{
			Flipflop = 0,
			Once = 1,
			Repeatable = 2,
			Mute = 3,
		};

		// What activation does: "none", "lightswitch", "workbench",
		// "conversation", "upgradepodium", "door", "teleport",
		// "zevivav_teleport".
		enum class InteractableAction : int32_t
		{
			None = 0,
			Lightswitch = 1,
			Workbench = 2,
			Conversation = 3,
			Upgradepodium = 4,
			Door = 5,
			Teleport = 6,
			ZevivavTeleport = 7,
		};

		// Where the player can interact, relative to the entity.
		fpRect interactionBounds{};
		InteractableSwitchMode switchMode = InteractableSwitchMode::Flipflop;
		InteractableAction action = InteractableAction::None;
		mapped_const_string_ref actionParameter;
		bool isTouchActivated = false;
		bool touchOnGroundOnly = false;
		bool touchPlayerOnly = false;
		// The player's lamp must be lit.
		bool needsLamp = false;
		// Damage activates it, of interactOnHurtDamageType only when that is set.
		bool interactOnHurt = false;
		mapped_const_string_ref interactOnHurtDamageType;
		// Lamp light and water the player must have.
		float lightActivationCost = 0.0f;
		float waterActivationCost = 0.0f;
		// Seconds until an activation runs out, and the blocked time after.
		float resetTime = 0.0f;
		float postResetTime = 0.0f;
		float touchWobbleAmount = 0.0f;
		float touchWobbleSpeed = 0.0f;
		float touchWobbleIdleSway = 0.0f;
		int32_t priority = 0;
		// Shown at the object; an empty element shows none.
		mapped_const_string_ref tutorialIndicator = InternString("use");
		mapped_const_string_ref onActivatedEffect;
		mapped_const_string_ref onActiveEffect;
		mapped_const_string_ref onDeactivatedEffect;

		void Parse(pugi::xml_node element) override;
	};

	const EnumNameTable& GetEnumNameTable(InteractableComponentDefinition::InteractableSwitchMode);
	std::istream& operator>>(std::istream& in, InteractableComponentDefinition::InteractableSwitchMode& value);
	const EnumNameTable& GetEnumNameTable(InteractableComponentDefinition::InteractableAction);
	std::istream& operator>>(std::istream& in, InteractableComponentDefinition::InteractableAction& value);
}
