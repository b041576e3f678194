#include "Game/World/LevelWorldNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek
{
	namespace
	{
		TEST(LevelWorldNamesTest, EveryNameIsTheInternedTextWheneverAsked)
		{
			using Names = LevelWorldNames;
			struct Case
			{
				mapped_const_string_ref Names::*name;
				const char* text;
			};
			const Case cases[] = {
				{&Names::exploredFow, "explored_fow"},
				{&Names::playerStart, "player_start"},
				{&Names::editorShapePoint, "editorshape_point"},
				{&Names::editorShapeRectangle, "editorshape_rectangle"},
				{&Names::orbHealthDrop, "orb_health_drop"},
				{&Names::orbLightDrop, "orb_light_drop"},
				{&Names::orbWaterDrop, "orb_water_drop"},
				{&Names::orbDieselDrop, "orb_diesel_drop"},
				{&Names::orbAllDrop, "orb_all_drop"},
				{&Names::pickaxeBonusXp, "pickaxe.bonus_xp"},
				{&Names::pickaxeBounty, "pickaxe.bounty"},
				{&Names::fateXpx2, "fate.xpx2"},
				{&Names::fateExplosions, "fate.explosions"},
				{&Names::lightOrbsToWater, "watertank.light_orbs_to_water"},
				{&Names::deathplosionFuse, "projectile_deathplosion_fuse"},
				{&Names::pickaxe, "pickaxe"},
				{&Names::disabled, "disabled"},
				{&Names::activated, "activated"},
				{&Names::activate, "activate"},
				{&Names::deactivate, "deactivate"},
				{&Names::disable, "disable"},
				{&Names::forceDisable, "force_disable"},
				{&Names::workbenchUpgrades, "workbench_upgrades"},
				{&Names::workbenchCogs, "workbench_cogs"},
				{&Names::workbenchCogIntro, "workbench_conversation_cog_intro"},
				{&Names::questClearCaveIn, "quest_clear_cave_in"},
				{&Names::workbench, "workbench"},
				{&Names::pressureBomb, "pressure_bomb"},
				{&Names::pressureBombWaterPickup, "pressurebomb.water_pickup"},
				{&Names::doubleResources, "backpack.double_resources"},
			};
			ASSERT_EQ(std::size(cases), 30u);
			// Asked twice: the table is made once and the handles stay the pool's.
			for (int round = 0; round < 2; ++round)
				for (const Case& c : cases)
					EXPECT_EQ(Names::Get().*c.name, InternString(c.text)) << c.text;
			EXPECT_EQ(&Names::Get(), &Names::Get());

			EXPECT_EQ(Names::Get().enterDoorSequence, "enter_door");
			EXPECT_EQ(Names::Get().gainAbilitySequence, "gain_ability");
		}

		TEST(LevelWorldNamesTest, NeighbourOffsetsRunRightDownLeftUp)
		{
			const std::vector<iVector2> expected = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
			EXPECT_EQ(TileNeighbourOffsets(), expected);
		}
	}
}
