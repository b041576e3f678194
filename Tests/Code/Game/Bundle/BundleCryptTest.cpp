#include "BundleGameFixture.h"

#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		class BundleCryptTest : public BundleGameFixture
		{
		protected:
			// A new game past the Sentinel, through the hub's door into the
			// chapel's crypt; false when the way failed.
			::testing::AssertionResult IntoTheCrypt(Ingame& ingame)
			{
				ingame.GetGame()->GetSimulators().GetQuestSimulator().AdvanceQuest(
					InternString("quest_main"), false, mapped_const_string_ref());
				Step(ingame, 2);
				const ::testing::AssertionResult taken = TakeDoorNamed(ingame, "to_chapel");
				if (!taken)
					return taken;
				if (ingame.GetPersistent()->level.ToStdString() != "chapel_crypt")
					return ::testing::AssertionFailure() << "the door led to " << ingame.GetPersistent()->level;
				return ::testing::AssertionSuccess();
			}

			// The ghost the first object of the definition carries; null for none.
			static GhostComponent* GhostOf(Ingame& ingame, const char* object)
			{
				Entity* entity = OfKind(ingame, object);
				const PossessComponent* possess = entity ? entity->GetComponentIfPresent<PossessComponent>() : nullptr;
				if (possess == nullptr || possess->ghost == 0)
					return nullptr;
				return Level(ingame).entitySystem.GetComponent<GhostComponent>(possess->ghost);
			}
		};

		// With a player near, the bell's ghost takes the bell over: its state
		// goes from inactive through in progress to active. In progress it
		// keeps to its own heading, unpulled, while its wait runs ("Possess"
		// chooses a second's wait or none, a quick start), then flies in,
		// pulled towards the bell.
		TEST_F(BundleCryptTest, TheBellsGhostWaitsAndFliesInBeforeItTakesHoldOfTheBell)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheCrypt(*ingame));
			Step(*ingame, 30);
			Entity* bell = OfKind(*ingame, "bell");
			ASSERT_NE(bell, nullptr);
			PlacePlayer(*ingame, {bell->position.x - 120.0f, 1320.0f});
			std::vector<int32_t> states;
			int waiting = 0;
			int flying = 0;
			int pulled = 0;
			float wait = 0.0f;
			for (int frame = 0; frame < 60 * 20 && (states.empty() || states.back() != 2); ++frame)
			{
				Step(*ingame, 1);
				const GhostComponent* ghost = GhostOf(*ingame, "bell");
				ASSERT_NE(ghost, nullptr);
				if (states.empty() || states.back() != ghost->possessState)
					states.push_back(ghost->possessState);
				if (ghost->possessState != 1)
					continue;
				// Its velocity off its heading's line: a pull towards the bell.
				const PhysicsComponent* body = ghost->owner->GetComponentIfPresent<PhysicsComponent>();
				ASSERT_NE(body, nullptr);
				const fpVector2 v = body->motion.velocity;
				const bool off = std::fabs(v.x * std::sin(ghost->heading) - v.y * std::cos(ghost->heading)) >= 0.5f;
				wait = ghost->possessWaitTimer;
				if (wait > 0.0f)
				{
					++waiting;
					EXPECT_FALSE(off) << "pulled in its wait, frame " << frame;
				}
				else
				{
					++flying;
					pulled += off ? 1 : 0;
				}
			}
			EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2}));
			// A wait is the whole of "PossessWaitTime", a second, or none,
			// unless its drift brought it to the bell before the wait ended.
			EXPECT_TRUE(waiting == 0 || waiting >= 59 || wait > 0.0f) << waiting << " frames waiting";
			EXPECT_GT(pulled, flying / 2) << "flying in " << flying << " frames, pulled in " << pulled;
		}

		// While the possessed bell rings the alarm, every ghost of the crypt
		// hides, the one drawn to the noise too, so the player sees only
		// what they make ring or move; once the ringing stops they show again.
		TEST_F(BundleCryptTest, WhileTheBellRingsEveryGhostHides)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(IntoTheCrypt(*ingame));
			Step(*ingame, 30);
			Entity* bell = OfKind(*ingame, "bell");
			ASSERT_NE(bell, nullptr);
			PlacePlayer(*ingame, {bell->position.x - 120.0f, 1320.0f});
			LevelState& level = Level(*ingame);
			const auto ghosts = [&level] {
				std::vector<const GhostComponent*> all;
				const ComponentListHandle list = level.entitySystem.GetAll<GhostComponent>();
				for (const ComponentList::Entry& entry : *list)
					all.push_back(&entry.Get<GhostComponent>());
				return all;
			};
			const auto hidden = [](const GhostComponent& ghost) {
				const VisualEffectComponent* effect = ghost.GetSiblingComponent<VisualEffectComponent>();
				return effect != nullptr && effect->invisible;
			};
			std::set<EntityId> hiddenWhileRinging;
			bool rang = false;
			bool drawn = false;
			int frame = 0;
			for (; frame < 60 * 30 && !(rang && !level.alarmState.on); ++frame)
			{
				Step(*ingame, 1);
				if (!level.alarmState.on)
					continue;
				rang = true;
				for (const GhostComponent* ghost : ghosts())
				{
					if (hidden(*ghost))
						hiddenWhileRinging.insert(ghost->owner->id);
					drawn = drawn ||
						(ghost != GhostOf(*ingame, "bell") && std::isfinite(ghost->moveTarget.x) &&
							std::fabs(ghost->moveTarget.x - bell->position.x) < 240.0f);
				}
			}
			ASSERT_TRUE(rang) << "the bell never rang";
			EXPECT_TRUE(drawn) << "no ghost went after the noise";
			const std::vector<const GhostComponent*> all = ghosts();
			EXPECT_GE(all.size(), 2u);
			for (const GhostComponent* ghost : all)
			{
				const PossessComponent* object =
					level.entitySystem.GetComponent<PossessComponent>(ghost->possessTarget);
				const std::string of = object != nullptr && object->owner && object->owner->definition
					? object->owner->definition->name.ToStdString()
					: "nothing";
				EXPECT_EQ(hiddenWhileRinging.count(ghost->owner->id), 1u) << "the ghost of " << of << " while the bell rang";
			}
			// Quiet again, the hidden show themselves.
			Step(*ingame, 60);
			for (const GhostComponent* ghost : ghosts())
				EXPECT_FALSE(hidden(*ghost)) << "a ghost still hidden a second after the ringing, frame " << frame;
		}

		// The armour's ghost takes it over with a player on the floor below
		// its shelf, to either side, and leaps it at the player: each leap's
		// rise is held to the limit once it is set, it never carries the
		// armour away from the player, and within two takings-over the
		// armour is down on the floor on the player's side.
		TEST_F(BundleCryptTest, ThePossessedArmourLeapsDownOffItsShelfAtThePlayerBelow)
		{
			for (const float side : {-1.0f, 1.0f})
			{
				SCOPED_TRACE(side < 0.0f ? "the player to the left" : "the player to the right");
				TempFolder folder;
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, folder.String());
				GameSession session;
				components_.gameSession = &session;
				const std::unique_ptr<Ingame> ingame = Start();
				ASSERT_TRUE(IntoTheCrypt(*ingame));
				Step(*ingame, 30);
				Entity* armour = OfKind(*ingame, "armour");
				ASSERT_NE(armour, nullptr);
				const MovementComponent* movement = armour->GetComponentIfPresent<MovementComponent>();
				const PhysicsComponent* physics = armour->GetComponentIfPresent<PhysicsComponent>();
				ASSERT_TRUE(movement && physics);
				const float player = armour->position.x + side * 240.0f;
				int takings = 0;
				bool held = false;
				int32_t state = 0;
				float x = armour->position.x;
				for (int frame = 0; frame < 60 * 60 && !(movement->onGround && armour->position.y > 1300.0f); ++frame)
				{
					// Held where it stands: the bats' and acolytes' hits would
					// knock it about, and the armour goes after it.
					PlacePlayer(*ingame, {player, 1319.0f});
					Step(*ingame, 1);
					const GhostComponent* ghost = GhostOf(*ingame, "armour");
					const int32_t now = ghost != nullptr ? ghost->possessState : 0;
					takings += now == 2 && state != 2 ? 1 : 0;
					state = now;
					if (held && movement->jumping)
					{
						EXPECT_LE(-physics->motion.velocity.y, movement->jumpVelocityLimit + 0.01f) << "frame " << frame;
					}
					held = movement->jumping && movement->jumpVelocityLimit < MovementComponent::NoJumpVelocityLimit;
					EXPECT_GE((armour->position.x - x) * side, -0.01f) << "away from the player at frame " << frame;
					x = armour->position.x;
				}
				EXPECT_GT(armour->position.y, 1300.0f) << "the armour stays up at " << armour->position.x << ","
													   << armour->position.y;
				EXPECT_GT(takings, 0);
				EXPECT_LE(takings, 2);
				EXPECT_GT((armour->position.x - player) * side, -200.0f) << "it came down far from the player";
				components_.gameSession = &session_;
			}
		}

		// The crypt's scripts count the chapel reached on the way in, shut
		// the roost under the shaft, flood the gallery with its drips and
		// drain it at the sluice, each once however often the player comes
		// back into its area, and only while the chapel's quest runs: a
		// finished quest counts none of its objectives done, and a player
		// back in the crypt after the Priest found the gallery flooding
		// again and the roost let out anew.
		TEST_F(BundleCryptTest, TheCryptsScriptsActOnlyWhileTheChapelsQuestRuns)
		{
			const struct
			{
				const char* name;
				bool questDone;
				bool roostAfter;
				bool flooded;
				bool dripsInTheGallery;
				bool dripsOnTheLanding;
			} cases[] = {
				{"the quest running", false, false, true, true, false},
				{"the quest done", true, true, false, false, false},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.name);
				// A save folder and session of each case's own: the crypt's
				// entry may save, and the next case would continue there.
				TempFolder folder;
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, folder.String());
				GameSession session;
				components_.gameSession = &session;
				const std::unique_ptr<Ingame> ingame = Start();
				ASSERT_TRUE(ingame->IsLoaded());
				QuestSimulator& quests = ingame->GetGame()->GetSimulators().GetQuestSimulator();
				quests.AdvanceQuest(InternString("quest_main"), false, mapped_const_string_ref());
				if (c.questDone)
					quests.AdvanceQuest(InternString("quest_chapel"), false, mapped_const_string_ref());
				Step(*ingame, 2);
				ASSERT_TRUE(TakeDoorNamed(*ingame, "to_chapel"));
				ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "chapel_crypt");
				Step(*ingame, 10);
				// In the crypt the chapel is reached.
				if (!c.questDone)
				{
					EXPECT_TRUE(ingame->GetPersistent()->questState.IsObjectiveComplete(
						InternString("quest_chapel"), InternString("reach_chapel")));
				}
				const auto roostOn = [&] {
					const Entity* roost = OfKind(*ingame, "bat_roost");
					const SpawnerComponent* spawner = roost ? roost->GetComponentIfPresent<SpawnerComponent>() : nullptr;
					return spawner != nullptr && spawner->active;
				};
				const auto dripping = [&] {
					const Entity* drips = OfKind(*ingame, "crypt_drips");
					const auto* effect = drips ? drips->GetComponentIfPresent<ScreenParticleEffectComponent>() : nullptr;
					return effect != nullptr && effect->active;
				};
				EXPECT_TRUE(roostOn());
				// Under the shaft, then in at the gallery's foot and up on the
				// sluice's landing, a few frames at each.
				// Each twice, out and back in between: every entry fires a
				// walk-in area again.
				for (int entry = 0; entry < 2; ++entry)
				{
					SCOPED_TRACE(entry == 0 ? "the first time under the shaft" : "back under the shaft");
					PlacePlayer(*ingame, {3060.0f, 1319.0f});
					Step(*ingame, 10);
					PlacePlayer(*ingame, {3300.0f, 1319.0f});
					Step(*ingame, 10);
					EXPECT_EQ(roostOn(), c.roostAfter);
				}
				float top = 0.0f;
				for (int entry = 0; entry < 2; ++entry)
				{
					SCOPED_TRACE(entry == 0 ? "the first time in the gallery" : "back in the gallery");
					PlacePlayer(*ingame, {3500.0f, 1319.0f});
					Step(*ingame, 10);
					PlacePlayer(*ingame, {3780.0f, 1319.0f});
					Step(*ingame, 10);
					EXPECT_EQ(CountOfKind(*ingame, "crypt_flood_water") == 1, c.flooded);
					EXPECT_EQ(dripping(), c.dripsInTheGallery);
					// The flood rises on, never back down to where it began.
					if (const Entity* flood = OfKind(*ingame, "crypt_flood_water"))
					{
						const float now = flood->position.y + flood->bounds.y;
						if (entry == 1)
						{
							EXPECT_LT(now, top) << "the flood's top";
						}
						top = now;
					}
				}
				PlacePlayer(*ingame, {4700.0f, 599.0f});
				Step(*ingame, 10);
				EXPECT_EQ(dripping(), c.dripsOnTheLanding);
				EXPECT_EQ(roostOn(), c.roostAfter);
				components_.gameSession = &session_;
			}
		}
	}
}
