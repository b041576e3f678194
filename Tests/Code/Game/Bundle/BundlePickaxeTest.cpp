#include "BundleGameFixture.h"

#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/TileDamageComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/World/Tileset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;
		constexpr float TileSize = 120.0f;

		// Places to stand on the cave's plain ground, apart: an open tile over
		// solid ground with nothing embedded.
		std::vector<iVector2> OnGround(LevelState& level, LevelSimulator& tiles, std::size_t wanted)
		{
			std::vector<iVector2> spots;
			const ByteGrid& flags = level.tileFlags;
			for (int32_t y = 1; y + 1 < flags.GetHeight() && spots.size() < wanted; ++y)
				for (int32_t x = 0; x < flags.GetWidth() && spots.size() < wanted; ++x)
				{
					const TilesetTile* below = tiles.FindTileKind({x, y + 1});
					const bool apart = spots.empty() || spots.back().y != y || spots.back().x + 1 < x;
					if (apart && !level.IsSolidTile(x, y) && level.IsSolidTile(x, y + 1) &&
						(flags.Get(x, y + 1, 0) & 0x80) == 0 && below && below->name == InternString("ground"))
						spots.push_back({x, y});
				}
			return spots;
		}

		// The player in the cave, digging with its tools as the held tool
		// button starts them: each frame the tool is started again, aimed down.
		class BundlePickaxeTest : public test::BundleGameFixture
		{
		protected:
			std::unique_ptr<Ingame> EnterCave()
			{
				std::unique_ptr<Ingame> ingame = Start();
				Entity* door = ingame->IsLoaded() ? Named(*ingame, "to_cave") : nullptr;
				if (door == nullptr || !TakeDoor(*ingame, *door))
					return nullptr;
				Step(*ingame, 30);
				return ingame;
			}

			// Stands the player on the spot and starts the tool until the ground
			// below is gone (or half a minute passed); the uses it took, -1 when
			// no use cracked the tile before breaking it.
			static int UsesToDig(Ingame& ingame, const char* tool, const iVector2& stand)
			{
				LevelState& level = Level(ingame);
				SimulatorCollection& simulators = ingame.GetGame()->GetSimulators();
				LevelSimulator& tiles = simulators.GetLevelSimulator();
				PlayerComponent* player = level.GetPlayerComponent();
				const iVector2 target{stand.x, stand.y + 1};
				player->physics->physicalObject->SetPosition(
					{float(stand.x) * TileSize + TileSize / 2.0f, float(stand.y + 1) * TileSize});
				Step(ingame, 20);

				int uses = 0;
				bool cracked = false;
				for (int frame = 0; frame < 60 * 30 && level.IsSolidTile(target.x, target.y); ++frame)
				{
					player->owner->direction = {0.0f, 1.0f};
					uses += simulators.GetAttackSimulator().StartAttack(*player->attack, InternString(tool), 0) ? 1 : 0;
					Step(ingame, 1);
					const TileDamageComponent* damage = level.entitySystem.GetComponent<TileDamageComponent>(
						tiles.GetTileRecord(target).damageEntityId);
					cracked = cracked || (damage && damage->health < 1.0f && level.IsSolidTile(target.x, target.y));
				}
				EXPECT_FALSE(level.IsSolidTile(target.x, target.y)) << tool;
				return cracked ? uses : -1;
			}
		};

		// Each tier of the pickaxe cracks the ground below the player and then
		// breaks it, each better tier in fewer swings.
		TEST_F(BundlePickaxeTest, EachTierDigsTheGroundBelowThePlayerInFewerSwings)
		{
			const std::unique_ptr<Ingame> ingame = EnterCave();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "ore_cave");
			LevelState& level = Level(*ingame);
			const std::vector<iVector2> spots = OnGround(level, ingame->GetGame()->GetSimulators().GetLevelSimulator(), 3);
			ASSERT_EQ(spots.size(), 3u);
			ASSERT_NE(level.GetPlayerComponent(), nullptr);

			std::vector<int> swings;
			for (int32_t tier = 1; tier <= 3; ++tier)
			{
				SCOPED_TRACE(tier);
				ingame->GetPersistent()->upgrades.tiers[InternString("pickaxe")] = tier;
				ingame->GetGame()->GetSimulators().GetPlayerSimulator().RefreshUpgrades();
				ASSERT_NE(level.GetPlayerComponent()->attack, nullptr);
				swings.push_back(UsesToDig(*ingame, "pickaxe", spots[std::size_t(tier - 1)]));
			}
			EXPECT_GT(swings[0], swings[1]);
			EXPECT_GT(swings[1], swings[2]);
			EXPECT_GT(swings[2], 1);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The bought jackhammer, held with water in the tank, chips the ground
		// below away too, spending the water as it runs.
		TEST_F(BundlePickaxeTest, TheHeldJackhammerChipsTheGroundAwaySpendingWater)
		{
			const std::unique_ptr<Ingame> ingame = EnterCave();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			LevelState& level = Level(*ingame);
			const std::vector<iVector2> spots = OnGround(level, ingame->GetGame()->GetSimulators().GetLevelSimulator(), 1);
			ASSERT_EQ(spots.size(), 1u);
			ingame->GetPersistent()->upgrades.tiers[InternString("jackhammer")] = 1;
			ingame->GetGame()->GetSimulators().GetPlayerSimulator().RefreshUpgrades();
			ASSERT_NE(level.GetPlayerComponent(), nullptr);
			ASSERT_NE(level.GetPlayerComponent()->attack, nullptr);
			ingame->GetPersistent()->water = 100.0f;

			EXPECT_GT(UsesToDig(*ingame, "jackhammer", spots.front()), 1);
			EXPECT_LT(ingame->GetPersistent()->water, 100.0f);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// An ore dug out of the ground below drops from its tile as a pickup,
		// and the player, falling into the hole onto it, carries it off in
		// the backpack: a tile that kept its ore, or a chunk the touch does
		// not take, would leave the cave's wealth out of reach.
		TEST_F(BundlePickaxeTest, OreDugOutBelowThePlayerFallsIntoTheBackpack)
		{
			// What was picked up floats up as a line of the language.
			LocalizationHandler localization;
			localization.folder = "Language";
			PumpedWorkQueue results;
			ASSERT_TRUE(localization.LoadLanguage("en", {}, results));
			results.Pump();
			const std::unique_ptr<Ingame> ingame = EnterCave();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			LevelState& level = Level(*ingame);
			// The highest ore with open air above it to stand in.
			std::optional<iVector2> ore;
			for (const auto& [tile, type] : level.tileTable)
			{
				const bool better = !ore || tile.y < ore->y || (tile.y == ore->y && tile.x < ore->x);
				if (!type.empty() && level.IsSolidTile(tile.x, tile.y) && !level.IsSolidTile(tile.x, tile.y - 1) &&
					better)
					ore = tile;
			}
			ASSERT_TRUE(ore) << "no ore under open air in " << level.tileTable.size() << " embedded tiles";
			const mapped_const_string_ref resource = level.tileTable.find(*ore)->second;
			const auto carried = [&] {
				int32_t count = 0;
				for (const ResourceSlot& slot : ingame->GetPersistent()->resourceInventory.slots)
					count += slot.name == resource ? slot.count : 0;
				return count;
			};
			ASSERT_EQ(carried(), 0);

			EXPECT_GT(UsesToDig(*ingame, "pickaxe", {ore->x, ore->y - 1}), 1) << resource.c_str();
			Step(*ingame, 60);
			EXPECT_EQ(carried(), 1) << resource.c_str();
			EXPECT_EQ(level.tileTable.find(*ore), level.tileTable.end()) << "the tile keeps its ore";
			EXPECT_EQ(level.entitySystem.GetAll<PickupComponent>()->Size(), 0u) << "a pickup left lying";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
