/*
 * Turns an interactable's element into its settings, over the values the record already holds.
 * Each of the two enumerations has a name table, which pairs words with enum values, and a stream
 * operator, which hands the stream to EnumTools::ReadEnum. Parse reads both with ParseOr and a
 * fixed fallback, where a float field falls back to what it held.
 */
#include "Game/Definitions/InteractableComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	using InteractableSwitchMode = InteractableComponentDefinition::InteractableSwitchMode;
	using InteractableAction = InteractableComponentDefinition::InteractableAction;

	// The argument's value is unused; its type selects this overload.
	const EnumNameTable& GetEnumNameTable(InteractableSwitchMode)
	{
		// The numbers must match the enumerators, as 2 is both Repeatable and "repeatable", so a
		// new mode needs an entry here too.
		static const EnumNameTable table{{0, "flipflop"}, {1, "once"}, {2, "repeatable"}, {3, "mute"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, InteractableSwitchMode& value) { return EnumTools::ReadEnum(in, value); }

	const EnumNameTable& GetEnumNameTable(InteractableAction)
	{
		static const EnumNameTable table{{0, "none"}, {1, "lightswitch"}, {2, "workbench"}, {3, "conversation"},
			{4, "upgradepodium"}, {5, "door"}, {6, "teleport"}, {7, "zevivav_teleport"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, InteractableAction& value) { return EnumTools::ReadEnum(in, value); }

	void InteractableComponentDefinition::Parse(pugi::xml_node element)
	{
		// Guarded because the parsed result replaces the whole rectangle, and a missing child
		// would hand over empty text.
		if (const pugi::xml_node child = element.child("InteractionBounds"))
			interactionBounds = ParseFpRect(child.child_value());
		// The fallback is Flipflop and not the present mode: over a template with "once", an
		// unknown word gives Flipflop, while a missing element leaves Once.
		if (const pugi::xml_node child = element.child("SwitchMode"))
			switchMode = ParseSafe::ParseOr(InteractableSwitchMode::Flipflop, const_string_range(child.child_value()));
		if (const pugi::xml_node child = element.child("Action"))
			action = ParseSafe::ParseOr(InteractableAction::None, const_string_range(child.child_value()));
		ReadChildName(element, "ActionParameter", actionParameter);
		ReadChildBool(element, "IsTouchActivated", isTouchActivated);
		ReadChildBool(element, "TouchOnGroundOnly", touchOnGroundOnly);
		ReadChildBool(element, "TouchPlayerOnly", touchPlayerOnly);
		ReadChildBool(element, "NeedsLamp", needsLamp);
		ReadChildBool(element, "InteractOnHurt", interactOnHurt);
		// The same element serves two reads: its text is the flag above, its attribute the damage
		// type.
		interactOnHurtDamageType =
			Xml::GetAttributeInterned(element.child("InteractOnHurt"), "DamageType", interactOnHurtDamageType);
		lightActivationCost = Xml::GetChildFloat(element, "LightActivationCost", lightActivationCost);
		waterActivationCost = Xml::GetChildFloat(element, "WaterActivationCost", waterActivationCost);
		resetTime = Xml::GetChildFloat(element, "ResetTime", resetTime);
		postResetTime = Xml::GetChildFloat(element, "PostResetTime", postResetTime);
		// Without TouchWobble this is an empty node on which no attribute is found, so the three
		// fields stay as they are.
		const pugi::xml_node wobble = element.child("TouchWobble");
		touchWobbleAmount = Xml::GetAttributeFloat(wobble, "Amount", touchWobbleAmount);
		touchWobbleSpeed = Xml::GetAttributeFloat(wobble, "Speed", touchWobbleSpeed);
		touchWobbleIdleSway = Xml::GetAttributeFloat(wobble, "IdleSway", touchWobbleIdleSway);
		ReadChildInt(element, "Priority", priority);
		ReadChildName(element, "TutorialIndicator", tutorialIndicator);
		onActivatedEffect = Xml::GetAttributeInterned(element.child("OnActivated"), "Effect", onActivatedEffect);
		onActiveEffect = Xml::GetAttributeInterned(element.child("OnActive"), "Effect", onActiveEffect);
		onDeactivatedEffect = Xml::GetAttributeInterned(element.child("OnDeactivated"), "Effect", onDeactivatedEffect);
	}
}
