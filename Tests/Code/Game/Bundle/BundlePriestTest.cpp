#include "BundleGameFixture.h"

#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Simulators/Combat/BossSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using ::testing::IsEmpty;

		class BundlePriestTest : public BundleGameFixture
		{
		protected:
			// A new game past the Sentinel, down through the crypt into the
			// Priest's arena; the Priest, or null when the way failed.
			BossPriestComponent* IntoTheArena(Ingame& ingame)
			{
				ingame.GetGame()->GetSimulators().GetQuestSimulator().AdvanceQuest(
					InternString("quest_main"), false, mapped_const_string_ref());
				Step(ingame, 2);
				for (const char* door : {"to_chapel", "to_chapel_arena"})
				{
					const ::testing::AssertionResult taken = TakeDoorNamed(ingame, door);
					EXPECT_TRUE(taken);
					if (!taken)
						return nullptr;
				}
				EXPECT_EQ(ingame.GetPersistent()->level.ToStdString(), "chapel_arena");
				Step(ingame, 30);
				const ComponentListHandle bosses = Level(ingame).entitySystem.GetAll<BossPriestComponent>();
				EXPECT_EQ(bosses->Size(), 1u);
				return bosses->Size() == 1u ? &(*bosses->begin()).Get<BossPriestComponent>() : nullptr;
			}

			// A hit on the Priest, the player's or the world's (no attacker).
			static void Hit(Ingame& ingame, const BossPriestComponent& priest, float amount, bool byPlayer)
			{
				DamageParameters damage;
				damage.amount = amount;
				damage.damageType = InternString("pickaxe");
				const EntityId attacker = byPlayer ? Level(ingame).playerId : 0;
				const DamageRequest request(
					damage, priest.owner->position, {1.0f, 0.0f}, mapped_const_string_ref(), attacker);
				ingame.GetGame()->GetSimulators().GetHealthSimulator().Damage(priest.owner->id, request);
			}

			// A frame the player stands whatever the Priest does to it: the
			// fight's rules are tested, not the player's luck.
			static void StepStood(Ingame& ingame, int frames = 1)
			{
				for (int i = 0; i < frames; ++i)
				{
					Step(ingame, 1);
					if (PlayerComponent* player = Level(ingame).GetPlayerComponent(); player && player->health)
						player->health->health = player->health->definition->health;
				}
			}

			static bool Disabled(BossPriestComponent& priest, const char* weapon)
			{
				const AttackComponent::WeaponInfo* info = priest.attack->FindWeaponInfo(InternString(weapon));
				return info != nullptr && info->disabled;
			}

			static float Lost(const BossPriestComponent& priest)
			{
				return priest.health->definition->health - priest.health->health;
			}

			static bool BossBar(Ingame& ingame) { return ingame.GetGame()->GetWorld().hud.GetStatusUI().bossFight; }
		};

		// The arena's script starts the fight as the player steps into the
		// nave; each phase switches the Priest's weapons and teleport and
		// ends at its share of the damage, the second only by the player's
		// hand; the Priest flees to the balcony, the player's climb up to it
		// ends the fight, and its end completes the chapel's quest.
		TEST_F(BundlePriestTest, TheFightRunsFromTheNaveToTheBalconyAndCompletesTheQuest)
		{
			// The main quest's reward floats up its line.
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			const mapped_const_string_ref quest = InternString("quest_chapel");
			const QuestState& quests = ingame->GetPersistent()->questState;
			EXPECT_EQ(quests.GetQuestStatus(quest), QuestCompletionStatus::Locked);
			BossPriestComponent* priest = IntoTheArena(*ingame);
			ASSERT_NE(priest, nullptr);
			// The Sentinel beaten starts the chapel's quest.
			EXPECT_EQ(quests.GetQuestStatus(quest), QuestCompletionStatus::InProgress);
			const EntityId id = priest->owner->id;
			TeleportComponent* teleport = priest->owner->GetComponentIfPresent<TeleportComponent>();
			ASSERT_NE(teleport, nullptr);

			// Waiting for the start: neither weapon, no teleport, no bar.
			EXPECT_EQ(priest->script.phaseIndex, 0);
			EXPECT_TRUE(Disabled(*priest, "ranged") && Disabled(*priest, "ranged_quick"));
			EXPECT_TRUE(teleport->disabled);
			EXPECT_FALSE(BossBar(*ingame));

			PlacePlayer(*ingame, {900.0f, 1200.0f});
			StepStood(*ingame, 10);
			ASSERT_EQ(priest->script.phaseIndex, 1);
			StepStood(*ingame, 2);
			EXPECT_FALSE(Disabled(*priest, "ranged"));
			EXPECT_TRUE(Disabled(*priest, "ranged_quick"));
			EXPECT_FALSE(teleport->disabled);
			EXPECT_TRUE(BossBar(*ingame));
			EXPECT_EQ(priest->behavior->registers[0], Level(*ingame).playerId);

			// Damage past the trigger in one hit is dropped; the phase's end
			// scatters four orbs.
			const std::size_t orbs = CountOfKind(*ingame, "orb_all");
			Hit(*ingame, *priest, 30.0f, true);
			EXPECT_FLOAT_EQ(Lost(*priest), 10.0f);
			Step(*ingame, 1);
			EXPECT_EQ(CountOfKind(*ingame, "orb_all"), orbs + 4);
			for (int frame = 0; frame < 60 && priest->script.phaseIndex == 1; ++frame)
				StepStood(*ingame);
			ASSERT_EQ(priest->script.phaseIndex, 2);
			StepStood(*ingame, 2);
			EXPECT_TRUE(Disabled(*priest, "ranged"));
			EXPECT_FALSE(Disabled(*priest, "ranged_quick"));
			EXPECT_TRUE(BossBar(*ingame));

			// Only the player's hand ends the second phase: the world's hit
			// stops a quarter short of it.
			Hit(*ingame, *priest, 30.0f, false);
			EXPECT_FLOAT_EQ(Lost(*priest), 15.75f);
			EXPECT_EQ(priest->script.stepIndex, -1);
			Hit(*ingame, *priest, 1.0f, true);
			EXPECT_FLOAT_EQ(Lost(*priest), 16.0f);
			for (int frame = 0; frame < 60 && priest->script.phaseIndex == 2; ++frame)
				StepStood(*ingame);
			ASSERT_EQ(priest->script.phaseIndex, 3);
			// Inside the pillar there is no room: the balcony's spot it is.
			const Entity* balconySpot = nullptr;
			for (const char* name : {"safespot_1", "safespot_2", "safespot_3"})
			{
				const EntityId spot = ingame->GetGame()->GetSimulators().GetBossSimulator().FindNamedEntity(name);
				ASSERT_NE(spot, 0u) << name;
				if (std::string(name) == "safespot_2")
					balconySpot = Level(*ingame).entitySystem.GetComponent<Entity>(spot);
			}
			ASSERT_NE(balconySpot, nullptr);
			EXPECT_EQ(teleport->targetTile.x, int32_t(balconySpot->position.x / 120.0f));
			EXPECT_EQ(teleport->targetTile.y, int32_t(balconySpot->position.y / 120.0f));
			StepStood(*ingame, 2);
			EXPECT_FALSE(BossBar(*ingame));
			EXPECT_TRUE(Disabled(*priest, "ranged") && Disabled(*priest, "ranged_quick"));
			EXPECT_TRUE(teleport->disabled);

			// Up the stairs onto the balcony: the fight's end.
			std::vector<std::string> unlocked;
			const EventConnection unlocking = AchievementSystem::GetUnlockedEvent().Connect(
				[&unlocked](mapped_const_string_ref name) { unlocked.push_back(name.c_str()); });
			EXPECT_EQ(quests.GetQuestStatus(quest), QuestCompletionStatus::InProgress);
			PlacePlayer(*ingame, {1980.0f, 720.0f});
			const auto alive = [&] { return Level(*ingame).entitySystem.GetComponent<Entity>(id) != nullptr; };
			for (int frame = 0; frame < 120 && alive(); ++frame)
				StepStood(*ingame);
			EXPECT_FALSE(alive());
			EXPECT_THAT(unlocked, ::testing::Contains("ach_defeat_priest"));
			Step(*ingame, 5);
			EXPECT_EQ(quests.GetQuestStatus(quest), QuestCompletionStatus::Completed);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The quick weapon is the second phase's on the normal difficulty
		// only; the easy one keeps the plain weapon there. One game a case:
		// a second game in the same session would go on from the first.
		class BundlePriestDifficultyTest : public BundlePriestTest, public ::testing::WithParamInterface<bool>
		{
		};

		TEST_P(BundlePriestDifficultyTest, TheSecondPhaseFiresQuickOnlyOnTheNormalDifficulty)
		{
			const bool easy = GetParam();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ingame->GetPersistent()->header.easyMode = easy;
			BossPriestComponent* priest = IntoTheArena(*ingame);
			ASSERT_NE(priest, nullptr);
			PlacePlayer(*ingame, {900.0f, 1200.0f});
			StepStood(*ingame, 10);
			ASSERT_EQ(priest->script.phaseIndex, 1);
			Hit(*ingame, *priest, 10.0f, true);
			for (int frame = 0; frame < 60 && priest->script.phaseIndex == 1; ++frame)
				StepStood(*ingame);
			ASSERT_EQ(priest->script.phaseIndex, 2);
			StepStood(*ingame, 2);
			EXPECT_EQ(Disabled(*priest, "ranged"), !easy);
			EXPECT_EQ(Disabled(*priest, "ranged_quick"), easy);
		}

		INSTANTIATE_TEST_SUITE_P(EasyOrNot, BundlePriestDifficultyTest, ::testing::Bool(),
			[](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Easy" : "Normal"; });
	}
}
