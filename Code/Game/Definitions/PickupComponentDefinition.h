#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// What a pickup gives (a resource, health, lamp light, water, diesel,
	// upgrade cogs) and how its orbs fly to the player. Read from the
	// "PickupComponent" element inside an entity definition; an absent field
	// keeps what the template or the defaults gave. It never throws.
	class PickupComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref resource;
		mapped_const_string_ref resourceIcon;
		// Each amount, and each share of the maximum.
		float healAmount = 0.0f;
		float healPercentage = 0.0f;
		float lightRefillAmount = 0.0f;
		float lightRefillPercentage = 0.0f;
		float waterRefillAmount = 0.0f;
		float waterRefillPercentage = 0.0f;
		float dieselRefillAmount = 0.0f;
		float dieselRefillPercentage = 0.0f;
		int32_t upgradeCogs = 0;
		float orbVelocity = 0.0f;
		// Degrees, as written.
		float maxRandomMovementInDegrees = 0.0f;
		float velocityPullSpeedup = 0.0f;
		float accelerationPullSpeedup = 0.0f;
		float scatterTime = 0.0f;
		float maxAccelerationTime = 0.0f;
		float orbitTime = 0.0f;
		float timeUntilVelocityPull = 0.0f;
		mapped_const_string_ref pickupCue;
		mapped_const_string_ref pickupEffect;
		mapped_const_string_ref pickupEffectPlayer;
		// Counts towards finishing the level.
		bool requiredForLevelDone = false;

		void Parse(pugi::xml_node element) override;
	};
}
