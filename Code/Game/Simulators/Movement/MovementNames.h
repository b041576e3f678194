/*
 * Gives callers a function for each fixed string, so that no call site spells the text or interns
 * it again. One macro generates the functions, each keeping its handle in a local static, and the
 * macro is undefined at the end so that it does not reach the including files.
 */
#pragma once

#include "Common/Shared/StringPool.h"

namespace vek
{
	// The fixed names the movement simulator sends and compares, interned
	// once on first use.
	namespace MovementNames
	{
// InLiquid(), for instance, interns "in_liquid" on its first call and returns the same reference
// from then on. A function-local static does not depend on the initialisation order of globals,
// and as the function is inline, all including files share one. A new name needs its line above
// the #undef.
#define VEK_MOVEMENT_NAME(function, text)                                                                              \
	inline const mapped_const_string_ref& function()                                                                   \
	{                                                                                                                  \
		static const mapped_const_string_ref name = InternString(text);                                                \
		return name;                                                                                                   \
	}

		// Animation inputs.
		VEK_MOVEMENT_NAME(InLiquid, "in_liquid")
		VEK_MOVEMENT_NAME(OnGround, "on_ground")
		VEK_MOVEMENT_NAME(Walking, "walking")
		VEK_MOVEMENT_NAME(Running, "running")
		VEK_MOVEMENT_NAME(Slide, "slide")
		VEK_MOVEMENT_NAME(OnLadder, "on_ladder")
		VEK_MOVEMENT_NAME(WallGliding, "wall_gliding")
		VEK_MOVEMENT_NAME(SteamPack, "steampack")
		VEK_MOVEMENT_NAME(Falling, "falling")
		VEK_MOVEMENT_NAME(EdgeFront, "edge_front")
		VEK_MOVEMENT_NAME(EdgeBehind, "edge_behind")
		VEK_MOVEMENT_NAME(Look, "ub_look")
		VEK_MOVEMENT_NAME(Jump, "jump")
		// Upgrades.
		VEK_MOVEMENT_NAME(SteamPackBoost, "steampack.boost")
		VEK_MOVEMENT_NAME(DoubleJump, "double_jump")
		VEK_MOVEMENT_NAME(HookJump, "hook_jump")
		// Sounds and effects.
		VEK_MOVEMENT_NAME(HookReelSound, "player_hook_reel")
		VEK_MOVEMENT_NAME(SteamPackSmokeEffect, "effect_steampack_smoke")
		// Sequence types served by the movement.
		VEK_MOVEMENT_NAME(WalkToSequence, "WalkTo")
		VEK_MOVEMENT_NAME(SteamPackSequence, "SteamPack")
		VEK_MOVEMENT_NAME(TeleportSequence, "zevivav_teleport")
		// Wisps and bounces.
		VEK_MOVEMENT_NAME(Enabled, "enabled")
		VEK_MOVEMENT_NAME(BouncedOn, "bounced_on")
		VEK_MOVEMENT_NAME(BounceUp, "bounce_up")

#undef VEK_MOVEMENT_NAME
	}
}
