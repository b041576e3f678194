/*
 * Steps the system's state machine by hand and checks how one screen gives way to the next: fade
 * to black, delete the old screen, create the new one a step later, fade back in. A test sends a
 * request through System::HandleRequest, advances time with System::Update, then reads the
 * transition and the journal in which the recording screens note their creation and deletion.
 * System is shared by the whole process, so the fixture resets it before and after its tests.
 */
#include "Common/Engine/Asset.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/System/Core/ErrorState.h"
#include "Framework/Code/Common/System/SystemTestSupport.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <atomic>

namespace vek
{
	namespace
	{
		constexpr float Step = 1.0f / 60;

		SystemRequest Request(std::int32_t kind, std::int32_t stateId = 0) { return SystemRequest{kind, stateId}; }

		class SystemStatesTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				test::ResetSystemForSteps();
				test::RegisterRecordingScreens(journal_);
			}

			void TearDown() override { test::ResetSystemForSteps(); }

			// Updates until the machine is idle again; the number of steps.
			int RunUntilIdle()
			{
				int steps = 0;
				// The body runs before the check, so at least one step is always taken. The cap of
				// 1000 steps, about 17 s of game time, ends the loop when the machine never
				// settles.
				do
				{
					System::Update(Step);
					++steps;
				} while (System::GetTransition().phase != SystemTransition::Idle && steps < 1000);
				return steps;
			}

			void GoTo(std::int32_t stateId)
			{
				// Immediate skips only the fade to black, so the switch and the fade in still need
				// the run to idle. Clearing the journal leaves a test with its own events alone.
				System::HandleRequest(Request(SystemRequest::SYSTEM_SET_STATE_IMMEDIATE, stateId));
				RunUntilIdle();
				journal_.events.clear();
			}

			test::LogCapture log_;
			test::ScreenJournal journal_;
		};
	}

	TEST_F(SystemStatesTest, FirstScreenAppearsAtTheFirstUpdate)
	{
		EXPECT_EQ(System::GetActiveScreen(), nullptr);
		EXPECT_EQ(System::GetTransition().fade, 1.0f);
		System::Update(Step);
		ASSERT_NE(System::GetActiveScreen(), nullptr);
		EXPECT_EQ(journal_.events, (std::vector<std::string>{"create 0"}));
		EXPECT_EQ(System::GetTransition().currentId, 0);
		EXPECT_EQ(System::GetTransition().phase, SystemTransition::FadingIn);
		EXPECT_TRUE(log_.Contains("Entering new system state: 0"));
	}

	TEST_F(SystemStatesTest, ChangeFadesOutHoldsBlackSwitchesAndFadesIn)
	{
		GoTo(1);
		System::HandleRequest(Request(SystemRequest::SYSTEM_SET_STATE, 2));

		// Per step: the time since the request, the fade, and what happened.
		struct Sample
		{
			float time;
			float fade;
			std::vector<std::string> events;
			bool screen;
			std::int32_t phase;
		};
		std::vector<Sample> samples;
		// Forty steps are about 0.67 s. The whole change needs about 0.52 s: 0.25 s to the delete,
		// one step to the create and 0.25 s back.
		for (int i = 1; i <= 40; ++i)
		{
			journal_.events.clear();
			System::Update(Step);
			samples.push_back({i * Step, System::GetTransition().fade, journal_.events,
				System::GetActiveScreen() != nullptr, System::GetTransition().phase});
		}

		std::size_t deleted = 0;
		while (deleted < samples.size() && samples[deleted].events != std::vector<std::string>{"delete 1"})
			++deleted;
		ASSERT_LT(deleted + 1, samples.size());
		// Step 6 is at 0.1 s and expects a fade of 0.5; step 12 is at 0.2 s and expects 1, which
		// then holds until the delete.
		for (std::size_t i = 0; i < deleted; ++i)
		{
			// Linear to black over 0.2 s, then held.
			EXPECT_NEAR(samples[i].fade, std::min(samples[i].time / 0.2f, 1.0f), 1e-4f) << samples[i].time;
			EXPECT_TRUE(samples[i].events.empty());
		}
		// The old screen goes once 0.25 s have passed, the new one comes one
		// step later, both under black.
		EXPECT_NEAR(samples[deleted].time, 0.25f, Step + 1e-4f);
		EXPECT_GE(samples[deleted].time, 0.25f - 1e-4f);
		EXPECT_FALSE(samples[deleted].screen);
		EXPECT_EQ(samples[deleted].fade, 1.0f);
		EXPECT_EQ(samples[deleted + 1].events, (std::vector<std::string>{"create 2"}));
		EXPECT_EQ(samples[deleted + 1].fade, 1.0f);

		// Back from black over 0.2 s, done at 0.25 s.
		const float createdAt = samples[deleted + 1].time;
		// Starts behind the creating step, whose fade was checked above. The fade in is timed from
		// that step: 0.1 s later it is 1 - 0.1 / 0.2 = 0.5.
		std::size_t idle = deleted + 2;
		for (; idle < samples.size() && samples[idle].phase != SystemTransition::Idle; ++idle)
			EXPECT_NEAR(samples[idle].fade, std::max(1.0f - (samples[idle].time - createdAt) / 0.2f, 0.0f), 1e-4f);
		ASSERT_LT(idle, samples.size());
		EXPECT_NEAR(samples[idle].time - createdAt, 0.25f, Step + 1e-4f);
		EXPECT_EQ(System::GetTransition().phase, SystemTransition::Idle);
		EXPECT_EQ(System::GetTransition().currentId, 2);
	}

	TEST_F(SystemStatesTest, RequestsPickTheirStateAndTheFirstInAStepWins)
	{
		struct Case
		{
			std::int32_t from;
			SystemRequest first;
			SystemRequest second;
			std::int32_t to;
		};
		// From 2 the next state is 3, and the request for 5 in the same step is dropped. From 6
		// the next wraps to 0, and asking for 9 also ends in 0. An empty second request leaves the
		// result to the first.
		const Case cases[] = {
			{2, Request(SystemRequest::SYSTEM_NEXT_STATE), Request(SystemRequest::SYSTEM_SET_STATE, 5), 3},
			{6, Request(SystemRequest::SYSTEM_NEXT_STATE), {}, 0},
			{1, Request(SystemRequest::SYSTEM_SET_STATE, 9), {}, 0},
			{1, Request(SystemRequest::SYSTEM_SET_STATE, 4), Request(SystemRequest::SYSTEM_SET_STATE, 6), 4},
			// An unknown kind changes nothing, and the later request counts.
			{3, Request(17, 1), Request(SystemRequest::SYSTEM_SET_STATE, 6), 6},
		};
		for (const Case& c : cases)
		{
			GoTo(c.from);
			EXPECT_EQ(System::HandleRequest(c.first), 0);
			EXPECT_EQ(System::HandleRequest(c.second), 0);
			RunUntilIdle();
			EXPECT_EQ(System::GetTransition().currentId, c.to) << "from " << c.from;
			EXPECT_EQ(journal_.events, (std::vector<std::string>{"delete " + std::to_string(c.from),
										   "create " + std::to_string(c.to)}));
		}
	}

	namespace
	{
		class CountedAsset : public Asset
		{
		public:
			void Load(AssetHandler&) override
			{
				++loads;
				SetLoadState(StateLoading);
				SetLoadState(StateLoaded);
			}
			void Reload(AssetHandler&, const ChangedFileSet&) override {}

			// Static, so that loads by different instances add up: after a flush, the asset loaded
			// under the same name is a new object.
			inline static std::atomic<int> loads{0};
		};

		// A screen that holds its asset while it lives, as screens hold their
		// menus' sprite sets.
		class HoldingScreen : public test::RecordingScreen
		{
		public:
			// Needs a living AssetHandler that knows CountedAsset. Each screen asks for the same
			// name, so a later one shares the cached asset if it survived the switch and otherwise
			// causes a new load.
			HoldingScreen(test::ScreenJournal& journal, std::int32_t id, SystemRequestSink sink, std::int32_t persistence)
				: RecordingScreen(journal, id, std::move(sink)), asset(AssetHandler::GetInstance()->Get<CountedAsset>(InternString("sprites")))
			{
				asset->RaisePersistence(persistence);
			}

			std::shared_ptr<CountedAsset> asset;
		};
	}

	TEST_F(SystemStatesTest, ReloadMakesTheScreenAgainAfterFlushingUnheldAssets)
	{
		struct Case
		{
			std::int32_t persistence;
			int loadsAfterReload;
		};
		// What lasts a state goes with the change; what lasts forever stays.
		const Case cases[] = {{AssetPersistence::Level, 2}, {AssetPersistence::State, 2}, {AssetPersistence::Forever, 1}};
		for (const Case& c : cases)
		{
			// A new handler starts without cached assets, so the first screen brings the count to
			// 1. The reload makes it 2 if the asset was flushed while no screen held it, and
			// leaves it at 1 if it was kept.
			AssetHandler assets;
			assets.RegisterAssetType<CountedAsset>("Counted");
			CountedAsset::loads = 0;
			System::RegisterScreenFactory(3, [this, &c](SystemRequestSink sink) {
				return std::make_unique<HoldingScreen>(journal_, 3, std::move(sink), c.persistence);
			});
			GoTo(3);
			EXPECT_EQ(CountedAsset::loads, 1);

			System::HandleRequest(Request(SystemRequest::SYSTEM_RELOAD_STATE));
			const int steps = RunUntilIdle();
			EXPECT_EQ(journal_.events, (std::vector<std::string>{"delete 3", "create 3"}));
			EXPECT_EQ(CountedAsset::loads, c.loadsAfterReload) << c.persistence;
			// A full fade out and in.
			EXPECT_GE(steps * Step, 0.5f);
			// The screen holds an asset of the local handler, so it must go before the handler
			// does at the end of the iteration.
			System::DeleteActiveScreen();
		}
	}

	TEST_F(SystemStatesTest, ImmediateChangeIsBlackAtOnce)
	{
		GoTo(1);
		EXPECT_EQ(System::GetTransition().fade, 0.0f);
		// The request itself sets the fade to 1, without an update. The delete and the create
		// still take one step each, as in a faded change.
		System::HandleRequest(Request(SystemRequest::SYSTEM_SET_STATE_IMMEDIATE, 4));
		EXPECT_EQ(System::GetTransition().fade, 1.0f);
		EXPECT_TRUE(journal_.events.empty());
		System::Update(Step);
		EXPECT_EQ(journal_.events, (std::vector<std::string>{"delete 1"}));
		System::Update(Step);
		EXPECT_EQ(journal_.events, (std::vector<std::string>{"delete 1", "create 4"}));
	}

	TEST_F(SystemStatesTest, LongStepsDuringFadeOutShowBlackBeforeTheSwitch)
	{
		GoTo(1);
		System::HandleRequest(Request(SystemRequest::SYSTEM_SET_STATE, 2));
		System::Update(0.1f);
		EXPECT_NEAR(System::GetTransition().fade, 0.5f, 1e-5f);
		// Clamped to 0.1 s by the update, so this is a 0.1 s step as well.
		System::Update(0.5f);
		EXPECT_EQ(System::GetTransition().fade, 1.0f);
		EXPECT_TRUE(journal_.events.empty());
		System::Update(0.1f);
		EXPECT_EQ(journal_.events, (std::vector<std::string>{"delete 1"}));

		// A step that jumps past the switch time before the fade is full only
		// fills the fade; the screen goes one step later.
		RunUntilIdle();
		journal_.events.clear();
		System::HandleRequest(Request(SystemRequest::SYSTEM_SET_STATE, 3));
		// Two steps make 0.19 s, a fade of 0.95. The third reaches 0.29 s, past the switch at 0.25
		// s, but full black has not been shown yet, so the delete waits for the fourth.
		System::Update(0.095f);
		System::Update(0.095f);
		EXPECT_NEAR(System::GetTransition().fade, 0.95f, 1e-5f);
		System::Update(0.1f);
		EXPECT_EQ(System::GetTransition().fade, 1.0f);
		EXPECT_TRUE(journal_.events.empty());
		System::Update(0.1f);
		EXPECT_EQ(journal_.events, (std::vector<std::string>{"delete 2"}));
	}

	TEST_F(SystemStatesTest, StateWithoutFactoryLeavesNoScreenAndRunsOn)
	{
		test::RegisterRecordingScreens(journal_, {4});
		GoTo(1);
		System::HandleRequest(Request(SystemRequest::SYSTEM_SET_STATE, 4));
		RunUntilIdle();
		// The change runs its whole course without a create. The id still becomes 4, and the next
		// request counts on from there to reach 5.
		EXPECT_EQ(System::GetActiveScreen(), nullptr);
		EXPECT_EQ(System::GetTransition().currentId, 4);
		EXPECT_EQ(journal_.events, (std::vector<std::string>{"delete 1"}));

		System::HandleRequest(Request(SystemRequest::SYSTEM_NEXT_STATE));
		RunUntilIdle();
		ASSERT_NE(System::GetActiveScreen(), nullptr);
		EXPECT_EQ(System::GetTransition().currentId, 5);
	}

	TEST_F(SystemStatesTest, ExitRequestCallsTheCallbackOrLogs)
	{
		System::HandleRequest(Request(SystemRequest::SYSTEM_EXIT));
		EXPECT_TRUE(log_.Contains("Received SYSTEM_EXIT event but don't have an exit callback."));
		int exits = 0;
		// Called from within HandleRequest, with no update needed. It refers to a local, so no
		// exit request may follow once this test body has ended.
		System::SetExitCallback([&] { ++exits; });
		System::HandleRequest(Request(SystemRequest::SYSTEM_EXIT));
		EXPECT_EQ(exits, 1);
		EXPECT_EQ(System::GetTransition().phase, SystemTransition::Waiting);
	}

	TEST(ErrorState, TakesNoInputAndKeepsItsSink)
	{
		int requests = 0;
		ErrorState screen([&](const SystemRequest&) { return ++requests, 0; });
		UserInput input;
		EXPECT_FALSE(screen.HandleInput(input));
		screen.GetSink()(SystemRequest{});
		EXPECT_EQ(requests, 1);
	}
}
