/*
 * Starts the whole system over a real bundle and checks what reaches the game, the screens and the
 * platform, in normal running, after a fatal error and at shutdown. StartedSystemTest::Start
 * installs hooks that count calls or keep pointers, then runs the three Init calls; tests drive
 * frames through System::Update, the input event and System::Draw and compare the counters.
 * TearDown undoes this in reverse and clears the tables shared by the process. A second, lighter
 * fixture steps System without its services to check how it yields to the worker thread, and a
 * death test covers the crash switch.
 */
#include "Common/Audio/IRumblePlayer.h"
#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/LeaderboardSystem.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Engine/Overlay/Notification.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/IIndicator.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/System/Core/PlatformComponents.h"
#include "Common/System/SystemComponents.h"
#include "Common/System/SystemEvents.h"
#include "Common/Thread/WorkQueues.h"
#include "Framework/Code/Common/System/SystemTestSupport.h"
#include "Posix/Engine/FileHandler.h"
#include "Posix/System/ErrorReporting.h"
#include "Support/GLTestContext.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingPrimitiveBatch.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vek
{
	namespace
	{
		constexpr float Step = 1.0f / 60;

		class CountingRumblePlayer : public IRumblePlayer
		{
		public:
			void Update(UpdateContext&) override { ++updates; }
			std::uint32_t Play(const std::string&, const RumbleSource&) override { return 0; }
			void SetSource(std::uint32_t, const RumbleSource&) override {}
			void Stop(std::uint32_t) override {}
			void StopAll() override {}
			bool IsPlaying(std::uint32_t) const override { return false; }
			int updates = 0;
		};

		// Stays on screen until told, counting its draws.
		class CountingNotification : public Notification
		{
		public:
			fpVector2 GetSize() const override { return {10.0f, 10.0f}; }
			void Draw(fpVector2, DrawContext&) override { ++draws; }
			bool IsFinished() const override { return finished; }
			int draws = 0;
			bool finished = false;
		};

		// Holds a text layout, which comes from the object pools, as the
		// saving notice does.
		class LayoutHoldingNotification : public CountingNotification
		{
		public:
			FontLayoutPtr layout{new FontLayout};
		};

		// Does not count its own updates: the updateIndicator hook set in Start does, and its cast
		// relies on createIndicator making nothing but this type.
		class GlyphStandIn : public IIndicator
		{
		public:
			void DrawGlyphs(ITextureBatch&, float) override {}
			fpRect GetGlyphBounds() const override { return {}; }
			void SetPosition(fpVector2) override {}
			void SetColor(Color32) override {}
			int updates = 0;
		};

		// StartUp and GameStart raise a fatal log inside the game hooks during System::Init. The
		// three Screen values are passed on to the recording screens, which then fail in that
		// call.
		enum class FailAt
		{
			Nowhere,
			StartUp,
			GameStart,
			ScreenInput,
			ScreenUpdate,
			ScreenDraw,
		};

		// The system started over the bundle the build assembles, with
		// recording batches, recording screens for the game's states and a
		// platform with an input handler and a rumble player.
		class StartedSystemTest : public ::testing::Test
		{
		protected:
			// Folders, batches and hooks are put in place before the Init calls that use them. A
			// test may call this again after TearDown; members such as save_ and log_ carry over.
			void Start(FailAt failAt = FailAt::Nowhere)
			{
				test::ResetSystemForSteps();
				GetViewports().assign(1, Viewport{});
				GetViewports()[0].pixelWidth = 64;
				GetViewports()[0].pixelHeight = 64;
				GetViewports()[0].marginRect = fpRect{0.0f, 0.0f, 64.0f, 64.0f};
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save_.String());
				PlatformComponents::Current = std::make_shared<PlatformComponents>(&input_, &rumble_);

				System::SetFatalErrorCallback([this](const std::string& message) { failures_.push_back(message); });
				System::SetBatchHooks({
					[this] {
						auto batch = std::make_unique<test::RecordingTextureBatch>();
						// The system takes the batch over, so the plain pointer is read before the
						// move empties the unique_ptr. It is valid only as long as the system
						// keeps the batch.
						quads_ = batch.get();
						return std::unique_ptr<GenericBatch>(std::move(batch));
					},
					[this] {
						auto batch = std::make_unique<test::RecordingPrimitiveBatch>();
						primitives_ = batch.get();
						return std::unique_ptr<CommonPrimitiveBatch>(std::move(batch));
					},
					[this](GenericBatch&, CommonPrimitiveBatch&, const Viewport&) { ++projections_; },
				});

				UserInterfaceHooks userInterface;
				userInterface.createIndicator = [](const std::string&, std::int32_t) {
					return std::make_shared<GlyphStandIn>();
				};
				userInterface.updateIndicator = [](IIndicator& indicator, UpdateContext&) {
					++static_cast<GlyphStandIn&>(indicator).updates;
				};
				System::SetUserInterfaceHooks(std::move(userInterface));
				System::SetDebugTextSinkHook([this](System::DebugTextSink sink) { debugTextSink_ = std::move(sink); });

				GameHooks game;
				game.version = {1, 2, 3, 4};
				const auto screenFails = failAt == FailAt::ScreenInput ? test::RecordingScreen::FailInInput
					: failAt == FailAt::ScreenUpdate                   ? test::RecordingScreen::FailInUpdate
					: failAt == FailAt::ScreenDraw                     ? test::RecordingScreen::FailInDraw
																	   : test::RecordingScreen::FailNowhere;
				// The system keeps the hooks after this call returns, so failAt and screenFails
				// are captured by value.
				game.registerGameTypes = [this, screenFails] {
					test::RegisterRecordingScreens(journal_, {5, 6}, screenFails);
				};
				game.registerGameDefinitionTables = [failAt] {
					if (failAt == FailAt::StartUp)
						VEK_LOG_FATAL("The game's tables are broken");
				};
				game.startGame = [this, failAt](SystemRequestSink sink, SystemComponents& components) {
					// Kept so that tests can act as the game would. The components belong to the
					// system and are freed at shutdown, so the pointer is of use only until then.
					sink_ = std::move(sink);
					components_ = &components;
					if (failAt == FailAt::GameStart)
						VEK_LOG_FATAL("The game could not start");
				};
				game.updateGame = [this] { ++gameUpdates_; };
				System::SetGameHooks(std::move(game));

				System::InitBase();
				System::InitSettings();
				System::Init();
			}

			// Tests also call this in mid-body to restart the system. The framework then calls it
			// once more at the end, so it must stand running twice without a Start between.
			void TearDown() override
			{
				if (notification_)
					notification_->finished = true;
				Notifications::Update(0.0f);
				System::Deinit();
				System::DeinitBase();
				test::ResetSystemForSteps();
				System::SetBatchHooks({});
				System::SetDebugTextSinkHook({});
				PlatformComponents::Current.reset();
				DefinitionTableBase::ClearRegistrations();
				TextureDefinitions::Clear();
				LeaderboardSystem::Clear();
				GetViewports().clear();
			}

			void DrawFrame()
			{
				DrawContext frame;
				frame.frameTime = Step;
				System::Draw(frame);
			}

			void SendInput()
			{
				UserInput input;
				input.flavor = InputFlavor_GamepadGeneric;
				input_.GetInputEvent().Fire(input);
			}

			// The first screen, updated, drawn and given input once.
			void RunFirstFrame()
			{
				// The update comes first because it creates the screen; input or a draw ahead of
				// it would find none.
				System::Update(Step);
				SendInput();
				DrawFrame();
			}

			void ShowNotification()
			{
				notification_ = std::make_shared<CountingNotification>();
				Notifications::Push(notification_);
			}

			// Declared first, so the context is created before the other members and destroyed
			// after them.
			test::GLTestContext gl_;
			test::LogCapture log_;
			test::TempFolder save_;
			InputHandler input_;
			CountingRumblePlayer rumble_;
			test::ScreenJournal journal_;
			std::vector<std::string> failures_;
			test::RecordingTextureBatch* quads_ = nullptr;
			test::RecordingPrimitiveBatch* primitives_ = nullptr;
			int projections_ = 0;
			int gameUpdates_ = 0;
			SystemRequestSink sink_;
			SystemComponents* components_ = nullptr;
			std::shared_ptr<CountingNotification> notification_;
			System::DebugTextSink debugTextSink_;
		};
	}

	TEST_F(StartedSystemTest, StartsTheServicesInOrderAndRunsTheFirstScreen)
	{
		Start();
		ASSERT_FALSE(System::IsHalted()) << (failures_.empty() ? "" : failures_[0]);
		const char* expected[] = {"Log initialized.", "CPU Count: ", "Date: ", "Randomizer seed: ",
			"All base systems initialized."};
		const std::vector<std::string> lines = log_.Lines();
		// Never set back, so each text is searched for from the line where the one before was
		// found. A text out of order runs the index to the end, and the later ones fail as well.
		std::size_t at = 0;
		for (const char* text : expected)
		{
			while (at < lines.size() && lines[at].find(text) == std::string::npos)
				++at;
			EXPECT_LT(at, lines.size()) << "\"" << text << "\" missing or out of order";
		}
		EXPECT_TRUE(failures_.empty());

		// What the game was handed, and what the start-up installed.
		ASSERT_NE(components_, nullptr);
		EXPECT_NE(components_->defaultFont, nullptr);
		EXPECT_EQ(components_->inputHandler, &input_);
		EXPECT_EQ(components_->rumblePlayer.get(), &rumble_);
		ASSERT_TRUE(FontLayout::ResolveFont);
		EXPECT_EQ(FontLayout::ResolveFont("debug_small"), components_->defaultFont);
		EXPECT_TRUE(System::HasScreenFactory(SystemTransition::ErrorStateId));
		EXPECT_NE(LeaderboardSystem::Find("deepest_dig"), nullptr);
		EXPECT_EQ(SettingsHandler::Instance()->GetString("Version"), "1.2.3.4");
		ASSERT_NE(primitives_, nullptr);

		RunFirstFrame();
		EXPECT_EQ(journal_.events, (std::vector<std::string>{"create 0"}));
		EXPECT_EQ(journal_.updateSteps.size(), 1u);
		EXPECT_EQ(journal_.inputs, 1);
		EXPECT_EQ(journal_.frameTimes.size(), 1u);
		EXPECT_EQ(System::GetInputFlavor(), InputFlavor_GamepadGeneric);
		EXPECT_EQ(gameUpdates_, 1);
		EXPECT_EQ(rumble_.updates, 1);
		EXPECT_EQ(projections_, 1);

		// The game's sink reaches the state machine.
		sink_(SystemRequest{SystemRequest::SYSTEM_SET_STATE, 5});
		EXPECT_EQ(System::GetTransition().nextId, 5);
	}

	TEST_F(StartedSystemTest, FatalErrorHaltsTheSystemButNotTheFadeOrNotifications)
	{
		struct Case
		{
			FailAt failAt;
			const char* message;
			// Screen calls made before the failure.
			std::size_t updatesBefore;
		};
		// After a failed start-up no screen is updated, hence 0. The other three get their first
		// update: the journal notes it even when that update fails, and input and drawing come
		// after it in RunFirstFrame.
		const Case cases[] = {
			{FailAt::StartUp, "The game's tables are broken", 0},
			{FailAt::GameStart, "The game could not start", 0},
			{FailAt::ScreenInput, "Screen 0 broke in input", 1},
			{FailAt::ScreenUpdate, "Screen 0 broke in update", 1},
			{FailAt::ScreenDraw, "Screen 0 broke in draw", 1},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.message);
			Start(c.failAt);
			ShowNotification();
			RunFirstFrame();
			ASSERT_TRUE(System::IsHalted());
			ASSERT_EQ(failures_.size(), 1u);
			// The log's text ends with its newline.
			EXPECT_EQ(failures_[0], std::string(c.message) + "\n");
			EXPECT_EQ(journal_.updateSteps.size(), c.updatesBefore);

			// Later steps and frames leave the screen alone; the black of the
			// frozen transition and the notification are still drawn.
			const std::size_t updates = journal_.updateSteps.size();
			const std::size_t draws = journal_.frameTimes.size();
			const int inputs = journal_.inputs;
			const int gameUpdates = gameUpdates_;
			const int drawnBefore = notification_->draws;
			const double time = System::GetTotalTime();
			System::Update(Step);
			SendInput();
			DrawFrame();
			EXPECT_EQ(journal_.updateSteps.size(), updates);
			EXPECT_EQ(journal_.frameTimes.size(), draws);
			EXPECT_EQ(journal_.inputs, inputs);
			EXPECT_EQ(gameUpdates_, gameUpdates);
			EXPECT_GT(System::GetTotalTime(), time);
			EXPECT_EQ(notification_->draws, drawnBefore + 1);
			ASSERT_NE(primitives_, nullptr);
			ASSERT_FALSE(primitives_->Passes().empty());
			// The fade stood at 1 when the system halted, so one rectangle of two triangles, 6
			// vertices, is drawn in opaque black.
			EXPECT_EQ(primitives_->GetVertices().size(), 6u);
			EXPECT_EQ(primitives_->GetVertices()[0].colour, (Color32{0, 0, 0, 255}));
			EXPECT_EQ(failures_.size(), 1u);
			// The same fixture object serves all cases, so it is shut down and emptied by hand.
			// The journal is cleared last because the shutdown may still add to it.
			TearDown();
			failures_.clear();
			journal_ = {};
			gameUpdates_ = 0;
		}
	}

	TEST_F(StartedSystemTest, AchievementLinesAndStatisticsGoToTheDebugTools)
	{
		Start();
		// Five ore complete the goal of 1, which is shown as 1/1 and not 5/1, and bring the goal
		// of 1000 to 5.
		AchievementSystem::UpdateCounter("ore_mined", 5, true, true);
		System::Switches::showAchievements = true;
		System::Update(Step);
		const std::vector<std::string>& lines = System::GetAchievementLines();
		ASSERT_GE(lines.size(), 3u);
		EXPECT_EQ(lines[0], "-Achievements-");
		EXPECT_EQ(lines[1], "first_ore >GOT< [1/1]");
		EXPECT_EQ(lines[2], "* prospector [5/1000]");
		EXPECT_EQ(lines.size(), 1 + DefinitionTable<AchievementDefinition>::Instance().Size());

		// The vertex-buffer statistics land in the last view's debug drawing.
		ASSERT_TRUE(debugTextSink_);
		debugTextSink_("buffers: 3", Color32::White());
		EXPECT_EQ(GetViewDebugDraw().GetRecords(DebugDraw::GroupList).size(), 1u);
		// Shutdown takes the sink back (and may run twice).
		System::Deinit();
		EXPECT_FALSE(debugTextSink_);
	}

	TEST_F(StartedSystemTest, LiveGlyphsAreUpdatedAndTheListEmptiesWhenAllExpired)
	{
		Start();
		ASSERT_TRUE(FontLayout::CreateIndicator);
		std::shared_ptr<IIndicator> first = FontLayout::CreateIndicator("jump", 0);
		std::shared_ptr<IIndicator> second = FontLayout::CreateIndicator("dig", 20);
		System::Update(Step);
		EXPECT_EQ(static_cast<GlyphStandIn&>(*first).updates, 1);

		first.reset();
		System::Update(Step);
		EXPECT_EQ(static_cast<GlyphStandIn&>(*second).updates, 2);
		// One of the two has expired, but the count stays 2: entries are dropped only once none is
		// alive, as after the second reset.
		EXPECT_EQ(System::CountTrackedIndicators(), 2u);
		second.reset();
		System::Update(Step);
		EXPECT_EQ(System::CountTrackedIndicators(), 0u);
	}

	TEST_F(StartedSystemTest, ShutdownFreesTheNotificationsStillListedBeforeCheckingThePools)
	{
		Start();
		// One shown and untimed, as a save notice waiting for its writer is
		// at exit, and one posted after the last update.
		auto shown = std::make_shared<LayoutHoldingNotification>();
		Notifications::Push(shown);
		System::Update(Step);
		auto posted = std::make_shared<LayoutHoldingNotification>();
		Notifications::Push(posted);
		// Weak pointers watch the notifications without keeping them. Once the test's own
		// references are reset, the notification list is what holds them, so expiry after Deinit
		// shows that the list let go.
		const std::weak_ptr<Notification> shownAlive = shown;
		const std::weak_ptr<Notification> postedAlive = posted;
		shown.reset();
		posted.reset();

		System::Deinit();
		EXPECT_TRUE(shownAlive.expired());
		EXPECT_TRUE(postedAlive.expired());
		EXPECT_EQ(Notifications::GetSystemComponents(), nullptr) << "it would point at freed components";
		// The layouts come from the pools checked here, so a notification still alive would show
		// up in the log.
		System::DeinitBase();
		EXPECT_FALSE(log_.Contains("object pools"));
	}

	TEST_F(StartedSystemTest, SettingsStartOnceWithTheBuildsVersion)
	{
		Start();
		EXPECT_EQ(SettingsHandler::Instance()->GetString("Version"), "1.2.3.4");
		EXPECT_FALSE(log_.Contains("Settings files had old version"));
		SettingsHandler::Instance()->Set("MusicVolume", Variant(0.25f));
		// The new volume has not been saved, so a second InitSettings that read the files again
		// would lose it. The same pointer and the value 0.25 show that the settings were left
		// alone.
		SettingsHandler* settings = SettingsHandler::Instance();
		// The platform runs it before the services, which run it again.
		System::InitSettings();
		EXPECT_EQ(SettingsHandler::Instance(), settings);
		EXPECT_EQ(settings->GetFloat("MusicVolume"), 0.25f);

		// A file of an older build is brought up to date once.
		settings->Set("Version", Variant("0.9.0.0"));
		settings->Save();
		TearDown();
		// save_ is still the same folder, so this start reads the file written above. The log
		// spans both starts, but the earlier check shows that the message does not come from the
		// first.
		Start();
		EXPECT_TRUE(log_.Contains("Settings files had old version 0.9.0.0, updating to 1.2.3.4."));
		EXPECT_EQ(SettingsHandler::Instance()->GetString("Version"), "1.2.3.4");
		EXPECT_EQ(SettingsHandler::Instance()->GetFloat("MusicVolume"), 0.25f);
	}

	TEST_F(StartedSystemTest, WorkerExceptionReachesTheCallback)
	{
		Start();
		RunFirstFrame();
		ASSERT_FALSE(System::IsHalted());
		ThreadedWorkQueue* worker = WorkQueues::GetThreadedQueue();
		worker->Enqueue([] { throw std::runtime_error("ore table unreadable"); });
		// The exception ends the worker, so waiting for that makes sure the failure is there to be
		// found. It is the next update, on this thread, that halts the system and calls the
		// callback.
		while (worker->IsWorkerRunning())
			std::this_thread::yield();
		System::Update(Step);
		EXPECT_TRUE(System::IsHalted());
		EXPECT_EQ(failures_, (std::vector<std::string>{"Worker thread: ore table unreadable"}));
	}

	namespace
	{
		// Runs updates without starting the services. The overrides are shared by the process, so
		// TearDown puts them back; a processor count of 0 takes the override off.
		class SystemStepTest : public ::testing::Test
		{
		protected:
			void SetUp() override { test::ResetSystemForSteps(); }
			void TearDown() override
			{
				System::SetProcessorCountOverride(0);
				System::SetSleepFunction({});
				System::SetBackgroundLoading(false);
				test::ResetSystemForSteps();
			}
			test::LogCapture log_;
		};
	}

	TEST_F(SystemStepTest, SingleProcessorGivesTheWorkerItsTurn)
	{
		WorkQueues::Create();
		std::mutex lock;
		std::condition_variable released;
		bool release = false;
		ThreadedWorkQueue* worker = WorkQueues::GetThreadedQueue();
		// The first job holds the worker, so the second stays queued.
		worker->Enqueue([&] {
			// The predicate ignores early wake-ups and returns at once if release is already set.
			// The job refers to locals of the test, so the queue must be destroyed before they go.
			std::unique_lock<std::mutex> hold(lock);
			released.wait(hold, [&] { return release; });
		});
		worker->Enqueue([] {});

		std::vector<double> sleeps;
		System::SetSleepFunction([&](double seconds) { sleeps.push_back(seconds); });
		struct Case
		{
			std::uint32_t processors;
			bool backgroundLoading;
			std::vector<double> sleeps;
		};
		// With one processor and work queued the update sleeps: 0 s just to give way, or 1/61 s,
		// about 0.0164 s and a little under one step, while loading in the background. With two or
		// more it does not sleep.
		const Case cases[] = {
			{1, false, {0.0}},
			{1, true, {1.0 / 61.0}},
			{2, true, {}},
			{8, false, {}},
		};
		for (const Case& c : cases)
		{
			sleeps.clear();
			System::SetProcessorCountOverride(c.processors);
			System::SetBackgroundLoading(c.backgroundLoading);
			System::Update(Step);
			EXPECT_EQ(sleeps, c.sleeps) << c.processors << " processors";
		}

		{
			// Set under the lock, so that the worker cannot check the flag and then miss the
			// notice. The first job must end before the queue is destroyed, or its worker would
			// wait on.
			std::lock_guard<std::mutex> hold(lock);
			release = true;
		}
		released.notify_all();
		WorkQueues::Destroy();
		// Without pending work a single processor does not wait either.
		WorkQueues::Create();
		sleeps.clear();
		System::SetProcessorCountOverride(1);
		System::Update(Step);
		EXPECT_TRUE(sleeps.empty());
		WorkQueues::Destroy();
	}

	TEST(SystemCrashDeathTest, CrashSwitchEndsInTheFaultHandler)
	{
		// This style starts the test program anew for the child instead of only forking, which
		// matters when other threads may exist.
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		// The statement runs in the child process, so the handler and the crash switch do not
		// touch this one. The fault must turn into an ordinary exit with code 255; death by a
		// signal would not match.
		EXPECT_EXIT(
			{
				InstallFaultHandler();
				test::ResetSystemForSteps();
				System::Switches::crash = true;
				System::Update(Step);
			},
			testing::ExitedWithCode(255), "Access violation trying to write to 0x00000000\\.");
	}
}
