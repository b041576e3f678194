/*
 * Turns one XML element into the tuning values of the player's moves. Most values are the text of
 * a direct child, while the run trail and wall slide group theirs as attributes on one child each.
 * Every read passes the field's present value as its fallback, which is how values set before the
 * call survive a partial element. No statement uses a field that another one reads, so the groups
 * can be reordered freely.
 */
#include "Game/Definitions/PlayerMovementComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	// Can run over a record that already holds values, since nothing is reset first. With
	// climbSpeed at 3 beforehand, an element without "ClimbSpeed" leaves 3, and one whose
	// "ClimbSpeed" text is 5 replaces it. A new field needs the same pattern: passing a constant
	// as the fallback would wipe what a template gave. The element names are matched exactly, case
	// included, so a misspelt child counts as absent.
	void PlayerMovementComponentDefinition::Parse(pugi::xml_node element)
	{
		climbSpeed = Xml::GetChildFloat(element, "ClimbSpeed", climbSpeed);
		highJumpCap = Xml::GetChildFloat(element, "HighJumpCap", highJumpCap);
		gapClimbOffsetMax = Xml::GetChildFloat(element, "GapClimbOffsetMax", gapClimbOffsetMax);
		gapClimbVelRatioMin = Xml::GetChildFloat(element, "GapClimbVelRatioMin", gapClimbVelRatioMin);
		jumpForgivenessTime = Xml::GetChildFloat(element, "JumpForgivenessTime", jumpForgivenessTime);
		runJumpForgivenessTime = Xml::GetChildFloat(element, "RunJumpForgivenessTime", runJumpForgivenessTime);
		wallJumpForgivenessTime = Xml::GetChildFloat(element, "WallJumpForgivenessTime", wallJumpForgivenessTime);
		jumpHoldTime = Xml::GetChildFloat(element, "JumpHoldTime", jumpHoldTime);
		wallJumpComponentY = Xml::GetChildFloat(element, "WallJumpComponentY", wallJumpComponentY);
		wallJumpCooldown = Xml::GetChildFloat(element, "WallJumpCooldown", wallJumpCooldown);
		wallJumpSteampackCooldown = Xml::GetChildFloat(element, "WallJumpSteampackCooldown", wallJumpSteampackCooldown);
		resetSpeedHistoryCooldown = Xml::GetChildFloat(element, "ResetSpeedHistoryCooldown", resetSpeedHistoryCooldown);
		// The only two-component value here; its fallback is the whole vector, so an absent child
		// leaves both components as they were.
		steamPackMaxSpeed = Xml::GetChildVector2(element, "SteamPackMaxSpeed", steamPackMaxSpeed);
		steamPackAcceleration = Xml::GetChildFloat(element, "SteamPackAcceleration", steamPackAcceleration);
		steamPackAccelerationX = Xml::GetChildFloat(element, "SteamPackAccelerationX", steamPackAccelerationX);
		steamPackAccelerationCounter = Xml::GetChildFloat(element, "SteamPackAccelerationCounter", steamPackAccelerationCounter);
		steamPackAccelerationHover = Xml::GetChildFloat(element, "SteamPackAccelerationHover", steamPackAccelerationHover);
		steamPackAccelerationHoverX = Xml::GetChildFloat(element, "SteamPackAccelerationHoverX", steamPackAccelerationHoverX);
		steamPackAccelerationHoverCounter = Xml::GetChildFloat(element, "SteamPackAccelerationHoverCounter", steamPackAccelerationHoverCounter);
		steamPackAccelerationHoverCounterThreshold = Xml::GetChildFloat(element, "SteamPackAccelerationHoverCounterThreshold", steamPackAccelerationHoverCounterThreshold);
		steamPackSmokeDelay = Xml::GetChildFloat(element, "SteamPackSmokeDelay", steamPackSmokeDelay);
		steamPackCostDelay = Xml::GetChildFloat(element, "SteamPackCostDelay", steamPackCostDelay);
		steamPackRefreshDelay = Xml::GetChildFloat(element, "SteamPackRefreshDelay", steamPackRefreshDelay);
		steamPackRefreshRate = Xml::GetChildFloat(element, "SteamPackRefreshRate", steamPackRefreshRate);
		steamPackFadeoutTime = Xml::GetChildFloat(element, "SteamPackFadeoutTime", steamPackFadeoutTime);
		// The shared name reader takes the field by reference and updates it in place, so there is
		// no assignment as with the floats.
		ReadChildName(element, "SteamPackSmokeEffect", steamPackSmokeEffect);
		ReadChildName(element, "SteamPackOverheatEffect", steamPackOverheatEffect);
		steamPackWaterUse = Xml::GetChildFloat(element, "SteamPackWaterUse", steamPackWaterUse);
		steamPackDieselUse = Xml::GetChildFloat(element, "SteamPackDieselUse", steamPackDieselUse);
		steamPackTimeActivationThreshold = Xml::GetChildFloat(element, "SteamPackTimeActivationThreshold", steamPackTimeActivationThreshold);
		// The three gains are separate children, so a definition can override one of them and keep
		// the other two from its template.
		hookPerpProportional = Xml::GetChildFloat(element, "HookPerpProportional", hookPerpProportional);
		hookPerpIntegral = Xml::GetChildFloat(element, "HookPerpIntegral", hookPerpIntegral);
		hookPerpDerivative = Xml::GetChildFloat(element, "HookPerpDerivative", hookPerpDerivative);
		hookRetractSpeed = Xml::GetChildFloat(element, "HookRetractSpeed", hookRetractSpeed);
		hookSpeedStart = Xml::GetChildFloat(element, "HookSpeedStart", hookSpeedStart);
		hookSpeedEnd = Xml::GetChildFloat(element, "HookSpeedEnd", hookSpeedEnd);
		hookTopSpeedTime = Xml::GetChildFloat(element, "HookTopSpeedTime", hookTopSpeedTime);
		hookAcceleration = Xml::GetChildFloat(element, "HookAcceleration", hookAcceleration);
		hookPerpMaxError = Xml::GetChildFloat(element, "HookPerpMaxError", hookPerpMaxError);
		hookReleaseTime = Xml::GetChildFloat(element, "HookReleaseTime", hookReleaseTime);
		hookPokeCooldown = Xml::GetChildFloat(element, "HookPokeCooldown", hookPokeCooldown);
		hookJumpChargeWaterCost = Xml::GetChildFloat(element, "HookJumpChargeWaterCost", hookJumpChargeWaterCost);
		// Minimum and maximum are read independently and not compared here, so a definition that
		// overrides just one of them is combined with the inherited other.
		hookJumpChargeMin = Xml::GetChildFloat(element, "HookJumpChargeMin", hookJumpChargeMin);
		hookJumpChargeMax = Xml::GetChildFloat(element, "HookJumpChargeMax", hookJumpChargeMax);
		hookJumpDistanceMax = Xml::GetChildFloat(element, "HookJumpDistanceMax", hookJumpDistanceMax);
		hookJumpSpeed = Xml::GetChildFloat(element, "HookJumpSpeed", hookJumpSpeed);
		hookJumpVerticalSpeedCap = Xml::GetChildFloat(element, "HookJumpVerticalSpeedCap", hookJumpVerticalSpeedCap);
		// These values are attributes: <RunTrail Speed="4"/> sets runTrailSpeed to 4 and leaves
		// runTrailEffect alone. If the element is missing, child() gives a null node, on which
		// attribute lookups find nothing, so both fields keep their values without a check.
		const pugi::xml_node runTrail = element.child("RunTrail");
		runTrailSpeed = Xml::GetAttributeFloat(runTrail, "Speed", runTrailSpeed);
		runTrailEffect = Xml::GetAttributeInterned(runTrail, "Effect", runTrailEffect);
		// child() returns the first match, so a second "WallSlide" element would not be read. The
		// node is looked up once and shared by the five attribute reads below.
		const pugi::xml_node wallSlide = element.child("WallSlide");
		wallSlideEffectOffset = Xml::GetAttributeFloat(wallSlide, "EffectOffset", wallSlideEffectOffset);
		wallSlideEffectCooldown = Xml::GetAttributeFloat(wallSlide, "EffectCooldown", wallSlideEffectCooldown);
		wallSlideLoop = Xml::GetAttributeInterned(wallSlide, "Loop", wallSlideLoop);
		wallSlideRumble = Xml::GetAttributeInterned(wallSlide, "Rumble", wallSlideRumble);
		// Unlike the other floats, this field starts at 1 rather than 0, so a "WallSlide" that
		// names a rumble but no cooldown uses 1 unless a template set something else.
		wallSlideRumbleCooldown = Xml::GetAttributeFloat(wallSlide, "RumbleCooldown", wallSlideRumbleCooldown);
		slideStopMoveTime = Xml::GetChildFloat(element, "SlideStopMoveTime", slideStopMoveTime);
		slayerActiveTime = Xml::GetChildFloat(element, "SlayerActiveTime", slayerActiveTime);
		slayerFadeIn = Xml::GetChildFloat(element, "SlayerFadeIn", slayerFadeIn);
		slayerFadeOut = Xml::GetChildFloat(element, "SlayerFadeOut", slayerFadeOut);
	}
}
