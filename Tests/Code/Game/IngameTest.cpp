/*
 * Drives the running game state through its events and checks what it loads, saves, logs and asks
 * of the system. Most events only note a request, and the following Update carries it out, so the
 * tests fire an event and then take a step. Settings, system events, session and save folder
 * belong to the fixture and are shared by the game under test and the helpers that write files
 * behind its back. Without work queues the first load is finished when the constructor returns;
 * the last test creates them and has to pump the main thread's queue until the load is done.
 */
#include "Game/Ingame.h"

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/Crc32.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/System/SystemEvents.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/TimeEffectSimulator.h"
#include "Game/Snapshot.h"
#include "Game/State/Persistent.h"
#include "Menus/LoadingMenu.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/EntitySpawner.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "Support/TestGameWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;

		// The framework constants' "default" record lets a lost focus pause.
		void LoadPausingConstants()
		{
			// The table is one instance for the whole process, and a local static runs its
			// initializer on the first call alone, so repeated setups do not load the record
			// again.
			static const bool loaded = [] {
				EXPECT_EQ(test::LoadTableFromText(DefinitionTable<FrameworkConstants>::Instance(),
							  "<FrameworkConstants><Settings Name=\"default\"><AllowLostFocusPause>1"
							  "</AllowLostFocusPause></Settings></FrameworkConstants>"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		// The start outset gives money alone, so a new game stays in the level
		// without a name; the other one also moves the game.
		void LoadTestOutsets()
		{
			static const bool loaded = [] {
				// tg_rich fills in level, entrance, money and teleporter, so the new game test can
				// see each of them arrive. The empty list expected here means that the text was
				// read without a problem.
				EXPECT_EQ(test::LoadTableFromText(DefinitionTable<OutsetDefinition>::Instance(),
							  "<OutsetDefinitions><Outset Name=\"tg_start\"><Money>40</Money></Outset>"
							  "<Outset Name=\"tg_rich\"><Level>tg_twin</Level><Entrance>door_a</Entrance>"
							  "<Money>900</Money><Teleporter>tp_a</Teleporter></Outset></OutsetDefinitions>"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		// Holds all that an Ingame refers to. A test makes its game as a local variable, so the
		// game is gone before these members are destroyed.
		class IngameTest : public test::GameComponentTypesFixture
		{
		protected:
			// The session gets a clock that reads now_ at each call, so a test can move time on by
			// changing the member.
			IngameTest()
				: session_([this] { return now_; })
			{
				// Saves go to the temporary folder, the same one that WriteRaw writes to and the
				// tests read back under Save.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				// The instances are set and the settings registered before a test makes its game,
				// which reads them from the start.
				SettingsHandler::SetInstance(&settings_);
				SystemEvents::SetInstance(&events_);
				// Profile 0 is the slot in use throughout, stored as savegame_000.dat.
				settings_.Register("Session.CurrentProfile", "", Variant(0), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				settings_.Register("Game.LostFocusPause", "", Variant(true), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				settings_.Register("Menus.EndGame", "", Variant(0), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				// The start outset fills a game begun in an empty slot; the restart level is where
				// a death leads when there is no checkpoint.
				world_.constants.startOutset = InternString("tg_start");
				world_.constants.restartLevel = InternString("tg_twin");
				world_.system.gameSession = &session_;
			}

			~IngameTest() override
			{
				// Both instances are members of this fixture and would be left dangling for the
				// next test.
				SystemEvents::SetInstance(nullptr);
				SettingsHandler::SetInstance(nullptr);
			}

			static void SetUpTestSuite()
			{
				GameComponentTypesFixture::SetUpTestSuite();
				test::TestGameWorld::LoadTestLevels();
				LoadPausingConstants();
				LoadTestOutsets();
			}

			// Runs the whole first load when there are no work queues, so a fatal load error comes
			// out of this call as an exception. System requests are not carried out, only recorded
			// in requests_.
			std::unique_ptr<Ingame> Make()
			{
				return std::make_unique<Ingame>(
					[this](const SystemRequest& request) {
						requests_.push_back({request.kind, request.stateId});
						return 0;
					},
					&world_.system, nullptr);
			}

			// One frame of the given length. A reload that is pending is carried out in it.
			static void Step(Ingame& ingame, float seconds)
			{
				UpdateContext update;
				update.timeStep = seconds;
				ingame.Update(update);
			}

			// A save of the slot written by a session of its own.
			void WriteSlot(std::int32_t slot, const std::string& level, bool isNewGame)
			{
				Persistent state;
				state.header.isNewGame = isNewGame;
				// A recognizable mark: reading 77 back proves that the header came from this file
				// and was not drawn for a new game.
				state.header.headerWordB = 77;
				state.level = InternString(level.c_str());
				// session_ does not learn of this save by itself, so a test has to call
				// ScanProfiles before it makes the game.
				GameSession writer([] { return 10.0; });
				ASSERT_TRUE(writer.Save(slot, state));
			}

			void WriteRaw(const std::string& name, const std::string& bytes)
			{
				// Binary mode keeps the bytes as given. The stream closes at the end of the
				// function, so the file is complete for whoever reads it next.
				std::ofstream file(root_.Path() / "Save" / name, std::ios::binary);
				file << bytes;
			}

			// Asks for a level without loading it; a Step has to follow.
			static void ChangeLevel(const char* level, bool delay, LevelEntryReason reason)
			{
				GameEvents::ChangeLevelRequestParameters parameters;
				parameters.level = InternString(level);
				parameters.delayLoadingScreen = delay;
				parameters.reason = std::int32_t(reason);
				GameEvents::ChangeLevelRequestEvent.Fire(parameters);
			}

			test::TestGameWorld world_;
			test::TempFolder root_;
			test::LogCapture log_;
			SettingsHandler settings_;
			SystemEvents events_;
			// Declared ahead of session_, whose clock reads it, because members are initialized in
			// the order of their declaration.
			double now_ = 100.0;
			GameSession session_;
			// Pairs of request kind and state id, in the order they were made.
			std::vector<std::pair<std::int32_t, std::int32_t>> requests_;
		};

		TEST_F(IngameTest, TheFirstLoadStartsANewGameUnlessTheSlotHoldsAGame)
		{
			struct Case
			{
				const char* name;
				std::function<void()> prepare;
				bool readSave;
			};
			// The corrupt slot starts with the right marker, but what follows is no valid save.
			// The escape \x01 ends before the g, which is not a hexadecimal digit.
			const Case cases[] = {
				{"empty slot", [] {}, false},
				{"corrupt slot", [this] { WriteRaw("savegame_000.dat", "QM2S\x01garbage"); }, false},
				{"new game marked", [this] { WriteSlot(0, "tg_twin", true); }, false},
				{"saved game", [this] { WriteSlot(0, "tg_twin", false); }, true},
			};
			for (const Case& c : cases)
			{
				// Removes what the case before left in the slot.
				session_.DeleteProfile(0);
				c.prepare();
				// The slot's file changed outside this session, and the choice between a new and a
				// saved game depends on what the scan finds.
				session_.ScanProfiles();

				const std::unique_ptr<Ingame> ingame = Make();
				ASSERT_TRUE(ingame->IsLoaded()) << c.name;
				ASSERT_NE(ingame->GetGame(), nullptr) << c.name;
				const Persistent& state = *ingame->GetPersistent();
				// The reason is the same for a new game as for a saved one, so it cannot tell the
				// two apart; skipEntrySave does.
				EXPECT_EQ(ingame->GetGame()->GetWorld().levelState.entryKind, std::int32_t(LevelEntryReason::LoadSavegame))
					<< c.name;
				EXPECT_EQ(state.skipEntrySave, !c.readSave) << c.name;
				EXPECT_EQ(state.level.ToStdString(), c.readSave ? "tg_twin" : "") << c.name;
				// A new game draws a mark of its own, which must not be zero, while a saved game
				// keeps the 77 that WriteSlot put in.
				EXPECT_NE(state.header.headerWordB, 0) << c.name;
				// WriteSlot sets no money, so a save that was read gives 0 and the start outset
				// gives 40.
				EXPECT_EQ(state.money, c.readSave ? 0 : 40) << c.name << ": the start outset";
				if (c.readSave)
				{
					EXPECT_EQ(state.header.headerWordB, 77) << c.name;
				}
			}
		}

		TEST_F(IngameTest, ANewGameAppliesItsOutsetAndAnUnknownOneNothingAtAll)
		{
			const struct
			{
				const char* outset;
				const char* level;
				std::int32_t money;
				bool unknown;
			} cases[] = {
				{"tg_rich", "tg_twin", 900, false},
				{"tg_missing", "", 0, true},
			};
			for (const auto& c : cases)
			{
				const std::unique_ptr<Ingame> ingame = Make();
				Step(*ingame, 0.02f);
				// A value that neither outset gives, so money carried over from the old state
				// would show.
				ingame->GetPersistent()->money = 5;
				const Persistent* before = ingame->GetPersistent().get();
				// Drops the messages of the first load, so the error below can only stem from the
				// new game.
				log_.Sink().Clear();

				GameEvents::NewGameEvent.Fire(InternString(c.outset));
				Step(*ingame, 0.02f);
				const Persistent& state = *ingame->GetPersistent();
				EXPECT_NE(&state, before) << c.outset << ": a fresh state";
				EXPECT_EQ(state.level.ToStdString(), c.level) << c.outset;
				EXPECT_EQ(state.money, c.money) << c.outset;
				EXPECT_EQ(state.entrance.ToStdString(), c.unknown ? "" : "door_a") << c.outset;
				EXPECT_EQ(state.teleporters, c.unknown ? std::vector<std::string>{} : std::vector<std::string>{"tp_a"})
					<< c.outset;
				// Only a game begun from the start outset skips the save on entry, as the first
				// test checks.
				EXPECT_FALSE(state.skipEntrySave) << c.outset << ": not the start outset";
				EXPECT_EQ(log_.Contains(std::string("ERROR: Unknown outset '") + c.outset +
							  "': the new game starts without its content"),
					c.unknown)
					<< testing::PrintToString(log_.Problems());
			}
		}

		TEST_F(IngameTest, AnUnreadableSaveIsFatalAndLeftAsItIs)
		{
			// A sound header without a body: the slot reads as a saved game.
			OutputArchive body;
			PersistentHeader header;
			header.isNewGame = false;
			// Writes the header alone, so the archive ends where the body should begin.
			Persistent::WriteHeader(header, body);
			std::string bytes = "QM2S\x01";
			// The checksum covers the archive but not the marker in front of it. With a correct
			// one the file passes as sound, and the failure comes only when the body is read.
			const std::uint32_t crc = ComputeCrc32(body.GetData(), body.GetSize());
			bytes.append(reinterpret_cast<const char*>(&crc), 4);
			bytes.append(reinterpret_cast<const char*>(body.GetData()), body.GetSize());
			WriteRaw("savegame_000.dat", bytes);

			// No work queues exist here, so the load runs inside the constructor and its error
			// reaches the caller.
			EXPECT_THROW(Make(), FatalError);
			EXPECT_TRUE(log_.Contains("FATAL: Could not load save game savegame_000.dat. Please restart your game and "
									  "try again. If the problem persists, contact support."))
				<< testing::PrintToString(log_.Lines());
			std::ifstream file(root_.Path() / "Save" / "savegame_000.dat", std::ios::binary);
			// Reads the file whole, without skipping white space, so that a single changed byte is
			// noticed.
			EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), bytes);
			EXPECT_FALSE(fs::exists(root_.Path() / "Save" / "savegame_000.dat.backup"));
		}

		TEST_F(IngameTest, TheLastOfTwoLevelChangesLoadsOnceAndKeepsThePersistentState)
		{
			const std::unique_ptr<Ingame> ingame = Make();
			// Kept to compare the address: a level change must go on with the same state object,
			// unlike a new game.
			const Persistent* persistent = ingame->GetPersistent().get();
			ChangeLevel("tg_twin", false, LevelEntryReason::Door);
			// Differs from the first request in level, delay and reason, so the checks show that
			// the last request replaces the earlier one as a whole.
			ChangeLevel("tg_cave", true, LevelEntryReason::Debug);
			EXPECT_TRUE(ingame->IsReloadPending());
			EXPECT_EQ(ingame->GetLoadCount(), 1);

			Step(*ingame, 0.02f);
			EXPECT_EQ(ingame->GetLoadCount(), 2);
			EXPECT_EQ(ingame->GetPersistent().get(), persistent);
			EXPECT_EQ(persistent->level.ToStdString(), "tg_cave");
			EXPECT_EQ(ingame->GetGame()->GetWorld().levelState.entryKind, std::int32_t(LevelEntryReason::Debug));
			EXPECT_TRUE(ingame->GetDelayLoadingScreen());
			// A further step loads nothing, as the request was used up by the one before.
			Step(*ingame, 0.02f);
			EXPECT_EQ(ingame->GetLoadCount(), 2);
		}

		TEST_F(IngameTest, DeathCountsAndRevivesAtTheCheckpointOrTheRestartLevel)
		{
			const std::unique_ptr<Ingame> ingame = Make();
			Step(*ingame, 0.02f);
			GameEvents::DeathFinishedEvent.Fire();
			// The death is counted when the event is fired, not when the reload happens.
			EXPECT_EQ(ingame->GetPersistent()->header.deaths, 1);
			EXPECT_EQ(ingame->GetDestinationLevel(), "tg_twin");
			EXPECT_EQ(ingame->GetEntryReason(), std::int32_t(LevelEntryReason::DeathRevive));

			Step(*ingame, 0.02f);
			EXPECT_EQ(ingame->GetPersistent()->level.ToStdString(), "tg_twin");
			EXPECT_EQ(ingame->GetGame()->GetWorld().levelState.entryKind, std::int32_t(LevelEntryReason::DeathRevive));

			// Taken from the game as it runs after the first revival and kept in its world, where
			// the next death finds it.
			auto checkpoint = std::make_shared<Snapshot>();
			checkpoint->TakeCheckpoint(ingame->GetGame()->GetWorld(), ingame->GetGame()->GetSimulators());
			ingame->GetGame()->GetWorld().checkpointSnapshot = checkpoint;
			GameEvents::DeathFinishedEvent.Fire();
			EXPECT_EQ(ingame->GetPersistent()->header.deaths, 2);
			// No level is named this time: the checkpoint takes the place of the restart level.
			EXPECT_EQ(ingame->GetDestinationLevel(), "");
			EXPECT_TRUE(ingame->IsReloadPending());
		}

		// A save or checkpoint asked for on any frame of the death sequence (a
		// door's autosave, a checkpoint touched while falling) would keep the
		// stacks that the penalty is about to take.
		TEST_F(IngameTest, NothingIsSavedWhileThePlayerDiesAndTheRevivedSaveHoldsThePenalty)
		{
			EntityDefinition playerType;
			playerType.components.Set(0);
			for (const std::int32_t type : {HealthComponent::ComponentTypeIndex, PlayerComponent::ComponentTypeIndex})
			{
				playerType.components.Set(type);
				playerType.records.push_back({type, nullptr});
			}
			// Declared before the game, which keeps a pointer to it in its level state, so it is
			// destroyed after the game.
			LevelDefinition dyingLevel;
			dyingLevel.deathSequence = true;
			settings_.Register("Game.DisableFlashing", "", Variant(0.0f), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			// Short times, 0.25 seconds in all, let the sequence end within the 40 frames that the
			// loop allows.
			world_.constants.death.explosionDoneDelay = 0.05f;
			world_.constants.death.bannerDelay = 0.05f;
			world_.constants.death.zevivavDuration = 0.15f;
			// A penalty of 1 takes the stacks whole, so a save made too early would show counts
			// above zero.
			world_.constants.death.penalty = 1.0f;

			const std::unique_ptr<Ingame> ingame = Make();
			Step(*ingame, 0.02f);
			// The references taken from here on are into the running game and are not used after
			// the step that loads the revival.
			Game& game = *ingame->GetGame();
			LevelState& level = game.GetWorld().levelState;
			level.currentLevel = &dyingLevel;
			Entity& player = test::EntitySpawner(level.entitySystem).Spawn(playerType);
			level.playerId = player.id;
			Persistent& state = *ingame->GetPersistent();
			state.resourceInventory.slots = {{InternString("tg_ore"), 3}, {InternString("tg_gem"), 1}};

			// The health is set to zero before the death is reported, so the player already counts
			// as dead when the first save is asked for.
			player.GetComponentIfPresent<HealthComponent>()->health = 0.0f;
			PlayerSimulator& simulation = game.GetSimulators().GetPlayerSimulator();
			simulation.OnPlayerDied({});
			game.GetSimulators().GetTimeEffectSimulator().unscaledStep = 0.1f;
			int frames = 0;
			// The limit keeps a sequence that never ends from hanging the test; the assertion
			// after the loop then reports it.
			for (; frames < 40 && !ingame->IsReloadPending(); ++frames)
			{
				GameEvents::SaveGameEvent.Fire();
				GameEvents::CheckpointEvent.Fire();
				EXPECT_FALSE(fs::exists(root_.Path() / "Save" / "savegame_000.dat")) << "frame " << frames;
				EXPECT_EQ(game.GetWorld().checkpointSnapshot, nullptr) << "frame " << frames;
				Step(*ingame, 0.02f);
				simulation.UpdateDeathSequence();
			}
			ASSERT_TRUE(ingame->IsReloadPending()) << "the death sequence ends in the revival";
			// Makes sure that saves were also refused in the middle of the sequence and not just
			// on its first frame.
			EXPECT_GT(frames, 3);
			// After the sequence, until the revival has loaded, still nothing.
			GameEvents::SaveGameEvent.Fire();
			EXPECT_FALSE(fs::exists(root_.Path() / "Save" / "savegame_000.dat"));
			// One save is refused in each frame of the loop and one more after it; the checkpoint
			// was asked for only inside the loop.
			EXPECT_EQ(log_.CountContaining("INFO: Skipped creating savegame; player is dead."), std::size_t(frames + 1));
			EXPECT_EQ(log_.CountContaining("INFO: Skipped creating checkpoint; player is dead."), std::size_t(frames));

			// Loads the revival. From then on the player is alive and the save goes through.
			Step(*ingame, 0.02f);
			GameEvents::SaveGameEvent.Fire();
			Persistent saved;
			// Reads the slot back from the file, so the check is on what was written and not on
			// the state in memory.
			ASSERT_TRUE(session_.LoadProfile(0, saved));
			EXPECT_EQ(saved.header.deaths, 1);
			// The slots may stay in the list; what counts is that nothing is left in them.
			for (const ResourceSlot& slot : saved.resourceInventory.slots)
				EXPECT_EQ(slot.count, 0) << slot.name << ": taken by the penalty";
		}

		TEST_F(IngameTest, ADamagedSnapshotFileLeavesTheProfileAndTheLevelIsBuiltFresh)
		{
			const std::unique_ptr<Ingame> ingame = Make();
			Step(*ingame, 0.02f);
			Persistent& state = *ingame->GetPersistent();
			// The snapshot holds 321, while the running game is set to 55 before the load. Finding
			// 55 at the end proves that the profile in the snapshot was not taken over, although
			// that part can be read.
			state.money = 321;
			Snapshot snapshot;
			snapshot.TakeQuickSave(ingame->GetGame()->GetWorld(), ingame->GetGame()->GetSimulators());
			// Sound up to the level part, whose first tag is broken.
			snapshot.data[snapshot.levelOffset] = 'X';
			ASSERT_TRUE(snapshot.WriteToFile("snapshot.arc"));
			std::ifstream file(root_.Path() / "Save" / "snapshot.arc", std::ios::binary);
			const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
			file.close();

			state.money = 55;
			log_.Sink().Clear();
			// The file exists, so the request is accepted, and the damage is noticed only when the
			// next step reads it.
			GameEvents::LoadSnapshotEvent.Fire("snapshot.arc");
			Step(*ingame, 0.02f);
			EXPECT_TRUE(log_.Contains("ERROR: Failed to load snapshot")) << testing::PrintToString(log_.Lines());
			ASSERT_NE(ingame->GetGame(), nullptr);
			// The game falls back to an ordinary load of the level instead of going on with half a
			// snapshot.
			EXPECT_FALSE(ingame->GetGame()->restoredFromSnapshot);
			EXPECT_EQ(ingame->GetPersistent()->money, 55);
			std::ifstream again(root_.Path() / "Save" / "snapshot.arc", std::ios::binary);
			EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), bytes);

			std::filesystem::remove(root_.Path() / "Save" / "snapshot.arc");
			log_.Sink().Clear();
			// A missing file is refused as soon as the event is fired, so no reload is left
			// pending.
			GameEvents::LoadSnapshotEvent.Fire("snapshot.arc");
			EXPECT_TRUE(log_.Contains("ERROR: Snapshot does not exist"));
			EXPECT_FALSE(ingame->IsReloadPending());
		}

		TEST_F(IngameTest, ACheckpointRightAfterARestoreKeepsTheRestoredOne)
		{
			const std::unique_ptr<Ingame> ingame = Make();
			Step(*ingame, 0.02f);
			Game& game = *ingame->GetGame();
			// Only the flag is set, no snapshot is loaded: together with the short time in the
			// level it is what makes the checkpoint be skipped.
			game.restoredFromSnapshot = true;
			ingame->GetPersistent()->timeInLevel = 0.2f;
			GameEvents::CheckpointEvent.Fire();
			// The line break belongs to the search: it sets this message apart from the one that
			// goes on with \"; player is dead.\".
			EXPECT_TRUE(log_.Contains("INFO: Skipped creating checkpoint\n")) << testing::PrintToString(log_.Lines());
			EXPECT_EQ(game.GetWorld().checkpointSnapshot, nullptr);

			// The limit lies between 0.2 and 0.6 seconds. Beyond it a checkpoint is taken as
			// usual, although the flag is still set.
			ingame->GetPersistent()->timeInLevel = 0.6f;
			GameEvents::CheckpointEvent.Fire();
			EXPECT_NE(game.GetWorld().checkpointSnapshot, nullptr);
			EXPECT_TRUE(log_.Contains("INFO: Saved checkpoint in "));
		}

		TEST_F(IngameTest, TheProfileMarkDrawnOnceStaysInLaterSaves)
		{
			const std::unique_ptr<Ingame> ingame = Make();
			Step(*ingame, 0.02f);
			// Drawn for the new game, since the slot was empty.
			const std::int32_t mark = ingame->GetPersistent()->header.headerWordB;
			ASSERT_NE(mark, 0);
			GameEvents::SaveGameEvent.Fire();
			// The session knows of its own save at once, without a scan.
			ASSERT_EQ(session_.GetSlotSummary(0).state, SaveSlotState::Valid);
			EXPECT_EQ(session_.GetSlotSummary(0).header.headerWordB, mark);

			ChangeLevel("tg_twin", false, LevelEntryReason::Door);
			Step(*ingame, 0.02f);
			// Moves the session's clock on, so the second save comes at a later time than the
			// first.
			now_ += 5.0;
			GameEvents::SaveGameEvent.Fire();
			// Reads the slot again, so the mark is compared with the one in the file.
			session_.ScanProfiles();
			EXPECT_EQ(session_.GetSlotSummary(0).header.headerWordB, mark);
			// Once saved, the slot no longer counts as a new game, so the next start would read
			// it.
			EXPECT_EQ(session_.GetSlotSummary(0).header.isNewGame, false);
		}

		TEST_F(IngameTest, ALostFocusWithholdsInputAndPausesOnlyWhenAllowed)
		{
			const std::unique_ptr<Ingame> ingame = Make();
			Step(*ingame, 0.02f);
			// The framework constants allow the pause throughout, so the player's setting alone
			// decides between the two rounds.
			for (const bool setting : {true, false})
			{
				settings_.Set("Game.LostFocusPause", Variant(setting));
				events_.focusLost.Fire();
				EXPECT_TRUE(ingame->IsFocusLost());
				EXPECT_EQ(ingame->IsPausedForFocus(), setting);
				UserInput input;
				// Input is refused in both rounds, also when the game runs on without a pause.
				EXPECT_FALSE(ingame->HandleInput(input));
				// The event changes only the flag of the outer state; the game takes the pause
				// over in its next update, and drops it in the same way.
				Step(*ingame, 0.02f);
				EXPECT_EQ(ingame->GetGame()->paused, setting);
				events_.focusGained.Fire();
				EXPECT_FALSE(ingame->IsPausedForFocus());
				Step(*ingame, 0.02f);
				EXPECT_FALSE(ingame->GetGame()->paused);
			}
		}

		// A second game from the main menu, new or continued, builds its state
		// from the outset or the slot alone: nothing the first game changed in
		// memory and never saved comes along.
		TEST_F(IngameTest, ASecondStartTakesNothingFromTheFirstGame)
		{
			for (const bool continued : {false, true})
			{
				session_.DeleteProfile(0);
				session_.ScanProfiles();
				{
					const std::unique_ptr<Ingame> first = Make();
					ASSERT_TRUE(first->IsLoaded());
					Persistent& state = *first->GetPersistent();
					state.money = 555;
					state.header.deaths = 3;
					// Called for its effect: it creates the level's entry, which the second game
					// must not have.
					state.GetLevelData("tg_stale");
					// Leaves without a save, so the changes above exist only in memory.
					GameEvents::QuitToMenuEvent.Fire();
				}
				if (continued)
				{
					// Written after the first game is gone, with neither money nor deaths, so the
					// values expected below are those of the slot.
					WriteSlot(0, "tg_twin", false);
					session_.ScanProfiles();
				}
				const std::unique_ptr<Ingame> second = Make();
				ASSERT_TRUE(second->IsLoaded()) << continued;
				const Persistent& state = *second->GetPersistent();
				EXPECT_EQ(state.money, continued ? 0 : 40) << continued;
				EXPECT_EQ(state.header.deaths, 0) << continued;
				EXPECT_FALSE(state.HasLevelData("tg_stale")) << continued;
				EXPECT_EQ(state.level.ToStdString(), continued ? "tg_twin" : "") << continued;
				EXPECT_EQ(second->GetLoadCount(), 1) << continued;
			}
		}

		TEST_F(IngameTest, LeavingAsksForTheMenus)
		{
			const std::unique_ptr<Ingame> ingame = Make();
			GameEvents::GameCompletedEvent.Fire();
			EXPECT_TRUE(ingame->IsQuitting());
			// Set by the completed game, on top of the request to leave that it shares with an
			// ordinary quit.
			EXPECT_EQ(settings_.GetInt("Menus.EndGame"), 1);
			GameEvents::QuitToMenuEvent.Fire();
			// Each event sends its own request, also when the game is already quitting.
			EXPECT_EQ(requests_, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}, {1, 3}}));
		}

		// The load runs on the worker while the main thread steps the loading
		// menu; the menu shows only after its delay, vanishes at once when the
		// load is done, and the game fades in after the menu's closing time.
		TEST_F(IngameTest, TheWorkerLoadsWhileOnlyTheLoadingMenuRuns)
		{
			// With the queues in place the constructor only starts the load, so the game is not
			// loaded when Make returns.
			WorkQueues::Create();
			{
				const std::unique_ptr<Ingame> ingame = Make();
				EXPECT_FALSE(ingame->IsLoaded());
				Step(*ingame, 0.1f);
				EXPECT_EQ(ingame->GetScreenState(), Ingame::LoadingScreen);
				// The first step opens the menu with its full delay, from which the 0.1 seconds
				// are not yet taken.
				EXPECT_FLOAT_EQ(ingame->GetLoadingMenu().delay, LoadingMenu::Delay);
				EXPECT_FALSE(ingame->GetLoadingMenu().IsVisible());

				const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
				// The end of the load is handed over through the main thread's queue, which nobody
				// else pumps here. No step is taken meanwhile, so the menu's delay does not run
				// down however long the load lasts, and the deadline keeps a stuck load from
				// hanging the test.
				while (!ingame->IsLoaded() && std::chrono::steady_clock::now() < deadline)
				{
					WorkQueues::GetMainThreadQueue()->Pump();
					std::this_thread::sleep_for(std::chrono::milliseconds(1));
				}
				ASSERT_TRUE(ingame->IsLoaded());
				Step(*ingame, 0.05f);
				EXPECT_TRUE(ingame->GetLoadingMenu().fadingOut);
				EXPECT_FALSE(ingame->GetLoadingMenu().IsVisible());
				EXPECT_EQ(ingame->GetScreenState(), Ingame::LoadingScreen);
				// The closing time runs out; the next step plays, the fade from 0.
				Step(*ingame, 0.1f + 0.001f);
				EXPECT_EQ(ingame->GetScreenState(), Ingame::LoadingScreen);
				Step(*ingame, 0.02f);
				EXPECT_EQ(ingame->GetScreenState(), Ingame::Playing);
				// The step that switches to playing does not count towards the fade; the one after
				// it adds its 0.02 seconds.
				EXPECT_FLOAT_EQ(ingame->GetFadeElapsed(), 0.0f);
				Step(*ingame, 0.02f);
				EXPECT_FLOAT_EQ(ingame->GetFadeElapsed(), 0.02f);
			}
			// The game is destroyed at the end of the scope above, before the queues it used.
			WorkQueues::Destroy();
		}
	}
}
