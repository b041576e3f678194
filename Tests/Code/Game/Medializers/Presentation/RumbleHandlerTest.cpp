/*
 * Tests how queued rumble requests are started, aimed and stopped on a rumble player. An update
 * takes the level's requests, merges positional ones of one name and starts them, and re-aims
 * those still running from earlier updates. Strength and pan of a positional rumble come from its
 * offset to the centre of the visible world rectangle, so moving the camera changes a running
 * rumble. The tests read the recording player's starts, aims and stops, or ask for a computed
 * source directly.
 */
#include "Game/Medializers/Presentation/RumbleHandler.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Definitions/RumbleDefinition.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingRumblePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float Tolerance = 1e-5f;

		// The view's centre stands at (500, 250); the bands reach 1000 (high)
		// and 2000 (low), the pan saturates 1000 to either side, and "ru_wide"
		// pans four times as fast.
		class RumbleHandlerTest : public test::SimulatorTestWorld
		{
		protected:
			static void SetUpTestSuite()
			{
				test::SimulatorTestWorld::SetUpTestSuite();
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<RumbleDefinition>::Instance(),
								  R"(<RumbleDefinitions><Rumble Name="ru_plain"/>
									<Rumble Name="ru_wide"><PanMultiplier>4</PanMultiplier></Rumble></RumbleDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			// The constants are installed before the handler is built. The view rectangle is
			// position and size, which puts its centre at (500, 250).
			RumbleHandlerTest()
			{
				constants_.rumble = Constants::Rumble{1000.0f, 1000.0f, 2000.0f, MathTools::SmoothQuadratic};
				Constants::Current = &constants_;
				game_.system.rumblePlayer = player_;
				Level().camera.visibleWorldRect = fpRect{0.0f, 0.0f, 1000.0f, 500.0f};
				auto components = std::make_shared<GameComponents>(
					game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
				handler_ = std::make_unique<RumbleHandler>(components);
			}
			~RumbleHandlerTest() override
			{
				// The handler is destroyed here by hand, because as a member it would otherwise go
				// only after the constants pointer was cleared.
				handler_.reset();
				Constants::Current = nullptr;
			}

			void Queue(const char* name, bool positional, fpVector2 at, float strength, float pan = 0.0f)
			{
				Level().rumbleRequests.push_back({InternString(name), uint8_t(positional ? 1 : 0), at, strength, pan});
			}
			// Computes the source for a made-up positional rumble without queueing or playing
			// anything, so the falloff can be checked on its own.
			RumbleSource Aimed(const char* name, fpVector2 at, float strength = 1.0f)
			{
				RumbleHandler::ActiveRumble rumble{0, true, at.x, at.y, strength, 0.0f, InternString(name)};
				return handler_->ComputeSource(rumble);
			}

			Constants constants_;
			std::shared_ptr<test::RecordingRumblePlayer> player_ = std::make_shared<test::RecordingRumblePlayer>();
			std::unique_ptr<RumbleHandler> handler_;
		};

		void ExpectSource(const RumbleSource& got, const RumbleSource& want, const std::string& what)
		{
			EXPECT_NEAR(got.strengthA, want.strengthA, Tolerance) << what;
			EXPECT_NEAR(got.panA, want.panA, Tolerance) << what;
			EXPECT_NEAR(got.strengthB, want.strengthB, Tolerance) << what;
			EXPECT_NEAR(got.panB, want.panB, Tolerance) << what;
		}

		TEST_F(RumbleHandlerTest, PositionalRequestsOfOneNamePlayOnceAtTheirMean)
		{
			Queue("ru_plain", true, {500.0f, 250.0f}, 0.2f);
			Queue("ru_plain", true, {700.0f, 250.0f}, 0.4f);
			Queue("ru_plain", true, {600.0f, 250.0f}, 0.6f);
			handler_->Update();
			ASSERT_EQ(player_->calls.size(), 1u);
			EXPECT_EQ(player_->calls[0].name, "ru_plain");
			ASSERT_EQ(handler_->GetActive().size(), 1u);
			// The mean x is (500 + 700 + 600) / 3 = 600, the mean strength (0.2 + 0.4 + 0.6) / 3 =
			// 0.4.
			EXPECT_FLOAT_EQ(handler_->GetActive()[0].x, 600.0f);
			EXPECT_FLOAT_EQ(handler_->GetActive()[0].strength, 0.4f);
			// 100 to the right: high E(0.9), low E(0.95), pan 0.1.
			ExpectSource(player_->calls[0].source, {0.4f * 0.99f, 0.1f, 0.4f * 0.9975f, 0.1f}, "mean");
			EXPECT_TRUE(Level().rumbleRequests.empty());
		}

		TEST_F(RumbleHandlerTest, ThePositionalSourceFallsOffAndPansFromTheViewCentre)
		{
			struct Case
			{
				const char* what;
				const char* name;
				fpVector2 at;
				RumbleSource want;
			};
			// The easing is 1 - t * t, with t the distance over the band's reach. At 300 to the
			// right the high band has t = 0.3 and gives 0.91, the low band 0.15 and 0.9775. The
			// multiplier acts on the pan alone: 0.3 * 4 = 1.2, held at 1.
			const Case cases[] = {
				{"at the centre", "ru_plain", {500.0f, 250.0f}, {1.0f, 0.0f, 1.0f, 0.0f}},
				{"beyond both bands", "ru_plain", {500.0f, 2600.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
				{"far right", "ru_plain", {3500.0f, 250.0f}, {0.0f, 1.0f, 0.0f, 1.0f}},
				{"far left", "ru_plain", {-2500.0f, 250.0f}, {0.0f, -1.0f, 0.0f, -1.0f}},
				{"multiplied past the range", "ru_wide", {800.0f, 250.0f}, {0.91f, 1.0f, 0.9775f, 1.0f}},
				{"multiplied within", "ru_wide", {550.0f, 250.0f}, {0.9975f, 0.2f, 0.999375f, 0.2f}},
			};
			for (const Case& c : cases)
				ExpectSource(Aimed(c.name, c.at), c.want, c.what);
		}

		TEST_F(RumbleHandlerTest, RangesOfZeroNeitherFallOffNorPan)
		{
			// Replaced after the handler was built, so this also needs the handler to read the
			// constants when it computes. Zero and negative ranges must not be divided by: at 2000
			// away the strength stays 0.5 and the pan 0.
			constants_.rumble = Constants::Rumble{0.0f, 0.0f, -5.0f, MathTools::SmoothQuadratic};
			ExpectSource(Aimed("ru_plain", {2500.0f, 250.0f}, 0.5f), {0.5f, 0.0f, 0.5f, 0.0f}, "no ranges");
		}

		TEST_F(RumbleHandlerTest, ANonPositionalRumbleKeepsItsStrengthAndPan)
		{
			Queue("ru_plain", false, {5000.0f, 0.0f}, 0.3f, -0.5f);
			handler_->Update();
			// The view moves far away between the updates; neither this nor the request's own
			// position may alter a flat rumble.
			Level().camera.visibleWorldRect = fpRect{4000.0f, 0.0f, 1000.0f, 500.0f};
			handler_->Update();
			ASSERT_EQ(player_->calls.size(), 1u);
			ExpectSource(player_->calls[0].source, {0.3f, -0.5f, 0.3f, -0.5f}, "started");
			// Two updates but one aim: a rumble is not aimed again in the update that starts it.
			ASSERT_EQ(player_->aims.size(), 1u);
			ExpectSource(player_->aims[0].source, {0.3f, -0.5f, 0.3f, -0.5f}, "re-aimed");
		}

		TEST_F(RumbleHandlerTest, FinishedRumblesAreDroppedAndTheOthersFollowTheCamera)
		{
			Queue("ru_plain", true, {500.0f, 250.0f}, 1.0f);
			// A different name at the same place, so the two are not merged and get handles 1 and
			// 2.
			Queue("ru_wide", true, {500.0f, 250.0f}, 1.0f);
			handler_->Update();
			ASSERT_EQ(player_->calls.size(), 2u);
			player_->Finish(1);
			Level().camera.visibleWorldRect = fpRect{-400.0f, 0.0f, 1000.0f, 500.0f};  // centre 100 left
			handler_->Update();
			ASSERT_EQ(handler_->GetActive().size(), 1u);
			ASSERT_EQ(player_->aims.size(), 1u);
			// The finished rumble is dropped before aiming, so only handle 2 is aimed. Its pan
			// would be 400 / 1000 * 4 = 1.6 and is held at 1.
			EXPECT_EQ(player_->aims[0].handle, 2u);
			// 400 to the right, four times: saturated.
			EXPECT_FLOAT_EQ(player_->aims[0].source.panA, 1.0f);
		}

		TEST_F(RumbleHandlerTest, NothingQueuedAndNothingPlayingCallsNothing)
		{
			handler_->Update();
			// A second idle update, in case the first left something behind for the next to act
			// on.
			handler_->Update();
			EXPECT_EQ(player_->CallCount(), 0u);
		}

		TEST_F(RumbleHandlerTest, GoingStopsEveryRumbleItStarted)
		{
			Queue("ru_plain", false, {0.0f, 0.0f}, 1.0f);
			Queue("ru_wide", true, {0.0f, 0.0f}, 1.0f);
			handler_->Update();
			// Destroys the handler while both rumbles run. The reset in the fixture's destructor
			// then finds an empty pointer and does nothing.
			handler_.reset();
			EXPECT_EQ(player_->stopped, (std::vector<std::uint32_t>{1, 2}));
		}
	}
}
