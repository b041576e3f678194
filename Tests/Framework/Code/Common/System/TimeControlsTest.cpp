#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/System/SystemEvents.h"
#include "SystemTestSupport.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		namespace Switches = System::Switches;

		class TimeControlsTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				test::ResetSystemForSteps();
				test::RegisterRecordingScreens(journal_);
				// The first update makes the first screen.
				System::Update(0.0f);
				ASSERT_NE(System::GetActiveScreen(), nullptr);
			}

			void TearDown() override { test::ResetSystemForSteps(); }

			// One update and one drawn frame of the given lengths; what the
			// screen was given.
			std::pair<float, float> StepAndDraw(float step, float frameTime)
			{
				System::Update(step);
				DrawContext frame;
				frame.viewport = Viewport{};
				frame.frameTime = frameTime;
				System::Draw(frame);
				return {journal_.updateSteps.back(), journal_.frameTimes.back()};
			}

			test::ScreenJournal journal_;
		};
	}

	TEST_F(TimeControlsTest, ScaleTheStepAndTheFrameTime)
	{
		struct Case
		{
			const char* name;
			bool slowMo, speedUp, superSpeed, still;
			float step;
			float updated;  // what the screen's update gets
			float drawn;    // what its draw gets, for a frame as long as the step
		};
		const Case cases[] = {
			{"none", false, false, false, false, 1.0f / 60, 1.0f / 60, 1.0f / 60},
			{"slow motion", true, false, false, false, 1.0f / 60, 1.0f / 240, 1.0f / 240},
			{"slow motion, super speed", true, false, true, false, 1.0f / 60, 1.0f / 2400, 1.0f / 2400},
			// The update clamps to 0.1 s; the drawn frame time is not clamped.
			{"speed-up", false, true, false, false, 1.0f / 30, 0.1f, 4.0f / 30},
			{"speed-up, super speed", false, true, true, false, 1.0f / 60, 0.1f, 40.0f / 60},
			{"both cancel", true, true, false, false, 1.0f / 60, 1.0f / 60, 1.0f / 60},
			{"both cancel at super speed", true, true, true, false, 1.0f / 60, 1.0f / 60, 1.0f / 60},
			// Screens keep being updated and drawn, with no time passing.
			{"still", false, false, false, true, 1.0f / 60, 0.0f, 0.0f},
			{"still wins over speed-up", false, true, false, true, 1.0f / 60, 0.0f, 0.0f},
			{"a long step alone", false, false, false, false, 0.25f, 0.1f, 0.25f},
		};
		for (const Case& c : cases)
		{
			Switches::slowMo = c.slowMo;
			Switches::speedUp = c.speedUp;
			Switches::superSpeed = c.superSpeed;
			Switches::still = c.still;
			const double before = System::GetTotalTime();
			const auto [updated, drawn] = StepAndDraw(c.step, c.step);
			EXPECT_NEAR(updated, c.updated, 1e-6f) << c.name;
			EXPECT_NEAR(drawn, c.drawn, 1e-6f) << c.name;
			EXPECT_NEAR(System::GetTotalTime() - before, c.updated, 1e-6) << c.name;
		}
	}

	TEST_F(TimeControlsTest, StepRunsOneNormalUpdateThenStandsStill)
	{
		Switches::still = true;
		Switches::slowMo = true;
		EXPECT_EQ(StepAndDraw(1.0f / 60, 1.0f / 60), std::make_pair(0.0f, 0.0f));

		Switches::step = true;
		// Neither slowed nor sped up; the frame after it is still again.
		EXPECT_EQ(StepAndDraw(1.0f / 60, 1.0f / 60), std::make_pair(1.0f / 60, 0.0f));
		EXPECT_FALSE(Switches::step);
		EXPECT_TRUE(Switches::still);
		EXPECT_EQ(StepAndDraw(1.0f / 60, 1.0f / 60), std::make_pair(0.0f, 0.0f));

		// From a running program "step" stops it after one step as well.
		Switches::still = false;
		Switches::slowMo = false;
		Switches::step = true;
		EXPECT_EQ(StepAndDraw(1.0f / 30, 1.0f / 30).first, 1.0f / 30);
		EXPECT_EQ(StepAndDraw(1.0f / 30, 1.0f / 30).first, 0.0f);
	}

	TEST_F(TimeControlsTest, OneShotSwitchesAreOffAgainInTheSameStep)
	{
		SystemEvents events;
		SystemEvents::SetInstance(&events);
		int cleared = 0;
		int reset = 0;
		const EventConnection clearedConnection = events.debugDrawCleared.Connect([&] { ++cleared; });
		const EventConnection resetConnection = AchievementSystem::GetResetEvent().Connect([&] { ++reset; });

		Switches::step = true;
		Switches::clearDebugDraw = true;
		Switches::resetAchievements = true;
		Switches::reloadAssets = true;
		System::Update(1.0f / 60);
		EXPECT_FALSE(Switches::step);
		EXPECT_FALSE(Switches::clearDebugDraw);
		EXPECT_FALSE(Switches::resetAchievements);
		EXPECT_FALSE(Switches::reloadAssets);
		EXPECT_EQ(cleared, 1);
		EXPECT_EQ(reset, 1);

		System::Update(1.0f / 60);
		EXPECT_EQ(cleared, 1);
		EXPECT_EQ(reset, 1);
		SystemEvents::SetInstance(nullptr);
	}
}
