#include "BundleGameFixture.h"

#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/SpreadComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/TileAreaDamageRequest.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/State/QuestState.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/Tileset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The waystation below the town, entered through the town's door.
		class BundleWaystationTest : public test::BundleGameFixture
		{
		protected:
			std::unique_ptr<Ingame> EnterWaystation()
			{
				std::unique_ptr<Ingame> ingame = Start();
				if (!ingame->IsLoaded() || !TakeDoorNamed(*ingame, "to_waystation"))
					return nullptr;
				return ingame;
			}
		};

		// The archivist stands in his hall with his collection's count over
		// his head for as long as the player stays, not only for a text's
		// lifetime; the podium gives the minimap with its two free parts and
		// falls silent.
		TEST_F(BundleWaystationTest, TheArchivistStaysAndThePodiumGivesTheMinimapOnce)
		{
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = EnterWaystation();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "waystation");
			Step(*ingame, 180);

			Entity* archivist = Named(*ingame, "archivist");
			ASSERT_NE(archivist, nullptr);
			const TextComponent* status = archivist->GetComponentIfPresent<TextComponent>();
			ASSERT_NE(status, nullptr);
			EXPECT_EQ(status->text, "Finds: 0 of 2");
			ASSERT_NE(Named(*ingame, "minimap_sign"), nullptr);

			Entity* podium = Named(*ingame, "minimap_podium");
			ASSERT_NE(podium, nullptr);
			const AudioComponent* music = podium->GetComponentIfPresent<AudioComponent>();
			ASSERT_NE(music, nullptr);
			EXPECT_TRUE(music->musicEnabled);
			Interact(*ingame, *podium);
			Step(*ingame, 600);
			const PlayerUpgrades& upgrades = ingame->GetPersistent()->upgrades;
			for (const char* owned : {"minimap", "minimap.mineral_detector", "minimap.quest_pointer"})
				EXPECT_TRUE(upgrades.HasUpgrade(InternString(owned))) << owned;
			EXPECT_TRUE(podium->GetComponentIfPresent<PodiumComponent>()->used);
			EXPECT_FALSE(music->musicEnabled);
			EXPECT_NE(Named(*ingame, "archivist"), nullptr);
			EXPECT_TRUE(ProblemsButPictures().empty()) << testing::PrintToString(log_.Problems());
		}

		// The sign that points at the podium stands only for a player
		// without the minimap: once it is owned, the hall is entered again
		// without it, by the town's door as after a load.
		TEST_F(BundleWaystationTest, TheMinimapsSignIsNotPutUpAgainOnceTheMapIsOwned)
		{
			const std::unique_ptr<Ingame> ingame = EnterWaystation();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			Step(*ingame, 180);
			ASSERT_NE(Named(*ingame, "minimap_sign"), nullptr);
			Entity* podium = Named(*ingame, "minimap_podium");
			ASSERT_NE(podium, nullptr);
			Interact(*ingame, *podium);
			Step(*ingame, 600);
			ASSERT_TRUE(ingame->GetPersistent()->upgrades.HasUpgrade(InternString("minimap")));
			ASSERT_TRUE(TakeDoorNamed(*ingame, "waystation_from_town"));
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_waystation"));
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "waystation");
			Step(*ingame, 2);
			EXPECT_NE(Named(*ingame, "archivist"), nullptr) << "the hall entered again";
			EXPECT_EQ(Named(*ingame, "minimap_sign"), nullptr);
		}

		// The hollow's zone fills with its beetles, each counted to the zone;
		// the crystal grows into the rock around it, each copy one
		// generation less the farther it is, and never beyond the reach of
		// its two generations.
		TEST_F(BundleWaystationTest, TheHollowsBeetlesKeepTheirZoneAndTheCrystalGrowsTwoGenerations)
		{
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = EnterWaystation();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			std::size_t critters = 0;
			const ComponentListHandle actors = Level(*ingame).entitySystem.GetAll<ActorComponent>();
			for (const ComponentList::Entry& entry : *actors)
			{
				const ActorComponent& actor = entry.Get<ActorComponent>();
				if (actor.owner && actor.owner->definition->name == InternString("critter"))
				{
					++critters;
					EXPECT_NE(actor.spawnZoneId, 0u);
				}
			}
			EXPECT_EQ(critters, 3u);

			Entity* first = OfKind(*ingame, "crystal");
			ASSERT_NE(first, nullptr);
			const int firstX = int(std::floor(first->position.x / 120.0f));
			const int firstY = int(std::floor(first->position.y / 120.0f));
			Step(*ingame, 60 * 40);
			std::size_t crystals = 0;
			const ComponentListHandle spreads = Level(*ingame).entitySystem.GetAll<SpreadComponent>();
			for (const ComponentList::Entry& entry : *spreads)
			{
				const SpreadComponent& spread = entry.Get<SpreadComponent>();
				const Entity& crystal = *spread.owner;
				const int distance = std::abs(int(std::floor(crystal.position.x / 120.0f)) - firstX) +
					std::abs(int(std::floor(crystal.position.y / 120.0f)) - firstY);
				EXPECT_EQ(spread.spreadsLeft, 2 - distance);
				++crystals;
			}
			EXPECT_GT(crystals, 1u);
			EXPECT_LE(crystals, 13u);
			EXPECT_TRUE(ProblemsButPictures().empty()) << testing::PrintToString(log_.Problems());
		}

		// The stair at the end of the hollow's crawl stays shut while the
		// map's quest is under way and leads up to the town's stair down to
		// it once it is done.
		TEST_F(BundleWaystationTest, TheHollowsStairOpensOnceTheMapsQuestIsDone)
		{
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = EnterWaystation();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			Entity* stair = Named(*ingame, "hollow_stair");
			ASSERT_NE(stair, nullptr);
			const DoorComponent* door = stair->GetComponentIfPresent<DoorComponent>();
			ASSERT_NE(door, nullptr);
			EXPECT_EQ(door->requiredQuest, "quest_find_map");
			const mapped_const_string_ref quest = InternString("quest_find_map");
			QuestSimulator& quests = ingame->GetGame()->GetSimulators().GetQuestSimulator();
			quests.BeginQuest(quest, false);
			const QuestState& state = ingame->GetPersistent()->questState;
			ASSERT_EQ(state.GetQuestStatus(quest), QuestCompletionStatus::InProgress);
			PlacePlayer(*ingame, stair->position);
			EXPECT_FALSE(TakeDoor(*ingame, *stair)) << "used with the quest under way";
			EXPECT_EQ(ingame->GetPersistent()->level.ToStdString(), "waystation");
			EXPECT_EQ(log_.CountContaining("Can't interact with this switch right now"), 1u);
			log_.Sink().Clear();

			OpenTheHollowStair(*ingame);
			ASSERT_EQ(state.GetQuestStatus(quest), QuestCompletionStatus::Completed);
			ASSERT_TRUE(TakeDoor(*ingame, *stair)) << testing::PrintToString(log_.Problems());
			EXPECT_EQ(ingame->GetPersistent()->level.ToStdString(), "townhub");
			const Entity* there = Named(*ingame, "from_hollow");
			ASSERT_NE(there, nullptr);
			ASSERT_NE(Level(*ingame).GetPlayerComponent(), nullptr);
			EXPECT_LT(Distance(Level(*ingame).GetPlayerComponent()->owner->position, there->position), 240.0f);
			EXPECT_TRUE(ProblemsButPictures().empty()) << testing::PrintToString(log_.Problems());
		}
	
		// The compass lies in its niche on the snakestone chain. One link
		// broken from the shelf below brings the whole chain down, and the
		// compass, held up by nothing, sinks through the gap onto the shelf,
		// where it stays for the player to take: also once the waystation
		// was left and entered again, and the compass rebuilt from what the
		// level kept of it.
		TEST_F(BundleWaystationTest, TheCompassSinksOntoTheShelfOnceItsChainIsBroken)
		{
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = EnterWaystation();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			Step(*ingame, 60);
			ASSERT_TRUE(TakeDoorNamed(*ingame, "waystation_from_town"));
			Step(*ingame, 60);
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_waystation"));
			Entity* compass = Named(*ingame, "brass_compass");
			ASSERT_NE(compass, nullptr);
			LevelSimulator& tiles = ingame->GetGame()->GetSimulators().GetLevelSimulator();
			const iVector2 niche{int32_t(compass->position.x / 120.0f), int32_t(compass->position.y / 120.0f)};
			const int32_t chainRow = niche.y + 1;
			std::vector<int32_t> links;
			for (int32_t x = 0; x < 36; ++x)
				if (const TilesetTile* kind = tiles.FindTileKind({x, chainRow}); kind && kind->name == InternString("snakestone"))
					links.push_back(x);
			ASSERT_THAT(links, testing::Contains(niche.x));
			// The player two columns from the niche, on the shelf under the
			// chain, out of the compass's way; the camera follows.
			const float shelf = 120.0f * float(chainRow + 2);
			PlacePlayer(*ingame, {120.0f * float(niche.x + 2) + 60.0f, shelf});
			Step(*ingame, 120);
			EXPECT_FLOAT_EQ(compass->position.y, 120.0f * float(chainRow) - 30.0f) << "resting on the chain";

			DamageParameters dig;
			dig.percentAmount = 1.0f;
			dig.tileHardness = 9;
			TileAreaDamageRequest request;
			request.damage = dig;
			request.maxTiles = 1;
			tiles.DamageTilesInRect({120.0f * float(links.front()) + 10.0f, 120.0f * float(chainRow) + 10.0f, 100.0f, 100.0f},
				request);
			Step(*ingame, 60 * 10);
			for (const int32_t x : links)
				EXPECT_FALSE(Level(*ingame).IsSolidTile(x, chainRow)) << "link " << x;
			ASSERT_EQ(Named(*ingame, "brass_compass"), compass) << "taken";
			EXPECT_NEAR(compass->position.y, shelf - 30.0f, 0.01f);
			EXPECT_FLOAT_EQ(compass->position.x, 120.0f * float(niche.x) + 60.0f);
			EXPECT_TRUE(ProblemsButPictures().empty()) << testing::PrintToString(log_.Problems());
		}

		// The world map and the record of doors used know a door or a tube
		// by its name alone: two of a name would each count as used once one
		// is, and the map would join only one of them to its partner. Every
		// door and every tube of the world's levels has its own.
		TEST_F(BundleWaystationTest, EveryDoorAndTubeOfTheWorldHasANameOfItsOwn)
		{
			const std::shared_ptr<const LevelGraph> graph = assets_.Get<LevelGraph>(InternString("Levelgraph/levelgraph"));
			ASSERT_TRUE(graph);
			std::map<std::string, std::vector<std::string>> doors;
			std::map<std::string, std::vector<std::string>> tubes;
			for (const auto& [name, node] : graph->levels)
			{
				for (const std::vector<LevelDoor>* list : {&node.doors, &node.secondDoors})
					for (const LevelDoor& door : *list)
						doors[door.name.ToStdString()].push_back(name);
				for (const LevelMarker& tube : node.teleporters)
					tubes[tube.name.ToStdString()].push_back(name);
			}
			ASSERT_GT(doors.count("to_waystation"), 0u);
			for (const auto& [door, levels] : doors)
				EXPECT_EQ(levels.size(), 1u) << "door " << door << " in " << testing::PrintToString(levels);
			for (const auto& [tube, levels] : tubes)
				EXPECT_EQ(levels.size(), 1u) << "tube " << tube << " in " << testing::PrintToString(levels);
		}
	}
}
