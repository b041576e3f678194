/*
 * Plays rumble definitions through a SimpleRumblePlayer and records each strength and duration
 * that reaches the input handler's callback. Play sends the first pulse at once, and later pulses
 * come out of Update as Step advances the time. The tests therefore compare the output list before
 * and after chosen steps. The definitions are loaded once for the suite, while the player, input
 * handler and settings are new for each test.
 */
#include "Common/Audio/Playback/SimpleRumblePlayer.h"

#include "Common/Definitions/RumbleDefinition.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Input/InputHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// The program's rumble table holds these for the whole test program.
		class SimpleRumblePlayerTest : public ::testing::Test
		{
		protected:
			static void SetUpTestSuite()
			{
				// Each pulse is a strength and then its seconds, with semicolons between pulses:
				// "two" gives 1 for 0.1 s, then 0.5 for 0.2 s.
				test::LoadTableFromText(DefinitionTable<RumbleDefinition>::Instance(), R"(<RumbleDefinitions>
					<Rumble Name="two"><Pulses>1,0.1; 0.5,0.2</Pulses></Rumble>
					<Rumble Name="strong"><Pulses>0.8,0.5</Pulses></Rumble>
					<Rumble Name="gap"><Pulses>1,0.1; 1,0; 0.5,0.1</Pulses></Rumble>
					<Rumble Name="empty"/>
					<Rumble Name="mute"><Pulses Strength="0">1,1</Pulses></Rumble>
				</RumbleDefinitions>)");
			}

			SimpleRumblePlayerTest()
			{
				// A factor of 1 leaves pulse strengths as defined, and a gamepad flavor is needed
				// because Play refuses to start with mouse and keyboard.
				settings_.Register("Input.RumbleFactor", "", Variant(1.0f), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				SettingsHandler::SetInstance(&settings_);
				input_->SetInputFlavor(InputFlavor_GamepadXbox);
				input_->SetRumbleCallback([this](float strength, float seconds) { output_.emplace_back(strength, seconds); });
			}
			// The destructor body runs before settings_ is destroyed, so the global pointer is
			// cleared in time.
			~SimpleRumblePlayerTest() override { SettingsHandler::SetInstance(nullptr); }

			void Step(float seconds)
			{
				UpdateContext update;
				update.timeStep = seconds;
				player_.Update(update);
			}

			SettingsHandler settings_;
			// Must stay above player_, which is constructed from it.
			std::shared_ptr<InputHandler> input_ = std::make_shared<InputHandler>();
			SimpleRumblePlayer player_{input_};
			std::vector<std::pair<float, float>> output_;
			test::LogCapture log_;
		};

		TEST_F(SimpleRumblePlayerTest, PulsesFollowEachOtherWithTheOvershootCarried)
		{
			const std::uint32_t handle = player_.Play("two", {});
			ASSERT_NE(handle, 0u);
			ASSERT_EQ(output_.size(), 1u);
			EXPECT_FLOAT_EQ(output_[0].first, 1.0f);
			EXPECT_FLOAT_EQ(output_[0].second, 0.1f);
			Step(0.06f);
			EXPECT_EQ(output_.size(), 1u);
			// The total of 0.12 s passes the first pulse's 0.1 s, so the second is sent. It is
			// sent with its full 0.2 s, although 0.02 s of it is already counted as used.
			Step(0.06f);
			ASSERT_EQ(output_.size(), 2u);
			EXPECT_FLOAT_EQ(output_[1].first, 0.5f);
			EXPECT_FLOAT_EQ(output_[1].second, 0.2f);
			// 0.12 s have passed: the second pulse has 0.18 s left.
			Step(0.17f);
			EXPECT_TRUE(player_.IsPlaying(handle));
			// This takes the total to 0.31 s, past the 0.3 s of both pulses. The rumble ends
			// without sending a closing zero-strength output.
			Step(0.02f);
			EXPECT_FALSE(player_.IsPlaying(handle));
			EXPECT_EQ(output_.size(), 2u);
		}

		TEST_F(SimpleRumblePlayerTest, ZeroSecondPulseIsSkippedWithoutOutput)
		{
			player_.Play("gap", {});
			// The first pulse ends here, and the small extra step keeps the result from hanging on
			// float rounding at exactly 0.1 s. Had the zero-second pulse been sent, the second
			// output would have strength 1 and not 0.5.
			Step(0.1f);
			Step(0.01f);
			ASSERT_EQ(output_.size(), 2u);
			EXPECT_FLOAT_EQ(output_[1].first, 0.5f);
		}

		TEST_F(SimpleRumblePlayerTest, SourceSetsTheStrengthOfLaterPulses)
		{
			// This source halves the strength: 0.8 becomes 0.4.
			player_.Play("strong", {1.0f, 1.0f, 1.0f, 1.0f});
			ASSERT_EQ(output_.size(), 1u);
			EXPECT_FLOAT_EQ(output_[0].first, 0.4f);

			const std::uint32_t handle = player_.Play("two", {});
			// Changing the source sends nothing for the pulse already running. The next pulse of
			// "two" picks it up: 0.5 * 0.5 = 0.25. "strong" lasts 0.5 s, so it adds no output in
			// this step.
			player_.SetSource(handle, {0.5f, 0.0f, 0.5f, 0.0f});
			EXPECT_EQ(output_.size(), 2u);
			Step(0.1f);
			ASSERT_EQ(output_.size(), 3u);
			EXPECT_FLOAT_EQ(output_[2].first, 0.25f);
		}

		TEST_F(SimpleRumblePlayerTest, NothingStartsWithoutAGamepadOrAPlayableDefinition)
		{
			struct Case
			{
				const char* name;
				InputFlavor flavor;
				const char* warning;
			};
			// A null warning means that Play must return 0 without logging a problem. Only an
			// unknown name is reported; a definition with no pulses or with strength 0 is quietly
			// not played.
			const Case cases[] = {
				{"two", InputFlavor_MouseAndKeyboard, nullptr},
				{"nothing_like_it", InputFlavor_GamepadGeneric, "WARNING: Missing rumble definition nothing_like_it\n"},
				{"empty", InputFlavor_GamepadGeneric, nullptr},
				{"mute", InputFlavor_GamepadGeneric, nullptr},
			};
			for (const Case& c : cases)
			{
				// The log keeps growing over the cases, so only the lines added after this count
				// are compared.
				const std::size_t before = log_.Problems().size();
				input_->SetInputFlavor(c.flavor);
				EXPECT_EQ(player_.Play(c.name, {}), 0u) << c.name;
				const std::vector<std::string> problems = log_.Problems();
				EXPECT_EQ(std::vector<std::string>(problems.begin() + static_cast<std::ptrdiff_t>(before), problems.end()),
					c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
					<< c.name;
			}
			EXPECT_TRUE(output_.empty());
		}

		TEST_F(SimpleRumblePlayerTest, HandlesWrapPastZeroAndStopEndsRumbles)
		{
			// The next handle is the largest 32-bit value, and the one after it would wrap to 0.
			// Since 0 means that nothing started, it is skipped and 1 is given.
			player_.SetLastHandleForTests(0xFFFFFFFEu);
			EXPECT_EQ(player_.Play("strong", {}), 0xFFFFFFFFu);
			EXPECT_EQ(player_.Play("strong", {}), 1u);
			player_.Stop(1u);
			EXPECT_FALSE(player_.IsPlaying(1u));
			EXPECT_TRUE(player_.IsPlaying(0xFFFFFFFFu));
			player_.StopAll();
			EXPECT_FALSE(player_.IsPlaying(0xFFFFFFFFu));
		}
	}
}
