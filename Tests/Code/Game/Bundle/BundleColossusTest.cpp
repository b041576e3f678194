#include "BundleGameFixture.h"

#include "Game/Definitions/BannerDefinition.h"
#include "Game/Definitions/BossColossusComponentDefinition.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/BlockerComponent.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Core/GameEvents.h"
#include "Game/UI/BannerHandler.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Game/Simulators/Level/TileAreaDamageRequest.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/World/Tileset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <string>

namespace vek::test
{
	namespace
	{
		using ::testing::IsEmpty;

		// Her states, as her fight keeps them.
		constexpr int32_t Active = 0;
		constexpr int32_t Falling = 1;
		constexpr int32_t InLava = 2;

		class BundleColossusTest : public BundleGameFixture
		{
		protected:
			// A new game through the foundry's furnace door into her arena;
			// the Colossus, or null when the way failed.
			BossColossusComponent* IntoTheArena(Ingame& ingame)
			{
				for (const char* door : {"to_foundry", "to_colossus"})
				{
					if (std::string_view(door) == "to_colossus")
						BreakTheRubble(ingame);
					const ::testing::AssertionResult taken = TakeDoorNamed(ingame, door);
					EXPECT_TRUE(taken);
					if (!taken)
						return nullptr;
				}
				EXPECT_EQ(ingame.GetPersistent()->level.ToStdString(), "colossus_arena");
				Step(ingame, 30);
				const ComponentListHandle bosses = Level(ingame).entitySystem.GetAll<BossColossusComponent>();
				EXPECT_EQ(bosses->Size(), 1u);
				return bosses->Size() == 1u ? &(*bosses->begin()).Get<BossColossusComponent>() : nullptr;
			}

			// The rubble that holds the furnace's door broken, as the fuse
			// barrel's blast beside it breaks it on the way.
			static void BreakTheRubble(Ingame& ingame)
			{
				Entity* door = Named(ingame, "to_colossus");
				BlockerComponent* blocker = door ? door->GetComponentIfPresent<BlockerComponent>() : nullptr;
				if (blocker == nullptr || blocker->blockerEntityId == 0)
					return;
				DamageParameters damage;
				damage.amount = 1000.0f;
				damage.damageType = InternString("fuse_blast");
				const DamageRequest request(damage, door->position, {1.0f, 0.0f}, mapped_const_string_ref(),
					Level(ingame).playerId);
				ingame.GetGame()->GetSimulators().GetHealthSimulator().Damage(blocker->blockerEntityId, request);
				for (int frame = 0; frame < 120 && blocker->state != BlockerStateEnum::Unblocked; ++frame)
					Step(ingame, 1);
				EXPECT_EQ(blocker->state, BlockerStateEnum::Unblocked);
			}

			static void Hit(Ingame& ingame, const BossColossusComponent& colossus, float amount)
			{
				DamageParameters damage;
				damage.amount = amount;
				damage.damageType = InternString("pickaxe");
				const DamageRequest request(damage, colossus.owner->position, {1.0f, 0.0f}, mapped_const_string_ref(),
					Level(ingame).playerId);
				ingame.GetGame()->GetSimulators().GetHealthSimulator().Damage(colossus.owner->id, request);
			}

			// A frame the player stands whatever she does to it.
			static void StepStood(Ingame& ingame, int frames = 1)
			{
				for (int i = 0; i < frames; ++i)
				{
					Step(ingame, 1);
					if (PlayerComponent* player = Level(ingame).GetPlayerComponent(); player && player->health)
						player->health->health = player->health->definition->health;
				}
			}
		};

		// Her definition as the arena needs it: an empty waiting phase, five
		// fighting phases each with its damage, its actions and overlays the
		// level has, and every kind of action among them, rockets held and
		// not held.
		TEST_F(BundleColossusTest, HerPhasesGiveEveryActionAndOnlyOverlaysTheArenaHas)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			BossColossusComponent* colossus = IntoTheArena(*ingame);
			ASSERT_NE(colossus, nullptr);
			ASSERT_NE(colossus->definition, nullptr);
			const BossColossusComponentDefinition& definition = *colossus->definition;
			const std::size_t overlays = Level(*ingame).level.overlays.size();
			EXPECT_EQ(overlays, 3u);
			// Her falls smash tiles up to hardness 2: the platforms at the doors,
			// where the player stands off the lava, are harder.
			LevelSimulator& tiles = ingame->GetGame()->GetSimulators().GetLevelSimulator();
			for (const int32_t x : {1, 2, 21, 22})
			{
				const TilesetTile* platform = tiles.FindTileKind({x, 9});
				ASSERT_NE(platform, nullptr) << x;
				EXPECT_TRUE(platform->solid) << x;
				EXPECT_GT(platform->hardness, 2) << x;
			}
			ASSERT_EQ(definition.phases.size(), 6u);
			EXPECT_EQ(definition.phases[0].damageTrigger, 0);
			EXPECT_TRUE(definition.phases[0].actionsInitial.empty() && definition.phases[0].actionsRepeat.empty());
			std::set<int32_t> kinds;
			bool heldRocket = false;
			bool freeRocket = false;
			for (std::size_t i = 1; i < definition.phases.size(); ++i)
			{
				SCOPED_TRACE("phase " + std::to_string(i));
				const BossPhase& phase = definition.phases[i];
				EXPECT_GT(phase.damageTrigger, 0);
				EXPECT_GT(phase.disabledTime, 1.0f);
				EXPECT_FALSE(phase.rocketAttack.empty());
				EXPECT_FALSE(phase.actionsRepeat.empty());
				ASSERT_FALSE(phase.overlays.empty());
				for (const int32_t overlay : phase.overlays)
					EXPECT_LT(static_cast<std::size_t>(overlay), overlays);
				for (const auto* list : {&phase.actionsInitial, &phase.actionsRepeat})
					for (const auto& action : *list)
					{
						kinds.insert(action->type);
						if (action->type == BossAction::Idle)
						{
							const auto& idle = static_cast<const BossActionIdle&>(*action);
							heldRocket |= idle.tryRocket && idle.holdAfterRocket;
							freeRocket |= idle.tryRocket && !idle.holdAfterRocket;
						}
						if (action->type == BossAction::ResetGround)
						{
							EXPECT_LT(static_cast<const BossActionResetGround&>(*action).overlay,
								static_cast<int32_t>(overlays));
						}
					}
			}
			EXPECT_THAT(kinds, ::testing::ElementsAre(0, 1, 2, 3, 4));
			EXPECT_TRUE(heldRocket && freeRocket);
			// Her fight: the waiting phase, five fighting ones, the last.
			EXPECT_EQ(colossus->script.phases.size(), 7u);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// Stepping off the door's platform starts the fight; her first hurt
		// knocks her down without costing her health, she falls through the
		// middle ledge into the lava, and there the player's hits tell; her
		// loops play on her own sound, and nothing warns.
		TEST_F(BundleColossusTest, TheFirstHitDropsHerIntoTheLavaWhereHitsTell)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			BossColossusComponent* colossus = IntoTheArena(*ingame);
			ASSERT_NE(colossus, nullptr);
			EXPECT_NE(colossus->owner->GetComponentIfPresent<AudioComponent>(), nullptr);
			const float lava = ingame->GetGame()->GetSimulators().GetLiquidSimulator().GetTopSurface();
			EXPECT_FLOAT_EQ(lava, 1200.0f);
			EXPECT_EQ(colossus->script.phaseIndex, 0);

			PlacePlayer(*ingame, {330.0f, 1080.0f});
			StepStood(*ingame, 10);
			ASSERT_EQ(colossus->script.phaseIndex, 1);
			// Let her act a while: idles, shots, rushes, with their loops.
			StepStood(*ingame, 240);
			ASSERT_EQ(colossus->stage, Active);
			const float full = colossus->health->health;

			Hit(*ingame, *colossus, 10.0f);
			EXPECT_EQ(colossus->stage, Falling);
			EXPECT_FLOAT_EQ(colossus->health->health, full);
			for (int frame = 0; frame < 240 && colossus->stage == Falling; ++frame)
				StepStood(*ingame);
			ASSERT_EQ(colossus->stage, InLava);
			const Entity& body = *colossus->owner;
			EXPECT_GT(body.position.y + body.bounds.y + body.bounds.height * 0.5f, lava - 120.0f);

			Hit(*ingame, *colossus, 10.0f);
			EXPECT_FLOAT_EQ(colossus->health->health, full - 10.0f);
			StepStood(*ingame, 2);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// Her ledge reset grows an overlay back in: a ledge tile dug away
		// while she fights is rock again once her first list has come round
		// to it, and the overlay's grinding loop plays on the player.
		TEST_F(BundleColossusTest, HerLedgeResetGrowsADugLedgeBack)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			BossColossusComponent* colossus = IntoTheArena(*ingame);
			ASSERT_NE(colossus, nullptr);
			LevelSimulator& tiles = ingame->GetGame()->GetSimulators().GetLevelSimulator();
			// The left ledge's first tile, on the row above the platforms,
			// past the notch by the door's platform.
			const iVector2 ledge{4, 8};
			ASSERT_NE(tiles.FindTileKind(ledge), nullptr);
			EXPECT_STREQ(tiles.FindTileKind(ledge)->name.c_str(), "rock");

			PlacePlayer(*ingame, {330.0f, 1080.0f});
			StepStood(*ingame, 10);
			ASSERT_EQ(colossus->script.phaseIndex, 1);
			DamageParameters dig;
			dig.percentAmount = 1.0f;
			dig.tileHardness = 2;
			TileAreaDamageRequest request;
			request.damage = dig;
			request.maxTiles = 1;
			tiles.DamageTilesInRect({ledge.x * 120.0f + 10.0f, ledge.y * 120.0f + 10.0f, 100.0f, 100.0f}, request);
			StepStood(*ingame, 2);
			const fpRect cell{ledge.x * 120.0f + 10.0f, ledge.y * 120.0f + 10.0f, 100.0f, 100.0f};
			iVector2 found;
			EXPECT_FALSE(tiles.FindSolidTileInRect(cell, found));

			for (int frame = 0; frame < 60 * 60 && !log_.Contains("Generating tile overlay #0"); ++frame)
				StepStood(*ingame);
			ASSERT_TRUE(log_.Contains("Generating tile overlay #0"));
			StepStood(*ingame, 60 * 6);
			EXPECT_TRUE(tiles.FindSolidTileInRect(cell, found));
			ASSERT_NE(tiles.FindTileKind(ledge), nullptr);
			EXPECT_STREQ(tiles.FindTileKind(ledge)->name.c_str(), "rock");
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The whole fight by the player's hand: each phase is a knock-down, a
		// fall into the lava and the phase's damage dealt there; the fifth
		// phase's end raises "colossus_defeated", which beats her for the
		// foundry's quest and completes it, and she stays, spent, with no bar.
		TEST_F(BundleColossusTest, FivePhasesOfFallsBeatHerForTheFoundrysQuest)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			const mapped_const_string_ref quest = InternString("quest_foundry");
			QuestSimulator& quests = ingame->GetGame()->GetSimulators().GetQuestSimulator();
			quests.UnlockQuest(quest);
			quests.BeginQuest(quest, false);
			const QuestState& state = ingame->GetPersistent()->questState;
			ASSERT_EQ(state.GetQuestStatus(quest), QuestCompletionStatus::InProgress);
			BossColossusComponent* colossus = IntoTheArena(*ingame);
			ASSERT_NE(colossus, nullptr);
			PlacePlayer(*ingame, {330.0f, 1080.0f});
			StepStood(*ingame, 10);
			ASSERT_EQ(colossus->script.phaseIndex, 1);

			for (int32_t phase = 1; phase <= 5; ++phase)
			{
				SCOPED_TRACE("phase " + std::to_string(phase));
				for (int frame = 0; frame < 60 * 20 && (colossus->stage != Active || colossus->script.stepIndex != -1);
					 ++frame)
					StepStood(*ingame);
				ASSERT_EQ(colossus->stage, Active);
				StepStood(*ingame, 30);
				Hit(*ingame, *colossus, 1.0f);
				ASSERT_EQ(colossus->stage, Falling);
				for (int frame = 0; frame < 240 && colossus->stage == Falling; ++frame)
					StepStood(*ingame);
				ASSERT_EQ(colossus->stage, InLava);
				Hit(*ingame, *colossus, static_cast<float>(colossus->definition->phases[phase].damageTrigger));
				EXPECT_NE(colossus->script.stepIndex, -1);
				for (int frame = 0; frame < 60 * 20 && colossus->script.phaseIndex == phase; ++frame)
					StepStood(*ingame);
				ASSERT_EQ(colossus->script.phaseIndex, phase + 1);
			}
			StepStood(*ingame, 10);
			EXPECT_EQ(state.GetQuestStatus(quest), QuestCompletionStatus::Completed);
			EXPECT_NE(Level(*ingame).entitySystem.GetComponent<Entity>(colossus->GetEntityId()), nullptr);
			EXPECT_FALSE(ingame->GetGame()->GetWorld().hud.GetStatusUI().bossFight);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
		// Her defeat ends the game: the player held, the last words typed
		// on the black, her achievement and the finished game counted, then
		// the end, which makes the game a finished one that goes on in the
		// town and tells the front end it is over, once.
		TEST_F(BundleColossusTest, HerDefeatEndsTheGame)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_NE(IntoTheArena(*ingame), nullptr);
			int completed = 0;
			const EventConnection ends = GameEvents::GameCompletedEvent.Connect([&completed] { ++completed; });
			const int32_t finished = AchievementSystem::GetCounterState("games_finished").value;
			SimulatorCollection& simulators = ingame->GetGame()->GetSimulators();
			BannerHandler& banners = *ingame->GetGame()->GetWorld().hud.bannerHandler;
			simulators.GetScriptSimulator().Trigger(InternString("colossus_defeated"));
			bool typed = false;
			for (int frame = 0; frame < 60 * 40 && completed == 0; ++frame)
			{
				StepStood(*ingame);
				typed = typed || banners.IsBannerShown(InternString("banner_zevivav_message"));
				if (frame == 5)
				{
					EXPECT_TRUE(simulators.GetScriptSimulator().playerInputFrozen);
				}
			}
			EXPECT_TRUE(typed) << "the last words typed out";
			// They are typed over the black the presentation holds while the
			// player is held: under the screen's fades, or hidden with the
			// held player's banners, nobody would read them.
			const BannerDefinition* words =
				DefinitionTable<BannerDefinition>::Instance().Find(InternString("banner_zevivav_message"));
			ASSERT_NE(words, nullptr);
			EXPECT_EQ(words->layer, BannerDefinition::BannerLayer::AboveScreenFades);
			EXPECT_FALSE(words->hideInCutscenes);
			ASSERT_EQ(completed, 1);
			const Persistent& persistent = *ingame->GetPersistent();
			EXPECT_TRUE(persistent.header.postgame);
			EXPECT_EQ(persistent.level.ToStdString(), "townhub");
			EXPECT_TRUE(simulators.GetScriptSimulator().specialEvent) << "held for good";
			const auto unlocked = [](const char* name) {
				for (const auto& [key, state] : AchievementSystem::GetAchievementStates())
					if (key == InternString(name))
						return state.unlocked;
				return false;
			};
			EXPECT_TRUE(unlocked("ach_defeat_colossus"));
			EXPECT_EQ(AchievementSystem::GetCounterState("games_finished").value, finished + 1);
			simulators.GetScriptSimulator().Trigger(InternString("colossus_defeated"));
			StepStood(*ingame, 60 * 8);
			EXPECT_EQ(completed, 1) << "ended once";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// Her fall past the end of a ledge the player stands on: her hull
		// sweeps down past the player's head, and the player is left standing
		// on the ledge's last tile, not buried in it, and walks off.
		TEST_F(BundleColossusTest, HerFallPastTheLedgesEndLeavesThePlayerStandingFree)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			BossColossusComponent* colossus = IntoTheArena(*ingame);
			ASSERT_NE(colossus, nullptr);
			PlacePlayer(*ingame, {330.0f, 1080.0f});
			StepStood(*ingame, 10);
			ASSERT_EQ(colossus->script.phaseIndex, 1);
			for (int frame = 0; frame < 60 * 20 && (colossus->stage != Active || colossus->script.stepIndex != -1);
				 ++frame)
				StepStood(*ingame);
			ASSERT_EQ(colossus->stage, Active);
			// The first ledge is the rock of row 8, columns 4 to 6. The player
			// walks back from its last tile as she falls on it; her hull comes
			// down past the player's head and smashes only that tile.
			const float ledgeTop = 960.0f;
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			PlacePlayer(*ingame, {757.0f, ledgeTop});
			StepStood(*ingame, 5);
			colossus->physics->physicalObject->SetPosition({860.0f, 530.0f});
			Hit(*ingame, *colossus, 1.0f);
			ASSERT_EQ(colossus->stage, Falling);
			const Entity& feet = *player->owner;
			float lowest = feet.position.y;
			for (int frame = 0; frame < 240 && colossus->stage == Falling; ++frame)
			{
				player->movement->moveInput = {frame > 20 && feet.position.x > 721.0f ? -1 : 0, 0};
				StepStood(*ingame);
				lowest = std::max(lowest, feet.position.y);
			}
			ASSERT_EQ(colossus->stage, InLava);
			const LevelState& level = Level(*ingame);
			ASSERT_TRUE(level.IsSolidTile(5, 8));
			ASSERT_FALSE(level.IsSolidTile(6, 8)) << "her fall smashed the last tile";
			EXPECT_LT(lowest, ledgeTop + 0.5f) << "never pushed down into the ledge";

			// The walk is held as the player's input holds it: frame by frame.
			for (int frame = 0; frame < 60 && feet.position.x >= 650.0f; ++frame)
			{
				player->movement->moveInput = {-1, 0};
				StepStood(*ingame);
			}
			StepStood(*ingame, 10);
			EXPECT_LT(feet.position.x, 650.0f) << "walked off along the ledge";
			EXPECT_NEAR(feet.position.y, ledgeTop, 0.5f);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
