/*
 * Lays the drop settings of one element over the record, field by field. Most values are the text
 * of a child, while the orb counts, the throw factors and the meter switch are attributes. Child
 * nodes are used without a check, because a null node has no attributes and the held value then
 * comes back.
 */
#include "Game/Definitions/DropComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void DropComponentDefinition::Parse(pugi::xml_node element)
	{
		dropOffset = Xml::GetChildVector2(element, "DropOffset", dropOffset);
		ReadChildName(element, "DropEntity", dropEntity);
		ReadChildBool(element, "DropEntityFacingPlayer", dropEntityFacingPlayer);
		dropEntitySetSpeed = Xml::GetChildFloat(element, "DropEntitySetSpeed", dropEntitySetSpeed);
		ReadChildInt(element, "Experience", experience);
		// The same element supplies two fields, its text the amount and this attribute the
		// display.
		showMeter = Xml::GetAttributeBool(element.child("Experience"), "ShowMeter", showMeter);
		// Each count falls back separately: Health="3" over a held light of 2 gives health 3 and
		// light 2.
		const pugi::xml_node orbs = element.child("OrbCount");
		random = Xml::GetAttributeInt(orbs, "Random", random);
		randomEasy = Xml::GetAttributeInt(orbs, "RandomEasy", randomEasy);
		health = Xml::GetAttributeInt(orbs, "Health", health);
		light = Xml::GetAttributeInt(orbs, "Light", light);
		water = Xml::GetAttributeInt(orbs, "Water", water);
		all = Xml::GetAttributeInt(orbs, "All", all);
		ReadChildBool(element, "DisableLightOrbs", disableLightOrbs);
		ReadChildBool(element, "DisableWaterOrbs", disableWaterOrbs);
		bloodstoneDropRate = Xml::GetChildFloat(element, "BloodstoneDropRate", bloodstoneDropRate);
		bloodstoneThrowStrength = Xml::GetChildFloat(element, "BloodstoneThrowStrength", bloodstoneThrowStrength);
		// The bounds are independent: Min="0.5" over a held range of 0.2 to 0.8 gives 0.5 to 0.8.
		const pugi::xml_node upwards = element.child("BloodstoneThrowUpwardsFactor");
		bloodstoneThrowUpwardsMin = Xml::GetAttributeFloat(upwards, "Min", bloodstoneThrowUpwardsMin);
		bloodstoneThrowUpwardsMax = Xml::GetAttributeFloat(upwards, "Max", bloodstoneThrowUpwardsMax);
		ReadChildName(element, "BloodstoneResource", bloodstoneResource);
		ReadChildBool(element, "AllowExtraOrbs", allowExtraOrbs);
		ReadChildBool(element, "OutsideScreen", outsideScreen);
		ReadChildBool(element, "BountyEnabled", bountyEnabled);
	}
}
