/*
 * Fills a pickup's fields from one XML element, with a small local wrapper for floats and the
 * shared child readers for names, the integer and the flag. Each statement touches its own field,
 * so their order does not matter.
 */
#include "Game/Definitions/PickupComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	namespace
	{
		// The field is passed by reference and serves as both fallback and destination: a
		// healAmount of 25 copied from a template stays 25 when the element has no "HealAmount"
		// child, and becomes 40 when that child's text is "40".
		void ReadFloat(const pugi::xml_node& element, const char* name, float& field)
		{
			field = Xml::GetChildFloat(element, name, field);
		}
	}

	void PickupComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Resource", resource);
		ReadChildName(element, "ResourceIcon", resourceIcon);
		ReadFloat(element, "HealAmount", healAmount);
		ReadFloat(element, "HealPercentage", healPercentage);
		ReadFloat(element, "LightRefillAmount", lightRefillAmount);
		ReadFloat(element, "LightRefillPercentage", lightRefillPercentage);
		ReadFloat(element, "WaterRefillAmount", waterRefillAmount);
		ReadFloat(element, "WaterRefillPercentage", waterRefillPercentage);
		ReadFloat(element, "DieselRefillAmount", dieselRefillAmount);
		ReadFloat(element, "DieselRefillPercentage", dieselRefillPercentage);
		// The one integer field, so it goes through the integer reader instead of the float
		// wrapper.
		ReadChildInt(element, "UpgradeCogs", upgradeCogs);
		ReadFloat(element, "OrbVelocity", orbVelocity);
		ReadFloat(element, "MaxRandomMovementInDegrees", maxRandomMovementInDegrees);
		ReadFloat(element, "VelocityPullSpeedup", velocityPullSpeedup);
		ReadFloat(element, "AccelerationPullSpeedup", accelerationPullSpeedup);
		ReadFloat(element, "ScatterTime", scatterTime);
		ReadFloat(element, "MaxAccelerationTime", maxAccelerationTime);
		ReadFloat(element, "OrbitTime", orbitTime);
		ReadFloat(element, "TimeUntilVelocityPull", timeUntilVelocityPull);
		ReadChildName(element, "PickupCue", pickupCue);
		ReadChildName(element, "PickupEffect", pickupEffect);
		ReadChildName(element, "PickupEffectPlayer", pickupEffectPlayer);
		ReadChildBool(element, "RequiredForLevelDone", requiredForLevelDone);
	}
}
