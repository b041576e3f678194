#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// The parameters of the player's own moves (climbing, jump forgiveness, the
	// steam pack, the hook, the run trail, the wall slide and the slayer state),
	// read from the "PlayerMovementComponent" element inside an entity
	// definition. Every field is a child element whose text is the value, or an
	// attribute of a named child; an absent one keeps what the template or the
	// defaults gave.
	class PlayerMovementComponentDefinition : public IDefinition
	{
	public:
		// Climbing and the forgiveness times of jumps.
		float climbSpeed = 0.0f;
		float highJumpCap = 0.0f;
		float gapClimbOffsetMax = 0.0f;
		float gapClimbVelRatioMin = 0.0f;
		float jumpForgivenessTime = 0.0f;
		float runJumpForgivenessTime = 0.0f;
		float wallJumpForgivenessTime = 0.0f;
		float jumpHoldTime = 0.0f;
		float wallJumpComponentY = 0.0f;
		float wallJumpCooldown = 0.0f;
		float wallJumpSteampackCooldown = 0.0f;
		float resetSpeedHistoryCooldown = 0.0f;
		// The steam pack: a jet that uses water and diesel.
		fpVector2 steamPackMaxSpeed;
		float steamPackAcceleration = 0.0f;
		float steamPackAccelerationX = 0.0f;
		float steamPackAccelerationCounter = 0.0f;
		float steamPackAccelerationHover = 0.0f;
		float steamPackAccelerationHoverX = 0.0f;
		float steamPackAccelerationHoverCounter = 0.0f;
		float steamPackAccelerationHoverCounterThreshold = 0.0f;
		float steamPackSmokeDelay = 0.0f;
		float steamPackCostDelay = 0.0f;
		float steamPackRefreshDelay = 0.0f;
		float steamPackRefreshRate = 0.0f;
		float steamPackFadeoutTime = 0.0f;
		mapped_const_string_ref steamPackSmokeEffect;
		mapped_const_string_ref steamPackOverheatEffect;
		float steamPackWaterUse = 0.0f;
		float steamPackDieselUse = 0.0f;
		float steamPackTimeActivationThreshold = 0.0f;
		// The hook; the three "HookPerp" gains hold the hook's perpendicular
		// error, the "HookJump" fields drive the charged jump along it.
		float hookPerpProportional = 0.0f;
		float hookPerpIntegral = 0.0f;
		float hookPerpDerivative = 0.0f;
		float hookRetractSpeed = 0.0f;
		float hookSpeedStart = 0.0f;
		float hookSpeedEnd = 0.0f;
		float hookTopSpeedTime = 0.0f;
		float hookAcceleration = 0.0f;
		float hookPerpMaxError = 0.0f;
		float hookReleaseTime = 0.0f;
		float hookPokeCooldown = 0.0f;
		float hookJumpChargeWaterCost = 0.0f;
		float hookJumpChargeMin = 0.0f;
		float hookJumpChargeMax = 0.0f;
		float hookJumpDistanceMax = 0.0f;
		float hookJumpSpeed = 0.0f;
		float hookJumpVerticalSpeedCap = 0.0f;
		// "Speed" and "Effect" on "RunTrail".
		float runTrailSpeed = 0.0f;
		mapped_const_string_ref runTrailEffect;
		// The attributes of "WallSlide": its effect, sound loop and rumble.
		float wallSlideEffectOffset = 0.0f;
		float wallSlideEffectCooldown = 0.0f;
		mapped_const_string_ref wallSlideLoop;
		mapped_const_string_ref wallSlideRumble;
		float wallSlideRumbleCooldown = 1.0f;
		// Stopping a slide, and the timing of the slayer state.
		float slideStopMoveTime = 0.0f;
		float slayerActiveTime = 0.0f;
		float slayerFadeIn = 0.0f;
		float slayerFadeOut = 0.0f;

		void Parse(pugi::xml_node element) override;
	};
}
