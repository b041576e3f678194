#include "Common/Definitions/DefinitionTables.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Popup.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontFile.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/SpriteSet.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/Thread.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuTools.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/SpeakerComponent.h"
#include "Game/Game.h"
#include "Game/Hud/TalkBox.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/Ingame.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/StatusUI.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/Level/CameraView.h"
#include "Menus/ComplexLabel.h"
#include "Menus/IndicatorBar.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingMusicPlayer.h"
#include "Support/RecordingSoundPlayer.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"
#include "BundleGameFixture.h"

#include "Common/Engine/Data/AssetSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;

		using BundleNewGameTest = test::BundleGameFixture;

		// The first entry of a fresh save folder is the start outset's: its
		// level, entrance, upgrades and quests, with the player and the buddy
		// made whole at the entrance.
		TEST_F(BundleNewGameTest, TheStartOutsetEntersTheHubWithPlayerAndBuddyAtTheEntrance)
		{
			EXPECT_THAT(LoadProblems(), IsEmpty());
			ASSERT_NE(Constants::Current, nullptr);
			const OutsetDefinition* outset =
				DefinitionTable<OutsetDefinition>::Instance().Find(Constants::Current->startOutset);
			ASSERT_NE(outset, nullptr);

			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_NE(ingame->GetGame(), nullptr);
			const Persistent& state = *ingame->GetPersistent();
			EXPECT_EQ(state.level, outset->level);
			EXPECT_EQ(state.level.ToStdString(), "townhub");
			EXPECT_FALSE(outset->upgrades.empty());
			for (const auto& [name, tier] : outset->upgrades)
				EXPECT_EQ(state.upgrades.GetTierByName(name), tier) << name;
			EXPECT_FALSE(outset->quests.empty());
			for (const auto& [name, status] : outset->quests)
				EXPECT_EQ(state.questState.GetQuestStatus(name), status) << name;

			LevelState& level = Level(*ingame);
			PlayerComponent* player = level.GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			EXPECT_NE(player->physics, nullptr);
			EXPECT_NE(player->movement, nullptr);
			EXPECT_NE(player->playerMovement, nullptr);
			ASSERT_NE(player->health, nullptr);
			EXPECT_GT(player->health->health, 0.0f);
			ASSERT_NE(level.buddyId, EntityId(0));
			const Entity* buddy = level.entitySystem.GetComponent<Entity>(level.buddyId);
			ASSERT_NE(buddy, nullptr);
			// The graph places the hub's start at (540, 900).
			EXPECT_LT(Distance(player->owner->position, fpVector2{540.0f, 900.0f}), 240.0f);
			EXPECT_LT(Distance(buddy->position, player->owner->position), 480.0f);

			// A second of play leaves the player standing in the hub.
			Step(*ingame, 60);
			ASSERT_NE(level.GetPlayerComponent(), nullptr);
			EXPECT_GT(level.GetPlayerComponent()->health->health, 0.0f);
			EXPECT_LT(Distance(level.GetPlayerComponent()->owner->position, fpVector2{540.0f, 900.0f}), 240.0f);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// Which demo levels save as they are entered from a fresh game: each
		// whose definition leaves "SaveOnEnter" on (it is on unless a level
		// turns it off), except the first level of a new game. Once per entry.
		TEST_F(BundleNewGameTest, EnteringALevelSavesOnceUnlessItStartsTheNewGame)
		{
			const struct
			{
				const char* level;
				std::vector<const char*> doors;
			} trips[] = {
				{"townhub", {}},
				{"ore_cave", {"to_cave"}},
				{"trial_cave", {"to_cave", "to_trial"}},
				{"sentinel_arena", {"to_arena"}},
				{"townhub", {"to_cave", "cave_from_town"}},
			};
			std::vector<std::string> saved;
			for (const auto& trip : trips)
			{
				SCOPED_TRACE(trip.level);
				// Each trip is a new game of its own: a save an earlier trip
				// wrote would be continued instead. Whether that save reaches
				// the disk depends on the session's clock (it writes at most
				// every two seconds), so a shared folder passes or fails with
				// how fast the machine runs.
				test::TempFolder folder;
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, folder.String());
				GameSession session;
				components_.gameSession = &session;
				int saves = 0;
				const EventConnection counting = GameEvents::SaveGameEvent.Connect([&saves] { ++saves; });
				const std::unique_ptr<Ingame> ingame = Start();
				ASSERT_TRUE(ingame->IsLoaded());
				// The arena's door stays shut for a new game; what its opening
				// saves is counted before the trip, not with it.
				if (!trip.doors.empty())
					OpenTheArena(*ingame);
				for (const char* door : trip.doors)
				{
					saves = 0;
					ASSERT_TRUE(TakeDoorNamed(*ingame, door));
				}
				Step(*ingame, 30);
				ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), trip.level);
				EXPECT_LE(saves, 1);
				saved.push_back(std::string(trip.level) + (saves > 0 ? " saves" : " does not save"));
				components_.gameSession = &session_;
			}
			EXPECT_THAT(saved,
				::testing::ElementsAre("townhub does not save", "ore_cave saves", "trial_cave saves",
					"sentinel_arena saves", "townhub saves"));
		}

		// Every door of the hub leads where it says, the player arriving at the
		// named door, and that door leads back to the one left.
		// Each names an effect of the set by the effect's own name, which the
		// world's handler makes.
		TEST_F(BundleNewGameTest, EveryParticleDefinitionPlaysAnEffectOfTheSet)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_NE(ingame->GetGame(), nullptr);
			WorldParticleHandler& particles = *Level(*ingame).particles;
			log_.Sink().Clear();
			std::size_t made = 0;
			for (const ParticleEffectDefinition& definition : DefinitionTable<ParticleEffectDefinition>::Instance())
			{
				ParticleEffectRequest request;
				request.name = definition.name;
				EXPECT_TRUE(particles.CreateEffect(request)) << definition.name.c_str();
				++made;
			}
			EXPECT_GT(made, 0u);
			// Without a texture handler the pictures are missing; the effects are not.
			EXPECT_EQ(log_.CountContaining("Missing particle effect"), 0u);
			EXPECT_EQ(log_.CountContaining("is missing."), 0u);
		}

		TEST_F(BundleNewGameTest, EachHubDoorLeadsToItsTargetAndBack)
		{
			// The waystation's archivist shows his count in a line of the
			// language.
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			OpenTheArena(*ingame);
			OpenTheVault(*ingame);
			OpenTheHollowStair(*ingame);
			std::vector<std::string> names;
			for (Entity* door : Doors(*ingame))
				names.push_back(door->GetComponentIfPresent<EditorComponent>()->name);
			ASSERT_GE(names.size(), 2u);
			for (const std::string& name : names)
			{
				SCOPED_TRACE(name);
				Entity* door = Named(*ingame, name);
				ASSERT_NE(door, nullptr);
				const DoorComponent& way = *door->GetComponentIfPresent<DoorComponent>();
				const std::string target = way.destinationLevel;
				const std::string arrival = way.destinationEntity;
				ASSERT_TRUE(TakeDoor(*ingame, *door)) << testing::PrintToString(log_.Problems());
				EXPECT_EQ(ingame->GetPersistent()->level.ToStdString(), target);
				Entity* there = Named(*ingame, arrival);
				ASSERT_NE(there, nullptr);
				ASSERT_NE(Level(*ingame).GetPlayerComponent(), nullptr);
				EXPECT_LT(Distance(Level(*ingame).GetPlayerComponent()->owner->position, there->position), 240.0f);
				EXPECT_EQ(there->GetComponentIfPresent<DoorComponent>()->destinationLevel, "townhub");
				EXPECT_EQ(there->GetComponentIfPresent<DoorComponent>()->destinationEntity, name);

				Step(*ingame, 30);
				ASSERT_TRUE(TakeDoor(*ingame, *there)) << testing::PrintToString(log_.Problems());
				EXPECT_EQ(ingame->GetPersistent()->level.ToStdString(), "townhub");
				Entity* back = Named(*ingame, name);
				ASSERT_NE(back, nullptr);
				ASSERT_NE(Level(*ingame).GetPlayerComponent(), nullptr);
				EXPECT_LT(Distance(Level(*ingame).GetPlayerComponent()->owner->position, back->position), 240.0f);
				// The hub's stored state must not bring back the player and the
				// buddy that walked out: they would stand at the door beside
				// the ones just spawned.
				EXPECT_EQ(CountOfKind(*ingame, "player"), 1u);
				EXPECT_EQ(CountOfKind(*ingame, "player_buddy"), 1u);
				Step(*ingame, 30);
			}
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The pictures a level's entities look up as they come (the crypt's
		// drop shadows) are loaded only by the level's asset set: it is held
		// while the level is played and let go when another is entered.
		TEST_F(BundleNewGameTest, ALevelHoldsItsAssetSetWhileItIsPlayedAndLetsItGoAfter)
		{
			// As the program's start-up registers it.
			assets_.RegisterAssetType<AssetSet>("AssetSet");
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			const std::weak_ptr<Asset> hub = assets_.Find<AssetSet>(InternString("level_townhub"));
			EXPECT_FALSE(hub.expired()) << "the hub's set while the hub is played";
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_chapel"));
			EXPECT_TRUE(hub.expired()) << "the hub's set kept in the crypt";
			const std::shared_ptr<AssetSet> crypt = assets_.Find<AssetSet>(InternString("level_chapel_crypt"));
			ASSERT_NE(crypt, nullptr) << "the crypt's set while the crypt is played";
			EXPECT_TRUE(crypt->IsLoaded());
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// A death in the cave runs its sequence to the end and revives the
		// player in the restart level, whole again.
		TEST_F(BundleNewGameTest, AFinishedDeathInTheCaveRevivesInTheRestartLevel)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_cave"));
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "ore_cave");
			Step(*ingame, 30);

			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			ASSERT_NE(player->health, nullptr);
			player->health->health = 0.0f;
			ingame->GetGame()->GetSimulators().GetPlayerSimulator().OnPlayerDied({});
			// The sequence ends in the death notice, which the player confirms.
			const int32_t loads = ingame->GetLoadCount();
			bool confirmed = false;
			for (int frame = 0; frame < 60 * 30 && ingame->GetLoadCount() == loads; ++frame)
			{
				Step(*ingame, 1);
				if (GetPopups().empty())
					continue;
				const boost::shared_ptr<AbstractPopup> shown = GetPopups().back();
				auto* notice = dynamic_cast<BasicPopup*>(shown.get());
				ASSERT_NE(notice, nullptr);
				notice->result = 0;
				notice->Close();
				RemovePopup(shown);
				confirmed = true;
			}
			EXPECT_TRUE(confirmed);
			ASSERT_TRUE(StepUntilLoaded(*ingame, 60 * 5) || ingame->GetLoadCount() > loads);
			EXPECT_EQ(ingame->GetPersistent()->header.deaths, 1);
			EXPECT_EQ(ingame->GetPersistent()->level, Constants::Current->restartLevel);
			EXPECT_EQ(Level(*ingame).entryKind, std::int32_t(LevelEntryReason::DeathRevive));
			player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			EXPECT_GT(player->health->health, 0.0f);
			Step(*ingame, 30);
			// The death effect is made; only its picture is missing.
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The cave's crawler, beaten, leaves its remains and its orbs where it
		// stood.
		TEST_F(BundleNewGameTest, TheCavesCrawlerDropsItsRemainsAndOrbs)
		{
			// The experience gained floats up as a line of the language.
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_cave"));
			Step(*ingame, 30);

			LevelState& level = Level(*ingame);
			const auto count = [&level](const char* type) {
				std::size_t found = 0;
				const ComponentListHandle all = level.entitySystem.GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
				{
					const Entity& entity = entry.Get<Entity>();
					found += entity.definition && entity.definition->name == InternString(type) ? 1 : 0;
				}
				return found;
			};
			const ComponentListHandle drops = level.entitySystem.GetAll<DropComponent>();
			ASSERT_EQ(drops->Size(), 1u);
			const EntityId crawler = (*drops->begin()).Get<DropComponent>().owner->id;
			EXPECT_EQ(count("crawler_death"), 0u);

			// Orbs drop only within reach of the player.
			PlayerComponent* player = level.GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			ASSERT_NE(player->physics, nullptr);
			ASSERT_NE(player->physics->physicalObject, nullptr);
			player->physics->physicalObject->SetPosition({540.0f, 360.0f});
			Step(*ingame, 5);
			DamageParameters damage;
			damage.amount = 1000.0f;
			damage.damageType = InternString("pickaxe");
			// The player's own hit, of its faction (it has none): not a creative kill.
			DamageRequest hit(damage, {780.0f, 300.0f}, {1.0f, 0.0f}, mapped_const_string_ref(), level.playerId);
			const Entity* standing = level.entitySystem.GetComponent<Entity>(crawler);
			ASSERT_NE(standing, nullptr);
			const fpVector2 diedAt = standing->position;
			EXPECT_TRUE(ingame->GetGame()->GetSimulators().GetHealthSimulator().Damage(crawler, hit));
			Step(*ingame, 10);
			EXPECT_EQ(count("crawler_death"), 1u);
			EXPECT_EQ(count("orb_health_drop"), 1u);
			// Light orbs come only with a better lamp than the outset's.
			EXPECT_EQ(count("orb_light_drop"), 0u);
			// It ends in a burst of its ichor where it stood, not by vanishing
			// (made, and shown from the next drawn frame on).
			ASSERT_NE(level.particles, nullptr);
			const auto bursts = [&level] {
				std::vector<fpVector2> at;
				for (const auto& slot : level.particles->GetSlots())
					if (slot.effect && slot.definition &&
						slot.definition->name == InternString("crawler_burst"))
						at.push_back(slot.effect->GetPosition());
				return at;
			};
			const std::vector<fpVector2> burst = bursts();
			ASSERT_EQ(burst.size(), 1u);
			EXPECT_NEAR(burst[0].x, diedAt.x, 60.0f);
			EXPECT_NEAR(burst[0].y, diedAt.y, 60.0f);
			// The pictures are missing only because no window draws here.
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The hub's people and its workbench each start their own conversation
		// when the player uses them: one that names none would stand mute.
		TEST_F(BundleNewGameTest, TheHubsSpeakersAndWorkbenchTalkWhenUsed)
		{
			const struct
			{
				const char* entity;
				const char* conversation;
			} speakers[] = {{"elder", "elder_talk"}, {"vendor", "vendor_talk"}, {"workbench", "workbench_talk"}};
			for (const auto& speaker : speakers)
			{
				SCOPED_TRACE(speaker.entity);
				const std::unique_ptr<Ingame> ingame = Start();
				ASSERT_TRUE(ingame->IsLoaded());
				const InteractableComponent* used = nullptr;
				const ComponentListHandle list = Level(*ingame).entitySystem.GetAll<InteractableComponent>();
				for (const ComponentList::Entry& entry : *list)
				{
					const InteractableComponent& interactable = entry.Get<InteractableComponent>();
					if (interactable.owner->definition && interactable.owner->definition->name == InternString(speaker.entity))
						used = &interactable;
				}
				ASSERT_NE(used, nullptr);
				EXPECT_EQ(used->actionParameter, InternString(speaker.conversation));
				ConversationSimulator& conversations = ingame->GetGame()->GetSimulators().GetConversationSimulator();
				EXPECT_FALSE(conversations.IsConversationRunning());
				while (ingame->GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
					Step(*ingame, 1);
				ingame->GetGame()->GetSimulators().GetInteractableSimulator().ActivateById(used->owner->id);
				// The player first walks up to the speaker.
				for (int frame = 0; frame < 60 * 5 && !conversations.IsConversationRunning(); ++frame)
					Step(*ingame, 1);
				EXPECT_TRUE(conversations.IsConversationRunning());
			}
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The arena's script readies the Sentinel on entry and starts its fight
		// when the player steps into the middle of the arena; the fight's first
		// combat phase shoots with a weapon of the Sentinel's own.
		TEST_F(BundleNewGameTest, TheArenaScriptStartsTheSentinelsFight)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			OpenTheArena(*ingame);
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_arena"));
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "sentinel_arena");
			Step(*ingame, 30);

			const ComponentListHandle bosses = Level(*ingame).entitySystem.GetAll<BossSentinelComponent>();
			ASSERT_EQ(bosses->Size(), 1u);
			BossSentinelComponent* boss = &(*bosses->begin()).Get<BossSentinelComponent>();
			ASSERT_NE(boss->attack, nullptr);
			// Readied: past the opening shot, waiting for the start.
			EXPECT_EQ(boss->script.phaseIndex, 1);

			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			ASSERT_NE(player->physics, nullptr);
			ASSERT_NE(player->physics->physicalObject, nullptr);
			player->physics->physicalObject->SetPosition({1080.0f, 960.0f});
			Step(*ingame, 60);
			ASSERT_GE(boss->script.phaseIndex, 2);
			const BossScriptPhase& phase = boss->script.phases[std::size_t(boss->script.phaseIndex)];
			EXPECT_TRUE(phase.shielded);
			EXPECT_NE(boss->attack->FindWeapon(phase.attackWeapon), nullptr) << phase.attackWeapon.c_str();
			// The shield effect is made; only its picture is missing.
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The main quest runs from the new game and completes through the
		// world as a player plays it: the elder's welcome, the money, a better
		// pickaxe, the challenge cave's goal and the Sentinel's defeat, each
		// objective counted at its own step and none before it.
		TEST_F(BundleNewGameTest, TheMainQuestCompletesThroughTheWorldInOrder)
		{
			const mapped_const_string_ref quest = InternString("quest_main");
			const QuestDefinition* definition = DefinitionTable<QuestDefinition>::Instance().Find(quest);
			ASSERT_NE(definition, nullptr);
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			const auto status = [&] { return ingame->GetPersistent()->questState.GetQuestStatus(quest); };
			const auto completed = [&] {
				std::vector<std::string> names;
				for (const QuestDefinition::Objective& objective : definition->objectives)
					if (ingame->GetPersistent()->questState.IsObjectiveComplete(quest, objective.name))
						names.push_back(objective.name.c_str());
				return names;
			};
			EXPECT_EQ(status(), QuestCompletionStatus::InProgress);
			EXPECT_THAT(completed(), IsEmpty());
			// Each level load makes the game and its simulators anew.
			SimulatorCollection* simulators = &ingame->GetGame()->GetSimulators();

			// The elder's welcome, each line continued; the talk ends only once
			// the town's script has answered its trigger.
			Entity* elder = OfKind(*ingame, "elder");
			ASSERT_NE(elder, nullptr);
			while (ingame->GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
				Step(*ingame, 1);
			simulators->GetInteractableSimulator().ActivateById(elder->id);
			ConversationSimulator& conversations = simulators->GetConversationSimulator();
			for (int frame = 0; frame < 60 * 5 && !conversations.IsConversationRunning(); ++frame)
				Step(*ingame, 1);
			ASSERT_TRUE(conversations.IsConversationRunning());
			TalkUI& talk = ingame->GetGame()->GetWorld().hud.talkUI;
			int lines = 0;
			for (int frame = 0; frame < 60 * 20 && conversations.IsConversationRunning(); ++frame)
			{
				Step(*ingame, 1);
				if (talk.lineActive)
				{
					++lines;
					talk.Choose(-1);
				}
			}
			EXPECT_FALSE(conversations.IsConversationRunning());
			EXPECT_EQ(lines, 2);
			EXPECT_THAT(completed(), ::testing::ElementsAre("talk_to_elder"));

			PlayerSimulator& player = simulators->GetPlayerSimulator();
			player.AddMoney(200, 0);
			Step(*ingame, 2);
			EXPECT_THAT(completed(), ::testing::ElementsAre("talk_to_elder", "earn_money"));
			player.GiveUpgrade(InternString("pickaxe"), 2, true);
			Step(*ingame, 2);
			EXPECT_THAT(completed(), ::testing::ElementsAre("talk_to_elder", "earn_money", "better_pickaxe"));

			// Down through the cave into the challenge cave; its entrance
			// counts nothing, its goal does.
			for (const char* door : {"to_cave", "to_trial"})
				ASSERT_TRUE(TakeDoorNamed(*ingame, door));
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "trial_cave");
			Step(*ingame, 30);
			EXPECT_EQ(completed().size(), 3u);
			Entity* goal = OfKind(*ingame, "trial_goal");
			ASSERT_NE(goal, nullptr);
			PlayerComponent* body = Level(*ingame).GetPlayerComponent();
			ASSERT_TRUE(body && body->physics && body->physics->physicalObject);
			body->physics->physicalObject->SetPosition(goal->position);
			Step(*ingame, 10);
			EXPECT_THAT(completed(),
				::testing::ElementsAre("talk_to_elder", "earn_money", "better_pickaxe", "clear_trial_cave"));

			// Home by the way out in the pit past the goal, on to the arena,
			// and the fight started.
			for (const char* door : {"trial_exit", "to_arena"})
				ASSERT_TRUE(TakeDoorNamed(*ingame, door));
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "sentinel_arena");
			Step(*ingame, 30);
			const ComponentListHandle bosses = Level(*ingame).entitySystem.GetAll<BossSentinelComponent>();
			ASSERT_EQ(bosses->Size(), 1u);
			const BossSentinelComponent* boss = &(*bosses->begin()).Get<BossSentinelComponent>();
			const EntityId sentinel = boss->owner->id;
			body = Level(*ingame).GetPlayerComponent();
			ASSERT_TRUE(body && body->physics && body->physics->physicalObject);
			body->physics->physicalObject->SetPosition({1080.0f, 960.0f});
			Step(*ingame, 60);
			ASSERT_GE(boss->script.phaseIndex, 2);

			// Each combat phase ends at its share of the damage, and the last
			// one's removes the Sentinel.
			simulators = &ingame->GetGame()->GetSimulators();
			HealthSimulator& health = simulators->GetHealthSimulator();
			const auto alive = [&] { return Level(*ingame).entitySystem.GetComponent<Entity>(sentinel) != nullptr; };
			const HealthComponent& sentinelHealth =
				*Level(*ingame).entitySystem.GetComponent<HealthComponent>(sentinel);
			const auto swing = [&] {
				DamageParameters damage;
				damage.amount = 6.0f;
				damage.damageType = InternString("pickaxe");
				const Entity& target = *Level(*ingame).entitySystem.GetComponent<Entity>(sentinel);
				const DamageRequest request(damage, target.position, {1.0f, 0.0f}, mapped_const_string_ref(),
					Level(*ingame).playerId);
				health.Damage(sentinel, request);
			};
			const auto stepStood = [&] {
				Step(*ingame, 1);
				// The fight is not what is tested: the player stands it.
				if (PlayerComponent* standing = Level(*ingame).GetPlayerComponent(); standing && standing->health)
					standing->health->health = standing->health->definition->health;
			};
			// Its shield takes every swing until a window opens.
			ASSERT_TRUE(boss->fight.shieldOn);
			const float unhurt = sentinelHealth.health;
			swing();
			EXPECT_EQ(sentinelHealth.health, unhurt) << "a swing got through the shield";
			for (int hit = 0; hit < 8 && alive(); ++hit)
			{
				EXPECT_EQ(status(), QuestCompletionStatus::InProgress);
				for (int frame = 0; frame < 60 * 20 && (boss->fight.shieldOn || boss->script.stepIndex != -1); ++frame)
					stepStood();
				ASSERT_FALSE(boss->fight.shieldOn) << "no window in phase " << boss->script.phaseIndex;
				const int32_t phase = boss->script.phaseIndex;
				swing();
				for (int frame = 0; frame < 60 * 15 && alive() && boss->script.phaseIndex == phase; ++frame)
					stepStood();
			}
			ASSERT_FALSE(alive());
			Step(*ingame, 5);
			EXPECT_EQ(status(), QuestCompletionStatus::Completed);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The tools bought at the workbench swing the bundle's weapons, and
		// their sub-upgrades change them by their values: a tier naming no
		// weapon would leave a tool of defaults without a word.
		TEST_F(BundleNewGameTest, BoughtToolsSwingTheirWeaponsAsTheirUpgradesChangeThem)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			PlayerUpgrades& upgrades = ingame->GetPersistent()->upgrades;
			for (const char* upgrade : {"jackhammer", "hook", "hook.long_hook", "pickaxe.speed_01", "jackhammer.push"})
				upgrades.tiers[InternString(upgrade)] = 1;
			ingame->GetGame()->GetSimulators().GetPlayerSimulator().RefreshUpgrades();

			const PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			ASSERT_NE(player->attack, nullptr);
			const auto& weapons = DefinitionTable<WeaponDefinition>::Instance();
			const struct
			{
				const char* tool;
				const char* weapon;
			} tools[] = {{"pickaxe", "pickaxe_1"}, {"jackhammer", "jackhammer_1"}, {"hook", "hook_long"}};
			for (const auto& t : tools)
			{
				SCOPED_TRACE(t.tool);
				const WeaponDefinition* installed = player->attack->FindWeapon(InternString(t.tool));
				const WeaponDefinition* source = weapons.Find(InternString(t.weapon));
				ASSERT_NE(installed, nullptr);
				ASSERT_NE(source, nullptr);
				EXPECT_EQ(installed->type, source->type);
				EXPECT_FALSE(installed->type.empty());
			}
			const WeaponDefinition& pickaxe = *player->attack->FindWeapon(InternString("pickaxe"));
			ASSERT_FALSE(pickaxe.cooldown.empty());
			EXPECT_FLOAT_EQ(pickaxe.cooldown.front(), weapons.Find(InternString("pickaxe_1"))->cooldown.front() * 0.8f);
			const WeaponDefinition& jackhammer = *player->attack->FindWeapon(InternString("jackhammer"));
			EXPECT_FLOAT_EQ(jackhammer.tileBreakImpulse.x, 300.0f);
			EXPECT_FLOAT_EQ(jackhammer.tileBreakImpulse.y, -200.0f);
			EXPECT_THAT(log_.Problems(), IsEmpty());
		}

		// The level's music plays on entry over the program's two music
		// players, the cave's after the door; its dripping emitter is silent
		// at the entrance and sounds when the player stands by it.
		TEST_F(BundleNewGameTest, LevelsPlayTheirMusicAndTheCaveDripsNearItsEmitter)
		{
			auto first = std::make_shared<test::RecordingMusicPlayer>();
			auto second = std::make_shared<test::RecordingMusicPlayer>();
			auto sounds = std::make_shared<test::RecordingSoundPlayer>();
			sounds->playsUntilStopped = true;
			components_.musicPlayer = first;
			components_.secondMusicPlayer = second;
			components_.soundPlayer = sounds;
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			Step(*ingame, 10);
			const auto loaded = [&](const std::string& music) {
				return first->loaded == music || second->loaded == music;
			};
			EXPECT_TRUE(loaded("music_townhub")) << first->loaded << " / " << second->loaded;

			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_cave"));
			Step(*ingame, 60 * 3);
			EXPECT_TRUE(loaded("music_cave")) << first->loaded << " / " << second->loaded;
			const auto drips = [&] {
				std::vector<float> volumes;
				for (const auto& call : sounds->calls)
					if (call.cue == "cave_drip")
						volumes.push_back(call.volume);
				return volumes;
			};
			EXPECT_TRUE(drips().empty());

			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			ASSERT_NE(player->physics, nullptr);
			ASSERT_NE(player->physics->physicalObject, nullptr);
			player->physics->physicalObject->SetPosition({1440.0f, 2220.0f});
			Step(*ingame, 60 * 2);
			ASSERT_EQ(drips().size(), 1u);
			EXPECT_GT(drips()[0], 0.0f);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The elder's first line in the running hub, with the game's own talk
		// layout and speaking style: a bubble over his head with its tail at
		// him, his name on the tag, and the continue prompt once the line is
		// out and the wait after it has passed.
		TEST_F(BundleNewGameTest, TheEldersLineShowsOverHimWithHisNameAndThenTheContinuePrompt)
		{
			RegisterTalkWidgets();
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			Entity* elder = nullptr;
			const ComponentListHandle list = Level(*ingame).entitySystem.GetAll<InteractableComponent>();
			for (const ComponentList::Entry& entry : *list)
			{
				Entity* owner = entry.Get<InteractableComponent>().owner;
				if (owner->definition && owner->definition->name == InternString("elder"))
					elder = owner;
			}
			ASSERT_NE(elder, nullptr);
			const auto box = std::dynamic_pointer_cast<TalkBox>(ingame->GetGame()->GetWorld().hud.talkUI.box);
			ASSERT_NE(box, nullptr);
			ASSERT_TRUE(box->dialogLabel && box->nameLabel && box->indicatorBar && box->readMorePanel);

			Interact(*ingame, *elder);
			// The player walks up to him, and the conversation frames the two.
			for (int frame = 0; frame < 60 * 20 && !box->IsLineActive(); ++frame)
				Step(*ingame, 1);
			ASSERT_TRUE(box->IsLineActive());
			EXPECT_EQ(box->GetCurrentSpeaker(), elder->id);

			// Placed at the last update, under the camera of that update.
			const LevelState& level = Level(*ingame);
			const TalkFrame& bubble = *box->GetMainFrame();
			const SpeakerComponent& speaker = *elder->GetComponentIfPresent<SpeakerComponent>();
			const fpRect& body = elder->bounds;
			const fpVector2 head = level.camera.WorldToOutput(elder->position +
				fpVector2{body.x + body.width * 0.5f, body.y} - speaker.definition->speechBubbleOffset);
			EXPECT_TRUE(bubble.hasTail);
			EXPECT_NEAR(bubble.tailTarget.x, head.x, 8.0f);
			EXPECT_NEAR(bubble.tailTarget.y, head.y, 8.0f);
			EXPECT_FALSE(box->IsBelowSpeaker());
			EXPECT_LT(bubble.contentRect.y + bubble.contentRect.height, bubble.tailTarget.y);
			EXPECT_FALSE(box->nameLabel->hidden);
			EXPECT_EQ(box->nameLabel->GetDisplayText(), "- Elder -");
			EXPECT_FALSE(box->dialogLabel->GetText().empty());
			EXPECT_TRUE(box->indicatorBar->entries.empty());

			int frames = 0;
			for (; frames < 60 * 5 && box->indicatorBar->entries.empty(); ++frames)
				Step(*ingame, 1);
			ASSERT_EQ(box->indicatorBar->entries.size(), 1u);
			EXPECT_EQ(box->indicatorBar->entries[0].action, "menu_accept");
			EXPECT_EQ(box->indicatorBar->entries[0].textKey, "talk_continue_prompt");
			EXPECT_GE(float(frames) * Frame, Constants::Current->talkUIDefaultFinishTalkTime);
			// The status display's widgets are the game hooks' to register;
			// without them it reports each part it lacks.
			std::vector<std::string> problems = ProblemsButPictures();
			std::erase_if(problems, [](const std::string& line) { return line.find("has no part") != std::string::npos; });
			EXPECT_THAT(problems, IsEmpty());
		}

		// Through the elder's and the vendor's talks the camera keeps the
		// speaker and the player inside the view's live zone, so the words
		// stand over them.
		TEST_F(BundleNewGameTest, TheCameraStaysOnTheEldersAndTheVendorsTalks)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			const auto box = std::dynamic_pointer_cast<TalkBox>(ingame->GetGame()->GetWorld().hud.talkUI.box);
			ASSERT_NE(box, nullptr);
			const auto inView = [&](const Entity& entity) {
				const CameraView& camera = Level(*ingame).camera;
				const fpRect& out = camera.outputRect;
				const fpRect& inset = Constants::Current->conversationLiveCameraZone;
				const fpRect view = camera.OutputRectToWorld({out.x + inset.x, out.y + inset.y,
					out.width - inset.x - inset.width, out.height - inset.y - inset.height});
				const float x = entity.position.x + entity.bounds.x;
				const float y = entity.position.y + entity.bounds.y;
				return x >= view.x && y >= view.y && x + entity.bounds.width <= view.x + view.width &&
					y + entity.bounds.height <= view.y + view.height;
			};
			for (const char* kind : {"elder", "vendor"})
			{
				SCOPED_TRACE(kind);
				Entity* speaker = OfKind(*ingame, kind);
				ASSERT_NE(speaker, nullptr);
				Interact(*ingame, *speaker);
				for (int frame = 0; frame < 60 * 20 && !box->IsLineActive(); ++frame)
					Step(*ingame, 1);
				ASSERT_TRUE(box->IsLineActive());
				const Entity& player = *Level(*ingame).GetPlayerComponent()->owner;
				int outOfView = 0;
				for (int frame = 0; frame < 60 * 4; ++frame)
				{
					Step(*ingame, 1);
					outOfView += inView(*speaker) && inView(player) ? 0 : 1;
				}
				EXPECT_EQ(outOfView, 0);
				// Heard out, as the player continues it.
				ConversationSimulator& talks = ingame->GetGame()->GetSimulators().GetConversationSimulator();
				for (int frame = 0; frame < 60 * 30 && talks.IsConversationRunning(); ++frame)
				{
					if (frame % 30 == 0)
						box->Advance();
					Step(*ingame, 1);
				}
			}
		}

		// The cancel key leaves a talk: on a line its first press shows the
		// skip prompt and the second skips the rest; on the vendor's answers
		// it answers "leave", whose goodbye line it skips in turn.
		TEST_F(BundleNewGameTest, TheCancelKeyLeavesATalk)
		{
			const struct
			{
				const char* kind;
				int presses;
			} talks[] = {{"elder", 2}, {"vendor", 3}};
			RegisterTalkWidgets();
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			const auto box = std::dynamic_pointer_cast<TalkBox>(ingame->GetGame()->GetWorld().hud.talkUI.box);
			ASSERT_NE(box, nullptr);
			ConversationSimulator& running = ingame->GetGame()->GetSimulators().GetConversationSimulator();
			for (const auto& talk : talks)
			{
				SCOPED_TRACE(talk.kind);
				Entity* speaker = OfKind(*ingame, talk.kind);
				ASSERT_NE(speaker, nullptr);
				Interact(*ingame, *speaker);
				for (int frame = 0; frame < 60 * 20 && !box->IsLineActive(); ++frame)
					Step(*ingame, 1);
				ASSERT_TRUE(box->IsLineActive());
				Step(*ingame, 60);
				int presses = 0;
				for (; presses < 5 && running.IsConversationRunning(); ++presses)
				{
					// The key's actions, as the controls bind the Escape key.
					UserInput input;
					for (const char* action : {"menu_cancel", "menu_pause", "cancel_or_pause", "skip"})
						InputHandler::FindOrAddAction(input, action).flags = ActionDown | ActionPressed | ActionDigital;
					ingame->HandleInput(input);
					Step(*ingame, 30);
				}
				EXPECT_FALSE(running.IsConversationRunning());
				EXPECT_EQ(presses, talk.presses);
				EXPECT_FALSE(ingame->GetGame()->GetWorld().menus.IsOpen());
			}
		}

		// The maps show what a new player has walked through: in the hub and
		// in the cave, the tiles around the player's way are revealed, not
		// only the tile the player stands on.
		TEST_F(BundleNewGameTest, TheMapsRevealTheTilesAroundThePlayersWay)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			const auto revealed = [&] {
				const ByteGrid& tiles = Level(*ingame).tileFlags;
				int count = 0;
				for (int32_t y = 0; y < tiles.GetHeight(); ++y)
					for (int32_t x = 0; x < tiles.GetWidth(); ++x)
						count += (tiles.Get(x, y, 0) & TileFlags::MapRevealed) != 0 ? 1 : 0;
				return count;
			};
			for (const char* door : {"", "to_cave"})
			{
				SCOPED_TRACE(*door ? door : "hub");
				if (*door)
				{
					ASSERT_TRUE(TakeDoorNamed(*ingame, door));
				}
				Step(*ingame, 30);
				// At least the tiles of a disc three tiles across.
				EXPECT_GE(revealed(), 9);
			}
		}

		// A new player owns what brings the buddy: when the buddy offers a
		// talk (the lamp gone out), the "talk_to_buddy" button starts it and
		// the buddy speaks.
		TEST_F(BundleNewGameTest, TheBuddysOfferedTalkStartsWithItsButton)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_FALSE(Constants::Current->needLightBuddyConversation.empty());
			ConversationSimulator& talks = ingame->GetGame()->GetSimulators().GetConversationSimulator();
			const auto box = std::dynamic_pointer_cast<TalkBox>(ingame->GetGame()->GetWorld().hud.talkUI.box);
			ASSERT_NE(box, nullptr);
			Step(*ingame, 60);
			// Offered every update while the reason lasts, as its offerers do,
			// past the buddy's hesitation.
			for (int frame = 0; frame < 60 * 2; ++frame)
			{
				talks.OfferBuddyConversation(Constants::Current->needLightBuddyConversation, 0, false);
				Step(*ingame, 1);
			}
			EXPECT_EQ(talks.offeredConversation, Constants::Current->needLightBuddyConversation);
			ASSERT_TRUE(talks.offerAvailable);

			UserInput input;
			InputHandler::FindOrAddAction(input, "talk_to_buddy").flags = ActionDown | ActionPressed | ActionDigital;
			ingame->GetGame()->HandleInput(input);
			for (int frame = 0; frame < 60 * 5 && !box->IsLineActive(); ++frame)
				Step(*ingame, 1);
			ASSERT_TRUE(box->IsLineActive());
			EXPECT_EQ(box->GetCurrentSpeaker(), Level(*ingame).buddyId);
		}

		// The HUD's two counters at the top right say what they count, in
		// each language: a bare number tells a new player nothing. The money
		// counter follows the purse.
		TEST_F(BundleNewGameTest, TheHudsCountersSayWhatTheyCountInEveryLanguage)
		{
			const auto wordy = [](const std::string& text, const std::string& number) {
				std::string rest = text;
				const std::size_t at = rest.find(number);
				if (at == std::string::npos)
					return false;
				rest.erase(at, number.size());
				return std::any_of(rest.begin(), rest.end(),
					[](char c) { return static_cast<unsigned char>(c) >= 0x80 || std::isalpha(static_cast<unsigned char>(c)); });
			};
			for (const char* language : {"en", "ja"})
			{
				SCOPED_TRACE(language);
				LocalizationHandler lines;
				lines.folder = "Language";
				PumpedWorkQueue results;
				ASSERT_TRUE(lines.LoadLanguage(language, {}, results));
				results.Pump();
				const std::unique_ptr<Ingame> ingame = Start();
				ASSERT_TRUE(ingame->IsLoaded());
				const StatusUI& status = ingame->GetGame()->GetWorld().hud.GetStatusUI();
				ingame->GetPersistent()->money = 345;
				Step(*ingame, 2);
				EXPECT_TRUE(wordy(status.moneyLabel.text, "345")) << status.moneyLabel.text;
				EXPECT_TRUE(wordy(status.cogsLabel.text, std::to_string(ingame->GetPersistent()->cogs)))
					<< status.cogsLabel.text;
			}
		}

		// The inventory row's slots show their count whole, up to the largest
		// stack of the bundle, in the font the sheet names: a count cut off
		// says nothing of what is carried (a full copper stack, "10", once
		// overflowed its box).
		TEST_F(BundleNewGameTest, TheInventoryRowShowsTheLargestStackCountWhole)
		{
			std::ifstream file(std::string(VEK_BUILT_BUNDLE_DIR) + "/Fonts/ingame_small.fnt", std::ios::binary);
			const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
			ASSERT_FALSE(bytes.empty());
			Font font;
			ApplyFontFileData(ReadFontFileData(bytes.data(), bytes.size(), "Fonts/ingame_small.fnt"),
				"Fonts/ingame_small.fnt", font);
			const std::shared_ptr<SpriteSet> sheet = SpriteSet::Load("UI/ui", nullptr);
			ASSERT_NE(sheet, nullptr);
			const SpriteDefinition* slot = sheet->FindDefinition("inventory_slot");
			ASSERT_NE(slot, nullptr);
			const SpriteInstance* count = nullptr;
			for (std::uint32_t i = 0; i < slot->instanceCount; ++i)
				if (std::string_view(slot->instances[i].name).starts_with("label_count__font$ingame_small"))
					count = &slot->instances[i];
			ASSERT_NE(count, nullptr);
			ASSERT_NE(count->definition, nullptr);
			ASSERT_FALSE(count->definition->shapes.empty());
			const std::vector<float>& corners = count->definition->shapes.front()->points;
			ASSERT_EQ(corners.size(), 8u);
			const fpRect box{0.0f, 0.0f, corners[2] * count->scale.x, corners[5] * count->scale.y};
			// Nor may the box reach out of the slot's own.
			const std::vector<float>& bounds = slot->shapes.front()->points;
			EXPECT_LE(count->position.x + box.width, bounds[2]);
			EXPECT_LE(count->position.y + box.height, bounds[5]);

			int32_t largest = 0;
			for (const ResourceDefinition& resource : DefinitionTable<ResourceDefinition>::Instance())
				largest = std::max(largest, resource.maxCountPerStack);
			ASSERT_GE(largest, 10);
			std::string digits(std::to_string(largest).size(), '8');
			FontLayoutPtr layout;
			std::string error;
			FontLayout::LayoutToFit(box, layout, 1.0f, 1.0f, 0, nullptr, font, digits, 4, 0, &error);
			EXPECT_EQ(error, "") << digits << " in " << box.width << " by " << box.height;
		}

		// The vendor's two trades run through the town's script and let the
		// talk go on: the sale pays for what the player carries, lamp oil costs
		// its price list's next price, and without the money the vendor says so.
		// Each trade answers beside the money counter with what it paid or cost.
		TEST_F(BundleNewGameTest, TheVendorBuysTheCarriedOreAndSellsLampOil)
		{
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			SimulatorCollection& simulators = ingame->GetGame()->GetSimulators();
			ConversationSimulator& conversations = simulators.GetConversationSimulator();
			TalkUI& talk = ingame->GetGame()->GetWorld().hud.talkUI;
			Persistent& profile = *ingame->GetPersistent();
			Entity* vendor = OfKind(*ingame, "vendor");
			ASSERT_NE(vendor, nullptr);
			while (profile.timeInLevel <= Constants::Current->doorCooldown)
				Step(*ingame, 1);
			// Talks to the vendor to the end, giving the answers in turn; the
			// lines shown, or -1 when the talk never ended.
			const auto trade = [&](std::vector<int32_t> answers) {
				// A talk or a sale just ended leaves the vendor busy for a
				// moment: the use is tried again, as a player would.
				for (int frame = 0; frame < 60 * 10 && !conversations.IsConversationRunning(); ++frame)
				{
					if (frame % 30 == 0)
						simulators.GetInteractableSimulator().ActivateById(vendor->id);
					Step(*ingame, 1);
				}
				int lines = 0;
				for (int frame = 0; frame < 60 * 20 && conversations.IsConversationRunning(); ++frame)
				{
					Step(*ingame, 1);
					if (!talk.lineActive)
						continue;
					++lines;
					int32_t answer = -1;
					if (!talk.pendingLine.choices.empty() && !answers.empty())
					{
						answer = answers.front();
						answers.erase(answers.begin());
					}
					talk.Choose(answer);
				}
				return conversations.IsConversationRunning() ? -1 : lines;
			};

			// The frames, in the four seconds after a trade, in which the money
			// counter's presentation reads the change and can be seen.
			const StatusUI& status = ingame->GetGame()->GetWorld().hud.GetStatusUI();
			const auto framesShowing = [&](const std::string& change) {
				int frames = 0;
				for (int frame = 0; frame < 60 * 4; ++frame)
				{
					Step(*ingame, 1);
					frames += status.moneyPresentationLabel.text.find(change) != std::string::npos &&
							status.moneyPresentationLabel.opacity >= 0.5f
						? 1
						: 0;
				}
				return frames;
			};

			ASSERT_TRUE(profile.resourceInventory.Add(InternString("iron"), 2));
			PlayerSimulator& player = simulators.GetPlayerSimulator();
			const int32_t value = player.GetResourceValue();
			ASSERT_GT(value, 0);
			const int32_t before = profile.money;
			EXPECT_EQ(trade({0}), 1) << "the greeting, then the sale ends the talk";
			EXPECT_GE(profile.money - before, value);
			EXPECT_EQ(player.GetResourceValue(), 0);
			// The sale answers beside the counter for a second at least.
			EXPECT_GE(framesShowing("+" + std::to_string(profile.money - before)), 60);

			profile.money = 60;
			profile.lamp = 0.0f;
			EXPECT_EQ(trade({1, 0}), 2);
			EXPECT_EQ(profile.money, 30) << "the first lamp oil costs 30";
			EXPECT_GE(framesShowing("-30"), 60) << "the purchase's answer";
			EXPECT_GT(profile.lamp, 0.0f);
			EXPECT_EQ(profile.GetPriceListPurchases(InternString("lamp_oil")), 1);

			// The second costs 60.
			EXPECT_EQ(trade({1, 0}), 3) << "greeting, offer, and the vendor's refusal";
			EXPECT_EQ(profile.money, 30);
			EXPECT_EQ(profile.GetPriceListPurchases(InternString("lamp_oil")), 1);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The workbench stops a player who walks up to it and uses it at
		// once: the talk takes the controls, so a walk carried on into it
		// would slide the player off through the whole talk. Its upgrades
		// answer opens the upgrades' screen and ends the talk.
		TEST_F(BundleNewGameTest, TheWorkbenchHoldsAPlayerWhoWalkedUpAndOpensItsUpgrades)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			SimulatorCollection& simulators = ingame->GetGame()->GetSimulators();
			ConversationSimulator& conversations = simulators.GetConversationSimulator();
			GameWorld& world = ingame->GetGame()->GetWorld();
			TalkUI& talk = world.hud.talkUI;
			Entity* bench = OfKind(*ingame, "workbench");
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(bench, nullptr);
			ASSERT_TRUE(player != nullptr && player->movement != nullptr && player->owner != nullptr);
			while (ingame->GetPersistent()->timeInLevel <= Constants::Current->doorCooldown)
				Step(*ingame, 1);
			// Walks up at full speed, then uses the bench mid-stride.
			for (int frame = 0; frame < 60 * 5 && player->owner->position.x < bench->position.x - 40.0f; ++frame)
			{
				player->movement->moveInput = {1, 0};
				Step(*ingame, 1);
			}
			ASSERT_GE(player->owner->position.x, bench->position.x - 40.0f);
			simulators.GetInteractableSimulator().ActivateById(bench->id);
			for (int frame = 0; frame < 60 * 10 && !(talk.lineActive && !talk.pendingLine.choices.empty()); ++frame)
				Step(*ingame, 1);
			ASSERT_TRUE(conversations.IsConversationRunning());
			ASSERT_FALSE(talk.pendingLine.choices.empty()) << "the bench's question";
			const float x = player->owner->position.x;
			Step(*ingame, 120);
			EXPECT_NEAR(player->owner->position.x, x, 1.0f) << "the player slid on during the talk";
			EXPECT_LT(std::fabs(player->owner->position.x - bench->position.x), 120.0f);

			talk.Choose(0);
			for (int frame = 0; frame < 60 * 5 && !world.menus.IsOpen(); ++frame)
				Step(*ingame, 1);
			EXPECT_TRUE(world.menus.IsOpen()) << "the upgrades' screen";
			for (int frame = 0; frame < 60 * 5 && conversations.IsConversationRunning(); ++frame)
				Step(*ingame, 1);
			EXPECT_FALSE(conversations.IsConversationRunning()) << "the talk waits for an answer that never comes";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// A label draws its text only with a font; every label of the HUD's
		// sheets names one (or text settings that do), so that the money, the
		// cogs, the experience and the counts show at all. A circular bar
		// shows its value only through the picture inside its "fill" child:
		// without one, the lamp's meter was a ring that never emptied.
		TEST_F(BundleNewGameTest, EveryLabelOfTheHudSheetsNamesAFontAndEveryRingBarHasItsFill)
		{
			for (const char* folder : {"UI/ui", "UI/sell", "UI/ui_talk", "UI/ui_minimap"})
			{
				SCOPED_TRACE(folder);
				const std::shared_ptr<SpriteSet> sheet = SpriteSet::Load(folder, nullptr);
				ASSERT_NE(sheet, nullptr);
				for (const SpriteInstance& part : sheet->GetInstances())
				{
					const std::string_view name = part.name;
					if (name.starts_with("circularbar_"))
					{
						// The fill's picture is that of the fill's first part.
						const SpriteDefinition* bar = part.definition;
						bool filled = false;
						for (std::uint32_t i = 0; bar != nullptr && i < bar->instanceCount; ++i)
						{
							const SpriteInstance& fill = bar->instances[i];
							const SpriteDefinition* inside = fill.definition;
							filled = filled ||
								(fill.name == "fill" && inside != nullptr && inside->instanceCount > 0 &&
									inside->instances[0].definition != nullptr &&
									!inside->instances[0].definition->imageName.empty());
						}
						EXPECT_TRUE(filled) << part.name;
					}
					if (!name.starts_with("label_") && !name.starts_with("complexlabel_"))
						continue;
					EXPECT_TRUE(name.find("__font$") != std::string_view::npos ||
						name.find("__settings$") != std::string_view::npos)
						<< part.name;
				}
			}
		}

		// The workbench's answers, once they may be taken, select the first;
		// the answer's picture marks the selected one alone: its marker exists only on the frames
		// of the "selected" look, and the button has that look.
		TEST_F(BundleNewGameTest, TheSelectedAnswerOfATalkIsMarked)
		{
			const std::shared_ptr<SpriteSet> sheet = SpriteSet::Load("UI/ui_talk", nullptr);
			ASSERT_NE(sheet, nullptr);
			const SpriteDefinition* answer = sheet->FindDefinition("button_choice");
			ASSERT_NE(answer, nullptr);
			const auto selectedFrames = answer->labelRanges.find(InternString("selected"));
			ASSERT_NE(selectedFrames, answer->labelRanges.end()) << "no selected look";
			int marks = 0;
			for (std::uint32_t i = 0; i < answer->instanceCount; ++i)
			{
				const SpriteInstance& part = answer->instances[i];
				if (part.definition == nullptr || part.definition->imageName.empty())
					continue;
				++marks;
				EXPECT_EQ(part.firstFrame, std::uint32_t(selectedFrames->second.start)) << part.name;
				EXPECT_LE(part.lastFrame, std::uint32_t(selectedFrames->second.end)) << part.name;
			}
			EXPECT_EQ(marks, 1);
			// A short answer's text stands beside the marker, not centred
			// far from it in the width a long answer needs.
			const SpriteInstance* marker = nullptr;
			const SpriteInstance* text = nullptr;
			for (std::uint32_t i = 0; i < answer->instanceCount; ++i)
			{
				const SpriteInstance& part = answer->instances[i];
				if (part.definition != nullptr && !part.definition->imageName.empty())
					marker = &part;
				else if (part.name.rfind("label_text", 0) == 0)
					text = &part;
			}
			ASSERT_TRUE(marker != nullptr && text != nullptr && text->definition != nullptr);
			const std::vector<float>& frame = text->definition->shapes.at(0)->points;
			ASSERT_GE(frame.size(), 8u);
			const std::size_t align = text->name.find("textalign$");
			const int32_t alignment = align == std::string::npos
				? 0
				: ParseAlignment(text->name.substr(align + 10, text->name.find("__", align) - align - 10));
			const fpVector2 shortAnswer{40.0f, 24.0f};
			const float textLeft = text->position.x +
				ApplyAlignment({frame[0], frame[1], frame[4] - frame[0], frame[5] - frame[1]}, shortAnswer, alignment).x;
			EXPECT_LE(textLeft - (marker->position.x + 16.0f), 16.0f) << text->name;

			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			const auto box = std::dynamic_pointer_cast<TalkBox>(ingame->GetGame()->GetWorld().hud.talkUI.box);
			ASSERT_NE(box, nullptr);
			Entity* bench = OfKind(*ingame, "workbench");
			ASSERT_NE(bench, nullptr);
			Interact(*ingame, *bench);
			const auto answering = [&] {
				const auto& buttons = box->GetChoiceButtons();
				return buttons.size() >= 2 && !buttons[0]->frozen;
			};
			// Each line read out at once, as a player pressing on does.
			for (int frame = 0; frame < 60 * 20 && !answering(); ++frame)
			{
				if (box->IsLineActive())
					box->Advance();
				Step(*ingame, 1);
			}
			ASSERT_TRUE(answering());
			const auto selected = [&] {
				std::vector<bool> shown;
				for (const std::shared_ptr<Button>& button : box->GetChoiceButtons())
					shown.push_back(button->selected);
				return shown;
			};
			std::vector<bool> expected(box->GetChoiceButtons().size(), false);
			expected[0] = true;
			EXPECT_EQ(selected(), expected);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The hub's door into the challenge cave leads into the pit of its
		// way home, which a held jump does not get out of: it is no way
		// round the cave to its goal.
		TEST_F(BundleNewGameTest, TheTrialsWayHomeIsNoWayUpToItsGoal)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			ASSERT_TRUE(TakeDoorNamed(*ingame, "from_trial"));
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "trial_cave");
			const Entity* goal = OfKind(*ingame, "trial_goal");
			ASSERT_NE(goal, nullptr);
			float highest = 1e9f;
			for (int jump = 0; jump < 6; ++jump)
				for (int frame = 0; frame < 60; ++frame)
				{
					PlayerComponent* player = Level(*ingame).GetPlayerComponent();
					ASSERT_TRUE(player != nullptr && player->movement != nullptr);
					player->movement->jumpInput = frame < 40;
					player->movement->moveInput = {jump % 2 == 0 ? 1 : -1, 0};
					Step(*ingame, 1);
					highest = std::min(highest, player->owner->position.y);
				}
			// The feet never rose to the goal's floor.
			EXPECT_GT(highest, goal->position.y + 60.0f);
			const QuestState& quests = ingame->GetPersistent()->questState;
			EXPECT_FALSE(quests.IsObjectiveComplete(InternString("quest_main"), InternString("clear_trial_cave")));
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// Let go of the walk, the player stops within a few steps: without
		// friction it would slide on at walking speed until it met a wall.
		TEST_F(BundleNewGameTest, ThePlayerStopsSoonAfterTheWalkIsLetGo)
		{
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_TRUE(player != nullptr && player->movement != nullptr && player->physics != nullptr);
			Step(*ingame, 30);
			for (int frame = 0; frame < 40; ++frame)
			{
				player->movement->moveInput = {1, 0};
				Step(*ingame, 1);
			}
			ASSERT_GT(player->physics->motion.velocity.x, 300.0f) << "the walk at full speed";
			const float released = player->owner->position.x;
			player->movement->moveInput = {0, 0};
			Step(*ingame, 30);
			EXPECT_EQ(player->physics->motion.velocity.x, 0.0f);
			EXPECT_LT(player->owner->position.x - released, 60.0f);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
