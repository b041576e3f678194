#include "BundleGameFixture.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/MenuTools.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/ResourceTableDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Hud/TalkBox.h"
#include "Game/Hud/TalkFrame.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/StatusUI.h"
#include "Game/World/Level/CameraView.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/World/LevelGraph.h"
#include "Menus/ComplexLabel.h"
#include "Menus/IndicatorBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <optional>
#include <vector>
#include <memory>
#include <functional>
#include <string>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;
		constexpr float TileSize = 120.0f;
		// The first pickaxe's swings through a tile of rock, the hardest it
		// breaks (the pickaxe's own test counts them).
		constexpr float RockSwings = 8.0f;

		// The demo's numbers as a new player meets them: how far the walk and
		// the run go, how long the lamp lasts, what hurts and which way is
		// shut.
		class BundleBalanceTest : public test::BundleGameFixture
		{
		protected:
			static PlayerComponent* Player(Ingame& ingame) { return Level(ingame).GetPlayerComponent(); }

			static void PlaceAt(Ingame& ingame, const fpVector2& position)
			{
				Player(ingame)->physics->physicalObject->SetPosition(position);
			}

			static float Health(Ingame& ingame)
			{
				return Player(ingame)->owner->GetComponentIfPresent<HealthComponent>()->health;
			}

			// Ground covered in a second with the actions held from a stand, as
			// the controls hand them to the player every step.
			static float Covered(Ingame& ingame, std::initializer_list<const char*> held)
			{
				PlaceAt(ingame, {540.0f, 960.0f});
				Step(ingame, 60);
				const float from = Player(ingame)->owner->position.x;
				for (int frame = 0; frame < 60; ++frame)
				{
					UserInput input;
					for (const char* action : held)
						InputHandler::FindOrAddAction(input, action).flags = ActionDown | ActionDigital;
					ingame.GetGame()->GetSimulators().GetPlayerSimulator().HandleInput(input);
					Step(ingame, 1);
				}
				return Player(ingame)->owner->position.x - from;
			}
		};

		// Held, the run button takes a player with the running boots clearly
		// further in a second than the walk does.
		// The end's secrets percentage counts against the world's secrets: the
		// areas' counts the map shows add up to it, and so do the collectibles
		// that count as secrets, each of which one area holds.
		TEST_F(BundleBalanceTest, TheGamesSecretTotalIsEveryAreasSecrets)
		{
			ASSERT_NE(Constants::Current, nullptr);
			int areas = 0;
			for (const auto& [area, secrets] : Constants::Current->secretsPerArea)
				areas += secrets;
			int collectibles = 0;
			for (const auto& record : DefinitionTable<CollectibleDefinition>::Instance().GetRecords())
				collectibles += static_cast<const CollectibleDefinition&>(*record).countsAsSecret ? 1 : 0;
			EXPECT_EQ(Constants::Current->totalSecretCountInGame, areas);
			EXPECT_EQ(Constants::Current->totalSecretCountInGame, collectibles);
		}

		// The collectibles screen and the profile's slot count the artifacts
		// found against every artifact the world holds.
		TEST_F(BundleBalanceTest, TheGamesCollectibleTotalIsEveryCollectible)
		{
			ASSERT_NE(Constants::Current, nullptr);
			EXPECT_EQ(Constants::Current->totalCollectibleCountInGame,
				static_cast<std::int32_t>(DefinitionTable<CollectibleDefinition>::Instance().GetRecords().size()));
		}

		TEST_F(BundleBalanceTest, TheRunCoversMoreGroundThanTheWalkInASecond)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_NE(Player(*ingame), nullptr);
			ingame->GetGame()->GetSimulators().GetPlayerSimulator().GiveUpgrade(InternString("run_boots"), 1, true);
			Step(*ingame, 120);
			const float walk = Covered(*ingame, {"move_right"});
			const float run = Covered(*ingame, {"move_right", "run"});
			EXPECT_GT(walk, 0.5f * Player(*ingame)->movement->definition->walkSpeed);
			EXPECT_GT(run, 1.2f * walk) << "walk " << walk << ", run " << run;
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The new player's lamp burns a second a second in the dark, and its
		// fill outlasts two crossings of the largest dark level: its width
		// walked and its height dug through rock with the first pickaxe.
		TEST_F(BundleBalanceTest, AFullLampOutlastsTwoCrossingsOfTheLargestDarkLevel)
		{
			const std::shared_ptr<const LevelGraph> graph =
				assets_.Get<LevelGraph>(InternString("Levelgraph/levelgraph"));
			ASSERT_TRUE(graph);
			const LevelNode* largest = nullptr;
			for (const auto& [name, node] : graph->levels)
			{
				const LevelDefinition* level = DefinitionTable<LevelDefinition>::Instance().Find(node.name);
				if (level && level->isDark &&
					(!largest || node.width * node.height > largest->width * largest->height))
					largest = &node;
			}
			ASSERT_NE(largest, nullptr) << "no dark level";

			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			const float walk = Player(*ingame)->movement->definition->walkSpeed;
			const WeaponDefinition& pickaxe = DefinitionTable<WeaponDefinition>::Instance().Get(InternString("pickaxe_1"));
			const float swing =
				pickaxe.windup + pickaxe.activeTime + (pickaxe.cooldown.empty() ? 0.0f : pickaxe.cooldown.front());
			ASSERT_GT(walk, 0.0f);
			const float crossing = float(largest->width) * TileSize / walk + float(largest->height) * RockSwings * swing;
			const float capacity = ingame->GetPersistent()->upgrades.GetTierValues(InternString("lamp")).value;
			EXPECT_GT(capacity, 2.0f * crossing) << largest->name.c_str() << ": " << crossing << " s a crossing";

			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_cave"));
			ASSERT_TRUE(Level(*ingame).currentLevel && Level(*ingame).currentLevel->isDark);
			Step(*ingame, 30);
			const float before = ingame->GetPersistent()->lamp;
			Step(*ingame, 120);
			EXPECT_NEAR(before - ingame->GetPersistent()->lamp, 2.0f, 0.1f);
			// The HUD's lamp meter shows what is left of the new lamp's fuel.
			Step(*ingame, 1);
			EXPECT_NEAR(ingame->GetGame()->GetWorld().hud.GetStatusUI().GetLightIndicator().fill,
				ingame->GetPersistent()->lamp / capacity, 0.01f);
			EXPECT_LT(ingame->GetGame()->GetWorld().hud.GetStatusUI().GetLightIndicator().fill, 1.0f);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// What the vendor pays rises with how deep, and so how rare, a
		// resource of the cave lies; even the rarest fetches less than the
		// cheapest upgrade costs.
		TEST_F(BundleBalanceTest, PricesRiseWithRarityButNoSingleGemPaysForAnUpgrade)
		{
			const ResourceTableDefinition& table =
				DefinitionTable<ResourceTableDefinition>::Instance().Get(InternString("default"));
			ASSERT_EQ(table.groups.count("cave"), 1u);
			std::vector<ResourceTableDefinition::Entry> entries = table.groups.at("cave").entries;
			ASSERT_GE(entries.size(), 2u);
			std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.depth < b.depth; });
			int32_t dearest = 0;
			for (const ResourceTableDefinition::Entry& entry : entries)
			{
				SCOPED_TRACE(entry.name.c_str());
				const int32_t value = DefinitionTable<ResourceDefinition>::Instance().Get(entry.name).moneyValue;
				EXPECT_GT(value, dearest);
				dearest = std::max(dearest, value);
			}
			int32_t cheapest = INT32_MAX;
			for (const UpgradeDefinition& upgrade : DefinitionTable<UpgradeDefinition>::Instance())
				for (const UpgradeDefinition::Tier& tier : upgrade.tiers)
					if (tier.moneyCost > 0)
						cheapest = std::min(cheapest, tier.moneyCost);
			ASSERT_LT(cheapest, INT32_MAX);
			EXPECT_LT(dearest, cheapest);
		}

		// Each creature hurts the player who touches it on either difficulty,
		// the easy one less: the cave's crawler, and the Sentinel once its
		// fight is on (the player's step into the arena's middle starts it).
		TEST_F(BundleBalanceTest, ACreaturesTouchHurtsOnBothDifficulties)
		{
			const struct
			{
				// The way there from where the last one was met.
				std::vector<const char*> doors;
				const char* kind;
				// Where the player waits between the touches; none: where the
				// door let the player in.
				std::optional<fpVector2> standAt;
			} creatures[] = {{{"to_cave"}, "crawler", {}},
				{{"cave_from_town", "to_arena"}, "sentinel", fpVector2{1080.0f, 960.0f}}};
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			OpenTheArena(*ingame);
			for (const auto& creature : creatures)
			{
				SCOPED_TRACE(creature.kind);
				for (const char* door : creature.doors)
					ASSERT_TRUE(TakeDoorNamed(*ingame, door));
				Step(*ingame, 30);
				const Entity* toucher = OfKind(*ingame, creature.kind);
				ASSERT_NE(toucher, nullptr);
				const fpVector2 arrival = creature.standAt.value_or(Player(*ingame)->owner->position);
				float losses[2] = {};
				for (const bool easy : {false, true})
				{
					SCOPED_TRACE(easy ? "easy" : "normal");
					ingame->GetPersistent()->header.easyMode = easy;
					// Back where the player waits until the last hit's grace has
					// passed, healed of what the last round cost.
					PlaceAt(*ingame, arrival);
					Step(*ingame, 90);
					HealthComponent& health = *Player(*ingame)->owner->GetComponentIfPresent<HealthComponent>();
					health.health = 100.0f;
					health.invulnerableTime = 0.0f;
					const float before = Health(*ingame);
					for (int frame = 0; frame < 120 && Health(*ingame) == before; ++frame)
					{
						// Feet in the middle of its body, clear of the floor.
						PlaceAt(*ingame, {toucher->position.x + toucher->bounds.x + toucher->bounds.width * 0.5f,
											 toucher->position.y + toucher->bounds.y + toucher->bounds.height * 0.5f});
						Step(*ingame, 1);
					}
					losses[easy ? 1 : 0] = before - Health(*ingame);
					EXPECT_GT(losses[easy ? 1 : 0], 0.0f);
				}
				EXPECT_LT(losses[1], losses[0]);
				EXPECT_THAT(ProblemsButPictures(), IsEmpty());
			}
		}

		// The buddy's line hangs over the buddy, which comes out to talk and
		// floats beside the player's head: the bubble, its tail pointing at the
		// buddy, keeps clear of the player it talks to.
		TEST_F(BundleBalanceTest, TheBuddysLineHangsOverTheBuddyClearOfThePlayer)
		{
			RegisterTalkWidgets();
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			while (ingame->GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
				Step(*ingame, 1);
			const auto box = std::dynamic_pointer_cast<TalkBox>(ingame->GetGame()->GetWorld().hud.talkUI.box);
			ASSERT_NE(box, nullptr);
			ASSERT_NE(Named(*ingame, "to_arena"), nullptr);
			PlaceAt(*ingame, Named(*ingame, "to_arena")->position);
			for (int frame = 0; frame < 60 * 5 && !box->IsLineActive(); ++frame)
				Step(*ingame, 1);
			ASSERT_TRUE(box->IsLineActive());
			ASSERT_EQ(box->GetCurrentSpeaker(), Level(*ingame).buddyId);
			ASSERT_TRUE(box->GetMainFrame() && box->dialogLabel);
			// The line waits for the buddy to arrive; then it stays up a while.
			Step(*ingame, 30);

			const CameraView& camera = Level(*ingame).camera;
			const Entity& player = *Player(*ingame)->owner;
			const fpVector2 head = camera.WorldToOutput(player.position + fpVector2{player.bounds.x, player.bounds.y});
			const fpVector2 feet = camera.WorldToOutput(player.position +
				fpVector2{player.bounds.x + player.bounds.width, player.bounds.y + player.bounds.height});
			const fpRect bubble = box->GetMainFrame()->DrawnExtent();
			const bool overlaps = bubble.x < feet.x && head.x < bubble.x + bubble.width && bubble.y < feet.y &&
				head.y < bubble.y + bubble.height;
			EXPECT_FALSE(overlaps) << "bubble " << bubble.x << ", " << bubble.y << " " << bubble.width << " x "
								   << bubble.height << "; player " << head.x << ", " << head.y << " to " << feet.x
								   << ", " << feet.y;
			const Entity* buddy = Level(*ingame).entitySystem.GetComponent<Entity>(Level(*ingame).buddyId);
			ASSERT_NE(buddy, nullptr);
			const fpVector2 glow = camera.WorldToOutput(buddy->position);
			const fpVector2 tail = box->GetMainFrame()->tailTarget;
			EXPECT_LT(Distance(glow, tail), 40.0f) << "the tail points at " << tail.x << ", " << tail.y
												   << ", the buddy is at " << glow.x << ", " << glow.y;
		}

		// A new player finds the arena's door shut, and the buddy says why on
		// the way up to it; once the main quest has nothing left but the
		// Sentinel, the next visit to the town opens it. The quest short of
		// that keeps it shut.
		TEST_F(BundleBalanceTest, TheArenaDoorOpensOnlyOnceTheMainQuestReachesTheSentinel)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			while (ingame->GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
				Step(*ingame, 1);
			const auto usable = [&] {
				const Entity* door = Named(*ingame, "to_arena");
				const InteractableComponent* use = door ? door->GetComponentIfPresent<InteractableComponent>() : nullptr;
				return use && ingame->GetGame()->GetSimulators().GetInteractableSimulator().CanInteract(*use);
			};
			ASSERT_NE(Named(*ingame, "to_arena"), nullptr);
			EXPECT_FALSE(usable());

			const auto box = std::dynamic_pointer_cast<TalkBox>(ingame->GetGame()->GetWorld().hud.talkUI.box);
			ASSERT_NE(box, nullptr);
			PlaceAt(*ingame, Named(*ingame, "to_arena")->position);
			for (int frame = 0; frame < 60 * 5 && !box->IsLineActive(); ++frame)
				Step(*ingame, 1);
			EXPECT_TRUE(box->IsLineActive());
			EXPECT_EQ(box->GetCurrentSpeaker(), Level(*ingame).buddyId);
			// Heard out, as the player continues it.
			ConversationSimulator& talks = ingame->GetGame()->GetSimulators().GetConversationSimulator();
			for (int frame = 0; frame < 60 * 10 && talks.IsConversationRunning(); ++frame)
			{
				box->Advance();
				Step(*ingame, 1);
			}
			EXPECT_FALSE(talks.IsConversationRunning());
			// Said once: the player standing on at the door is free to go.
			Step(*ingame, 120);
			EXPECT_FALSE(talks.IsConversationRunning());

			// All but the challenge cave done as a player does them, then that
			// too; after each, out of the town and back, through the cave, then
			// through the challenge cave.
			const mapped_const_string_ref main = InternString("quest_main");
			const auto done = [&](const char* objective) {
				ingame->GetGame()->GetSimulators().GetQuestSimulator().SetObjectiveProgress(
					main, InternString(objective), 1);
			};
			const struct
			{
				std::function<void()> progress;
				const char* out;
				const char* back;
				bool opens;
			} rounds[] = {
				{[&] {
					 done("talk_to_elder");
					 PlayerSimulator& player = ingame->GetGame()->GetSimulators().GetPlayerSimulator();
					 player.AddMoney(200, 0);
					 player.GiveUpgrade(InternString("pickaxe"), 2, true);
					 // Spent on the way: the money objective counted once is
					 // enough.
					 player.AddMoney(-200, 0);
				 },
					"to_cave", "cave_from_town", false},
				{[&] { done("clear_trial_cave"); }, "from_trial", "trial_exit", true},
			};
			for (const auto& round : rounds)
			{
				SCOPED_TRACE(round.out);
				round.progress();
				Step(*ingame, 2);
				ASSERT_TRUE(TakeDoorNamed(*ingame, round.out));
				ASSERT_TRUE(TakeDoorNamed(*ingame, round.back));
				// No door takes the player again before the doors' cooldown.
				while (ingame->GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
					Step(*ingame, 1);
				EXPECT_EQ(usable(), round.opens);
			}
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_arena"));
			EXPECT_EQ(ingame->GetPersistent()->level.ToStdString(), "sentinel_arena");
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
