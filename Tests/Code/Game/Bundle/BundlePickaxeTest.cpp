#include "BundleGameFixture.h"

#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/TileDamageComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/World/Tileset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;
		using BundlePickaxeTest = test::BundleGameFixture;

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

		// In the cave the player, standing on the ground and aiming down, swings
		// each tier of the pickaxe until the tile below is gone: the first
		// swing cracks it, later ones break it, and each better tier needs
		// fewer.
		TEST_F(BundlePickaxeTest, EachTierDigsTheGroundBelowThePlayerInFewerSwings)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			Entity* door = Named(*ingame, "to_cave");
			ASSERT_NE(door, nullptr);
			ASSERT_TRUE(TakeDoor(*ingame, *door)) << testing::PrintToString(log_.Problems());
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "ore_cave");
			Step(*ingame, 30);

			LevelState& level = Level(*ingame);
			SimulatorCollection& simulators = ingame->GetGame()->GetSimulators();
			LevelSimulator& tiles = simulators.GetLevelSimulator();
			const std::vector<iVector2> spots = OnGround(level, tiles, 3);
			ASSERT_EQ(spots.size(), 3u);

			std::vector<int> swings;
			for (int32_t tier = 1; tier <= 3; ++tier)
			{
				SCOPED_TRACE(tier);
				ingame->GetPersistent()->upgrades.tiers[InternString("pickaxe")] = tier;
				simulators.GetPlayerSimulator().RefreshUpgrades();
				PlayerComponent* player = level.GetPlayerComponent();
				ASSERT_NE(player, nullptr);
				ASSERT_NE(player->attack, nullptr);
				const iVector2 stand = spots[std::size_t(tier - 1)];
				const iVector2 target{stand.x, stand.y + 1};
				player->physics->physicalObject->SetPosition(
					{float(stand.x) * TileSize + TileSize / 2.0f, float(stand.y + 1) * TileSize});
				Step(*ingame, 20);

				int swung = 0;
				bool cracked = false;
				for (int frame = 0; frame < 60 * 30 && level.IsSolidTile(target.x, target.y); ++frame)
				{
					player->owner->direction = {0.0f, 1.0f};
					swung += simulators.GetAttackSimulator().StartAttack(*player->attack, InternString("pickaxe"), 0)
						? 1
						: 0;
					Step(*ingame, 1);
					const TileDamageComponent* damage = level.entitySystem.GetComponent<TileDamageComponent>(
						tiles.GetTileRecord(target).damageEntityId);
					cracked = cracked || (damage && damage->health < 1.0f && level.IsSolidTile(target.x, target.y));
				}
				EXPECT_FALSE(level.IsSolidTile(target.x, target.y));
				EXPECT_TRUE(cracked);
				swings.push_back(swung);
			}
			ASSERT_EQ(swings.size(), 3u);
			EXPECT_GT(swings[0], swings[1]);
			EXPECT_GT(swings[1], swings[2]);
			EXPECT_GT(swings[2], 1);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
