/*
 * Gives the player code one shared, interned value for each fixed string it uses, such as upgrade
 * ids, banner keys, sounds and animation inputs, so that call sites name a function instead of
 * repeating a literal. A macro stamps out the functions, and each interns its text on its first
 * call and returns the same reference from then on. Nothing is interned merely by including the
 * header, so the names do not depend on the order in which static objects are built. The tool
 * table at the end is built from these functions in the same lazy way and pairs tool names with
 * bit flags.
 */
#pragma once

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vek
{
	// The fixed names the player simulator sends and compares, interned once on
	// first use.
	namespace PlayerNames
	{
// Defines one accessor from a function name and a string literal. The local static in an inline
// function is a single object for the whole program, however many source files include the header,
// and the language guards its first initialisation against concurrent calls. The returned
// reference stays valid until static objects are destroyed at exit. The text is what counts, not
// the function name: BannerBlueprintText stands for "banner_blueprint_text_other", and Lava and
// LavaDamage both stand for "lava". Function names must be unique within the namespace, while
// texts may repeat. The macro is undefined after the list so that it does not leak into including
// files.
#define VEK_PLAYER_NAME(function, text)                                                                                \
	inline const mapped_const_string_ref& function()                                                                   \
	{                                                                                                                  \
		static const mapped_const_string_ref name = InternString(text);                                                \
		return name;                                                                                                   \
	}

		// Banner/popup.
		VEK_PLAYER_NAME(BannerArtifact, "banner_artifact")
		VEK_PLAYER_NAME(BannerArtifactText, "banner_artifact_text")
		VEK_PLAYER_NAME(BannerDead, "banner_dead")
		VEK_PLAYER_NAME(BannerBlueprint, "banner_blueprint")
		VEK_PLAYER_NAME(BannerZevivavMessage, "banner_zevivav_message")
		// Money, experience and upgrades.
		VEK_PLAYER_NAME(BannerBonusUp, "banner_bonusup")
		VEK_PLAYER_NAME(BannerBonusUpText, "banner_bonusup_text")
		VEK_PLAYER_NAME(BannerLevelUp, "banner_levelup")
		VEK_PLAYER_NAME(BannerLevelUpText, "banner_levelup_text")
		VEK_PLAYER_NAME(BannerBlueprintHeader, "banner_blueprint_header")
		VEK_PLAYER_NAME(BannerBlueprintText, "banner_blueprint_text_other")
		VEK_PLAYER_NAME(DiscardGemSound, "player_discard_gem")
		VEK_PLAYER_NAME(DiscardResourceSound, "player_discard_resource")
		VEK_PLAYER_NAME(BackpackDiscardMoney, "backpack.discard_give_money")
		VEK_PLAYER_NAME(BackpackDiscardHealth, "backpack.discard_give_health")
		VEK_PLAYER_NAME(SteamPackBoost, "steampack.boost")
		VEK_PLAYER_NAME(ParticleSlayer, "Particle_Slayer")
		VEK_PLAYER_NAME(ParticleSlayerPulse, "Particle_Slayer_Pulse")
		VEK_PLAYER_NAME(Lava, "lava")
		VEK_PLAYER_NAME(PopupDiedLostAll, "popup_died_lost_all_text")
		VEK_PLAYER_NAME(PopupDiedLostSome, "popup_died_lost_some_text")
		VEK_PLAYER_NAME(PopupDiedLostNone, "popup_died_lost_none_text")
		// Entities, bones and animation.
		VEK_PLAYER_NAME(SentinelPing, "effect_sentinel_ping")
		VEK_PLAYER_NAME(RootBone, "Root")
		VEK_PLAYER_NAME(CarrySlot, "carry")
		VEK_PLAYER_NAME(ParticleLauncherWindup, "Particle_LauncherWindup")
		VEK_PLAYER_NAME(ParticleJackhammerWindup, "Particle_JackhammerWindup")
		VEK_PLAYER_NAME(LookUp, "look_up")
		VEK_PLAYER_NAME(LookDown, "look_down")
		VEK_PLAYER_NAME(HasJetpack, "has_jetpack")
		VEK_PLAYER_NAME(HookshotAttached, "hookshot_attached")
		VEK_PLAYER_NAME(HookshotGrappled, "hookshot_grappled")
		VEK_PLAYER_NAME(WorldText, "world_text")
		VEK_PLAYER_NAME(NeedWaterText, "need_water")
		VEK_PLAYER_NAME(WeaponUseFailed, "weapon_use_failed")
		// Tool and need upgrades.
		VEK_PLAYER_NAME(Armor, "armor")
		VEK_PLAYER_NAME(Lamp, "lamp")
		VEK_PLAYER_NAME(WaterTank, "watertank")
		VEK_PLAYER_NAME(RunBoots, "run_boots")
		VEK_PLAYER_NAME(Pickaxe, "pickaxe")
		VEK_PLAYER_NAME(PickaxeFire, "pickaxe.fire")
		VEK_PLAYER_NAME(Jackhammer, "jackhammer")
		VEK_PLAYER_NAME(PressureBomb, "pressurebomb")
		VEK_PLAYER_NAME(SteamPack, "steampack")
		VEK_PLAYER_NAME(Hook, "hook")
		VEK_PLAYER_NAME(HookLong, "hook.long_hook")
		// Tool improvements.
		VEK_PLAYER_NAME(BombBrickbreaker, "pressurebomb.brickbreaker")
		VEK_PLAYER_NAME(BombImprovedWater, "pressurebomb.improved_water")
		VEK_PLAYER_NAME(BombLauncher, "pressurebomb.launcher")
		VEK_PLAYER_NAME(BombLauncherTriple, "pressurebomb.launcher_triple")
		VEK_PLAYER_NAME(BombAirBomb, "pressurebomb.air_bomb")
		VEK_PLAYER_NAME(PickaxeEnemyDamage1, "pickaxe.enemy_damage_01")
		VEK_PLAYER_NAME(PickaxeEnemyDamage2, "pickaxe.enemy_damage_02")
		VEK_PLAYER_NAME(PickaxeResourceDamage1, "pickaxe.resource_damage_01")
		VEK_PLAYER_NAME(PickaxeResourceExploder, "pickaxe.resource_exploder")
		VEK_PLAYER_NAME(PickaxeTileDamage1, "pickaxe.tile_damage_01")
		VEK_PLAYER_NAME(PickaxeKnockback1, "pickaxe.knockback_01")
		VEK_PLAYER_NAME(PickaxeSpeed1, "pickaxe.speed_01")
		VEK_PLAYER_NAME(PickaxeDeflect, "pickaxe.deflect_projectiles")
		VEK_PLAYER_NAME(JackhammerImprovedWater, "jackhammer.improved_water")
		VEK_PLAYER_NAME(JackhammerFasterWindup, "jackhammer.faster_windup")
		VEK_PLAYER_NAME(JackhammerSlowerWinddown, "jackhammer.slower_winddown")
		VEK_PLAYER_NAME(JackhammerFasterMaxSpeed, "jackhammer.faster_maxspeed")
		VEK_PLAYER_NAME(JackhammerPush, "jackhammer.push")
		VEK_PLAYER_NAME(JackhammerShockwave, "jackhammer.shockwave")
		VEK_PLAYER_NAME(SteamPackSlayer, "steampack.slayer")
		VEK_PLAYER_NAME(SteamPackInAirCooling, "steampack.in_air_cooling")
		VEK_PLAYER_NAME(SteamPackFeatherFall, "steampack.feather_fall")
		// Need improvements.
		VEK_PLAYER_NAME(LampIncreasedArea, "lamp.increased_area")
		VEK_PLAYER_NAME(LampInfiniteLight, "lamp.infinite_light")
		VEK_PLAYER_NAME(LampTint, "lamp.tint")
		VEK_PLAYER_NAME(LampDamagingLight, "lamp.damaging_light")
		VEK_PLAYER_NAME(LampLightningReflexes, "lamp.lightning_reflexes")
		VEK_PLAYER_NAME(WaterTankPump, "watertank.improved_water_pump")
		VEK_PLAYER_NAME(WaterTankCondenser, "watertank.water_condenser")
		VEK_PLAYER_NAME(WaterTankHealthRegen, "watertank.health_regen")
		// Backpack, armor and fate.
		VEK_PLAYER_NAME(BackpackLowerPenalty1, "backpack.lower_death_penalty_01")
		VEK_PLAYER_NAME(BackpackLowerPenalty2, "backpack.lower_death_penalty_02")
		VEK_PLAYER_NAME(BackpackExtraValue, "backpack.extra_value")
		VEK_PLAYER_NAME(BackpackTownPortal, "backpack.town_portal")
		VEK_PLAYER_NAME(ArmorThorns, "armor.thorns")
		VEK_PLAYER_NAME(ArmorGuts, "armor.guts")
		VEK_PLAYER_NAME(ArmorResistLiquids, "armor.resistliquids")
		VEK_PLAYER_NAME(ArmorDeflect, "armor.deflect")
		VEK_PLAYER_NAME(FateResourceExploder, "fate.resource_exploder")
		// Ability bar icons.
		VEK_PLAYER_NAME(AbilityArmorDeflect, "ability_armor_deflect")
		VEK_PLAYER_NAME(AbilityArmorGuts, "ability_armor_guts")
		VEK_PLAYER_NAME(AbilityTownPortal, "ability_backpack_town_portal")
		VEK_PLAYER_NAME(AbilityResistLiquid, "ability_armor_resist_liquid")
		// Levels.
		VEK_PLAYER_NAME(ZevivavDeath, "zevivav")
		// Pickups, damage rules and the death.
		VEK_PLAYER_NAME(Backpack, "backpack")
		VEK_PLAYER_NAME(BackpackMagneticPull, "backpack.magnetic_pull")
		VEK_PLAYER_NAME(BackpackExtraOre, "backpack.extra_ore")
		VEK_PLAYER_NAME(BackpackExtraGem, "backpack.extra_gem")
		VEK_PLAYER_NAME(BackpackPickupMoney, "backpack.pickup_money")
		VEK_PLAYER_NAME(WorldTextPickupMoney, "world_text_pickup_money")
		VEK_PLAYER_NAME(LavaDamage, "lava")
		VEK_PLAYER_NAME(CrushDamage, "crush")
		VEK_PLAYER_NAME(FallDamage, "fall")
		VEK_PLAYER_NAME(UpgradeArmorGuts, "upgrade_armor_guts")
		VEK_PLAYER_NAME(DeadInput, "dead")
		VEK_PLAYER_NAME(DeathSequenceType, "Death")
		VEK_PLAYER_NAME(DeathTimeEffect, "death")
		VEK_PLAYER_NAME(BannerDiedHeader, "banner_died_header")
#undef VEK_PLAYER_NAME

		// The tools whose buttons HandleInput reads, with their bits in the
		// tool sets.
		inline const std::vector<std::pair<mapped_const_string_ref, uint32_t>>& ToolButtonBits()
		{
			// Built on the first call, which also interns the four names if nothing has asked for
			// them before. Each tool has a single bit of its own, so a set of tools is the bitwise
			// or of its entries: Pickaxe and Hook together give 0x10000 | 0x100000 = 0x110000, and
			// testing that set against 0x20000 gives 0, so PressureBomb is not in it. The values
			// are not consecutive, as 0x80000 is skipped, so a bit cannot be worked out from the
			// position in the list. A new entry needs a bit that no other entry uses, or two tools
			// could not be told apart in a set.
			static const std::vector<std::pair<mapped_const_string_ref, uint32_t>> bits{
				{Pickaxe(), 0x10000}, {PressureBomb(), 0x20000}, {Jackhammer(), 0x40000}, {Hook(), 0x100000}};
			// Returned by reference to the one constant table, so a call after the first copies
			// and allocates nothing. Callers may keep the reference, and they walk the tools in
			// the order written above.
			return bits;
		}
	}
}
