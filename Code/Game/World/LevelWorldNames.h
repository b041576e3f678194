#pragma once

#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/UpgradeDefinition.h"

#include <string>
#include <vector>

namespace vek
{
	// The fixed names that the level world's simulators compare and send,
	// interned once so that they compare handles. Each table is made on its
	// first use (a function-local static, as the string pool itself is), so
	// no file's static initialisation depends on another's, and lives until
	// the program ends.
	struct LevelWorldNames
	{
		// Type names of sequences: made by these names and looked for among
		// the running sequences.
		std::string enterDoorSequence = "enter_door";
		std::string gainAbilitySequence = "gain_ability";

		// A patch entity of this type is not spawned; its tile is marked
		// explored in the map fog instead.
		mapped_const_string_ref exploredFow = InternString("explored_fow");
		// A patch entity of this type is not spawned either: it is where the
		// player starts when the level is not entered through a named place.
		mapped_const_string_ref playerStart = InternString("player_start");
		// The entity types of a patch's point and rectangle shapes.
		mapped_const_string_ref editorShapePoint = InternString("editorshape_point");
		mapped_const_string_ref editorShapeRectangle = InternString("editorshape_rectangle");

		// The drop simulator: the orbs defeated enemies leave, the upgrade
		// effects that change a kill's rewards, and what they spawn.
		mapped_const_string_ref orbHealthDrop = InternString("orb_health_drop");
		mapped_const_string_ref orbLightDrop = InternString("orb_light_drop");
		mapped_const_string_ref orbWaterDrop = InternString("orb_water_drop");
		mapped_const_string_ref orbDieselDrop = InternString("orb_diesel_drop");
		mapped_const_string_ref orbAllDrop = InternString("orb_all_drop");
		mapped_const_string_ref pickaxeBonusXp = InternString("pickaxe.bonus_xp");
		mapped_const_string_ref pickaxeBounty = InternString("pickaxe.bounty");
		mapped_const_string_ref fateXpx2 = InternString("fate.xpx2");
		mapped_const_string_ref fateExplosions = InternString("fate.explosions");
		mapped_const_string_ref lightOrbsToWater = InternString("watertank.light_orbs_to_water");
		mapped_const_string_ref deathplosionFuse = InternString("projectile_deathplosion_fuse");
		mapped_const_string_ref pickaxe = InternString("pickaxe");
		// The drop simulator's other upgrade effects and the tools that let
		// water orbs drop.
		mapped_const_string_ref fateBloodquest = InternString("fate.bloodquest");
		mapped_const_string_ref lampLightPickup = InternString("lamp.light_pickup");
		mapped_const_string_ref pickaxeHealthPickup = InternString("pickaxe.health_pickup");
		mapped_const_string_ref watertankWaterPickup = InternString("watertank.water_pickup");
		mapped_const_string_ref armorRainbowOrbs = InternString("armor.rainbow_orbs");
		mapped_const_string_ref pressureBombUpgrade = InternString("pressurebomb");
		mapped_const_string_ref jackhammerUpgrade = InternString("jackhammer");

		// The interactable simulator: animation inputs of interactables and of
		// the entities they link, the workbench's menus, conversation and quest.
		mapped_const_string_ref disabled = InternString("disabled");
		mapped_const_string_ref activated = InternString("activated");
		mapped_const_string_ref activate = InternString("activate");
		mapped_const_string_ref deactivate = InternString("deactivate");
		mapped_const_string_ref disable = InternString("disable");
		mapped_const_string_ref forceDisable = InternString("force_disable");
		mapped_const_string_ref workbenchUpgrades = InternString("workbench_upgrades");
		mapped_const_string_ref workbenchCogs = InternString("workbench_cogs");
		mapped_const_string_ref workbenchCogIntro = InternString("workbench_conversation_cog_intro");
		mapped_const_string_ref questClearCaveIn = InternString("quest_clear_cave_in");
		mapped_const_string_ref workbench = InternString("workbench");

		// Tile damage: the damage source whose hits may spawn a pickup, and the
		// upgrade effects of its chances.
		mapped_const_string_ref pressureBomb = InternString("pressure_bomb");
		mapped_const_string_ref pressureBombWaterPickup = InternString("pressurebomb.water_pickup");
		mapped_const_string_ref doubleResources = InternString("backpack.double_resources");

		static const LevelWorldNames& Get();
	};

	// The four neighbours of a tile, in the order tile damage visits them:
	// (1, 0), (0, 1), (-1, 0), (0, -1).
	const std::vector<iVector2>& TileNeighbourOffsets();

	// The tier record of zeros given for an upgrade the player does not own.
	const UpgradeDefinition::Tier& EmptyUpgradeTier();
}
