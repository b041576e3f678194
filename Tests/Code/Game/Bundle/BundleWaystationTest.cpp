#include "BundleGameFixture.h"

#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/SpreadComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/State/QuestState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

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
	}
}
