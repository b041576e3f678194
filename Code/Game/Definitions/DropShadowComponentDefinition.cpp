/*
 * Lays the shadow's settings over the record, one child element per field. The held value is the
 * fallback throughout, except for the curve, which is worked out anew on each call.
 */
#include "Game/Definitions/DropShadowComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/EasingWord.h"

namespace vek
{
	void DropShadowComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Texture", texture);
		offset = Xml::GetChildVector2(element, "Offset", offset);
		scale = Xml::GetChildVector2(element, "Scale", scale);
		invisibleHeight = Xml::GetChildFloat(element, "InvisibleHeight", invisibleHeight);
		transparencyMinHeight = Xml::GetChildFloat(element, "TransparencyMinHeight", transparencyMinHeight);
		transparencyMaxHeight = Xml::GetChildFloat(element, "TransparencyMaxHeight", transparencyMaxHeight);
		sizeMaxHeight = Xml::GetChildFloat(element, "SizeMaxHeight", sizeMaxHeight);
		sideCollisionMultiplier = Xml::GetChildFloat(element, "SideCollisionMultiplier", sideCollisionMultiplier);
		// Both edge multipliers are read whatever EnableEdgeAnimation says, so a template can hold
		// them for a record that switches it on.
		edgeAnimationMultiplierFront =
			Xml::GetChildFloat(element, "EdgeAnimationMultiplierFront", edgeAnimationMultiplierFront);
		edgeAnimationMultiplierBack = Xml::GetChildFloat(element, "EdgeAnimationMultiplierBack", edgeAnimationMultiplierBack);
		// A missing child must be passed as null to give Linear. Its child_value would be an empty
		// string, which is no curve name and would log an error and give Zero.
		const pugi::xml_node curve = element.child("InterpolationMethod");
		interpolationMethod = ParseEasingWord(curve ? curve.child_value() : nullptr);
		ReadChildBool(element, "FlipWithDirection", flipWithDirection);
		ReadChildBool(element, "OnlyInAir", onlyInAir);
		ReadChildBool(element, "OnLadderCheck", onLadderCheck);
		ReadChildBool(element, "EdgeAndWallCheck", edgeAndWallCheck);
		ReadChildBool(element, "EnableEdgeAnimation", enableEdgeAnimation);
	}
}
