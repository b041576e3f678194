#include "BundleGameFixture.h"

#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TileDamageComponent.h"
#include "Game/Medializers/HandledRigidCharacter.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/World/Tileset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;
		constexpr float TileSize = 120.0f;

		// Places to stand in the cave, apart: an open tile with the tile kinds
		// given straight below it, top first, none with anything embedded.
		std::vector<iVector2> Above(
			LevelState& level, LevelSimulator& tiles, std::initializer_list<const char*> kinds, std::size_t wanted)
		{
			std::vector<iVector2> spots;
			const ByteGrid& flags = level.tileFlags;
			const auto plain = [&](int32_t x, int32_t y, const char* kind) {
				const TilesetTile* tile = tiles.FindTileKind({x, y});
				return level.IsSolidTile(x, y) && (flags.Get(x, y, 0) & 0x80) == 0 && tile &&
					tile->name == InternString(kind);
			};
			for (int32_t y = 1; y + int32_t(kinds.size()) < flags.GetHeight() && spots.size() < wanted; ++y)
				for (int32_t x = 0; x < flags.GetWidth() && spots.size() < wanted; ++x)
				{
					const bool apart = spots.empty() || spots.back().y != y || spots.back().x + 1 < x;
					bool fits = apart && !level.IsSolidTile(x, y);
					int32_t below = y;
					for (const char* kind : kinds)
						fits = fits && plain(x, ++below, kind);
					if (fits)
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

			// What starting the tool over and over did to the tile below a spot.
			struct Digging
			{
				// Starts that swung the tool.
				int uses = 0;
				// A use hurt the tile before one broke it.
				bool cracked = false;
				bool broken = false;
			};

			// Stands the player on the spot and starts the tool until the tile
			// below is gone, or the seconds given have passed.
			static Digging Dig(Ingame& ingame, const char* tool, const iVector2& stand, int seconds = 30)
			{
				LevelState& level = Level(ingame);
				SimulatorCollection& simulators = ingame.GetGame()->GetSimulators();
				LevelSimulator& tiles = simulators.GetLevelSimulator();
				PlayerComponent* player = level.GetPlayerComponent();
				const iVector2 target{stand.x, stand.y + 1};
				// The last swing elsewhere ends before the player moves: it would
				// strike the new tile unseen.
				Step(ingame, 20);
				player->physics->physicalObject->SetPosition(
					{float(stand.x) * TileSize + TileSize / 2.0f, float(stand.y + 1) * TileSize});
				Step(ingame, 20);

				Digging digging;
				for (int frame = 0; frame < 60 * seconds && level.IsSolidTile(target.x, target.y); ++frame)
				{
					player->owner->direction = {0.0f, 1.0f};
					digging.uses +=
						simulators.GetAttackSimulator().StartAttack(*player->attack, InternString(tool), 0) ? 1 : 0;
					Step(ingame, 1);
					const TileDamageComponent* damage = level.entitySystem.GetComponent<TileDamageComponent>(
						tiles.GetTileRecord(target).damageEntityId);
					digging.cracked =
						digging.cracked || (damage && damage->health < 1.0f && level.IsSolidTile(target.x, target.y));
				}
				digging.broken = !level.IsSolidTile(target.x, target.y);
				return digging;
			}
		};

		// A new player's pickaxe digs the ground in a few swings and the rock
		// below it in a few more, each better tier in fewer; no tier so much
		// as cracks the bedrock.
		TEST_F(BundlePickaxeTest, EachTierDigsGroundAndRockInFewerSwingsButNeverBedrock)
		{
			const std::unique_ptr<Ingame> ingame = EnterCave();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "ore_cave");
			LevelState& level = Level(*ingame);
			LevelSimulator& tiles = ingame->GetGame()->GetSimulators().GetLevelSimulator();
			const std::vector<iVector2> spots = Above(level, tiles, {"ground", "rock"}, 3);
			const std::vector<iVector2> floor = Above(level, tiles, {"bedrock"}, 1);
			ASSERT_EQ(spots.size(), 3u);
			ASSERT_EQ(floor.size(), 1u);
			ASSERT_NE(level.GetPlayerComponent(), nullptr);

			struct Case
			{
				int32_t tier;
				int ground;
				int rock;
			};
			const Case cases[] = {{1, 4, 8}, {2, 3, 7}, {3, 2, 6}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.tier);
				ingame->GetPersistent()->upgrades.tiers[InternString("pickaxe")] = c.tier;
				ingame->GetGame()->GetSimulators().GetPlayerSimulator().RefreshUpgrades();
				ASSERT_NE(level.GetPlayerComponent()->attack, nullptr);
				const iVector2 spot = spots[std::size_t(c.tier - 1)];
				const Digging ground = Dig(*ingame, "pickaxe", spot);
				EXPECT_TRUE(ground.broken && ground.cracked);
				EXPECT_EQ(ground.uses, c.ground);
				const Digging rock = Dig(*ingame, "pickaxe", {spot.x, spot.y + 1});
				EXPECT_TRUE(rock.broken && rock.cracked);
				EXPECT_EQ(rock.uses, c.rock);

				const Digging bedrock = Dig(*ingame, "pickaxe", floor.front(), 5);
				EXPECT_GT(bedrock.uses, c.rock);
				EXPECT_FALSE(bedrock.broken || bedrock.cracked);
			}
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The bought jackhammer, held with water in the tank, chips the ground
		// below away too, spending the water as it runs.
		TEST_F(BundlePickaxeTest, TheHeldJackhammerChipsTheGroundAwaySpendingWater)
		{
			const std::unique_ptr<Ingame> ingame = EnterCave();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			LevelState& level = Level(*ingame);
			const std::vector<iVector2> spots =
				Above(level, ingame->GetGame()->GetSimulators().GetLevelSimulator(), {"ground"}, 1);
			ASSERT_EQ(spots.size(), 1u);
			ingame->GetPersistent()->upgrades.tiers[InternString("jackhammer")] = 1;
			ingame->GetGame()->GetSimulators().GetPlayerSimulator().RefreshUpgrades();
			ASSERT_NE(level.GetPlayerComponent(), nullptr);
			ASSERT_NE(level.GetPlayerComponent()->attack, nullptr);
			ingame->GetPersistent()->water = 100.0f;

			const Digging chipped = Dig(*ingame, "jackhammer", spots.front());
			EXPECT_TRUE(chipped.broken && chipped.cracked);
			EXPECT_GT(chipped.uses, 1);
			EXPECT_LT(ingame->GetPersistent()->water, 100.0f);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// Held, the jackhammer ramps up, and the glow on the player's hand
		// with it; let go, the glow fades.
		TEST_F(BundlePickaxeTest, TheJackhammersWindupGlowFollowsItsRamp)
		{
			const std::unique_ptr<Ingame> ingame = EnterCave();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			LevelState& level = Level(*ingame);
			SimulatorCollection& simulators = ingame->GetGame()->GetSimulators();
			ingame->GetPersistent()->upgrades.tiers[InternString("jackhammer")] = 1;
			simulators.GetPlayerSimulator().RefreshUpgrades();
			ingame->GetPersistent()->water = 100.0f;
			PlayerComponent* player = level.GetPlayerComponent();
			ASSERT_TRUE(player != nullptr && player->attack != nullptr && player->rigidCharacter != nullptr);
			HandledRigidCharacter* character = HandledRigidCharacter::From(*player->rigidCharacter->character);
			ASSERT_NE(character, nullptr);
			RigidCharacter::Particle* glow = character->FindParticle("Particle_JackhammerWindup");
			ASSERT_NE(glow, nullptr) << "the player's character carries no jackhammer glow";
			// Its effect takes the glow's colour as its own.
			const auto slot = std::find_if(character->slots.begin(), character->slots.end(),
				[](const HandledRigidCharacter::EffectSlot& s) {
					return s.definition->name == InternString("Particle_JackhammerWindup");
				});
			ASSERT_NE(slot, character->slots.end());
			EXPECT_TRUE(slot->definition->manualColorHandling);

			simulators.GetPlayerSimulator().SetHeldItem(InternString("jackhammer"));
			Step(*ingame, 5);
			EXPECT_EQ(glow->colour.a, 0.0f) << "lit before the jackhammer ran";
			for (int frame = 0; frame < 60; ++frame)
			{
				simulators.GetAttackSimulator().StartAttack(*player->attack, InternString("jackhammer"), 0);
				Step(*ingame, 1);
			}
			EXPECT_GT(glow->colour.a, 0.8f) << "the glow after a second's run";
			Step(*ingame, 60);
			EXPECT_EQ(glow->colour.a, 0.0f) << "still lit half a second after it stopped";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// An ore dug out of the ground below drops from its tile as a pickup,
		// and the player, falling into the hole onto it, carries it off in
		// the backpack: a tile that kept its ore, or a chunk the touch does
		// not take, would leave the cave's wealth out of reach.
		TEST_F(BundlePickaxeTest, OreDugOutBelowThePlayerFallsIntoTheBackpack)
		{
			// What was picked up floats up as a line of the language.
			const std::unique_ptr<LocalizationHandler> english = English();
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

			const Digging dug = Dig(*ingame, "pickaxe", {ore->x, ore->y - 1});
			EXPECT_TRUE(dug.broken && dug.cracked) << resource.c_str();
			EXPECT_GT(dug.uses, 1) << resource.c_str();
			Step(*ingame, 60);
			EXPECT_EQ(carried(), 1) << resource.c_str();
			EXPECT_EQ(level.tileTable.find(*ore), level.tileTable.end()) << "the tile keeps its ore";
			EXPECT_EQ(level.entitySystem.GetAll<PickupComponent>()->Size(), 0u) << "a pickup left lying";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
