/*
 * Tests how the camera simulator places the view: following the player through a soft and a hard
 * zone, focus points, requested targets with their pans, camera limits, and zoom with the field of
 * view. Each test sets constants and level data, spawns a player, posts requests and calls Run,
 * then reads the camera state kept in the level. That state carries over from step to step, so
 * tests looping over cases put back whatever an earlier case could have left behind. Run takes
 * game time and real time separately, because limit glides go on while the game is paused.
 */
#include "Game/Simulators/Presentation/CameraSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Shared/MathTools.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float Tolerance = 1e-3f;

		class CameraSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			// The zones are x, y, width and height around the view's centre, so the soft one
			// reaches 100 each way and the hard one 400 across and 300 up and down. A pan speed of
			// 100 makes 1000 units take 10 s at speed 1.
			CameraSimulatorTest()
			{
				game_.constants.cameraBounds.soft = {-100.0f, -100.0f, 200.0f, 200.0f};
				game_.constants.cameraBounds.hard = {-400.0f, -300.0f, 800.0f, 600.0f};
				game_.constants.cameraBounds.softSpeed = 2.0f;
				game_.constants.camera.panSpeed = 100.0f;
				camera.SetViewport(View(1920.0f, 1080.0f));
			}

			// The virtual size stays 1920 x 1080 whatever the screen size, so a different width
			// changes the aspect ratio and not the virtual size.
			static Viewport View(float width, float height, bool letterbox = false)
			{
				Viewport view;
				view.fillRect = {0.0f, 0.0f, width, height};
				view.marginRect = view.fillRect;
				view.virtualSize = {1920.0f, 1080.0f};
				view.letterbox = letterbox;
				return view;
			}

			// The player's centre at the point (its bounds are empty). Announced
			// to the camera alone, as the component-added event would: the
			// other simulations' reactions to a player are not for this suite.
			Entity& Player(const fpVector2& at, bool announce = false)
			{
				// Each call spawns a new entity and makes it the player. Earlier ones stay in the
				// world but are no longer followed.
				Entity& player = Spawn({}, {1.0f, 0.0f}, [&](Entity& e) { e.position = at; });
				Level().playerId = player.id;
				if (announce)
				{
					// A temporary component with its owner set is enough here, as it has to last
					// only for the call.
					PlayerComponent component;
					component.owner = &player;
					camera.OnPlayerAdded(component);
				}
				return player;
			}

			// The first step is game time and the second real time. A negative raw means both are
			// the same; dt 0 with a positive raw is a paused game whose clock on the wall still
			// runs.
			void Run(float dt, float raw = -1.0f) { camera.Update(Step(dt), Step(raw < 0.0f ? dt : raw)); }

			// A limit along x = 0 whose front is x < 0.
			CameraLimit& AddWall(int32_t flags, const std::string& name = "wall")
			{
				CameraLimit& limit = Level().level.cameraLimits.emplace_back();
				limit.name = name;
				limit.from = {0.0f, -5000.0f};
				limit.to = {0.0f, 5000.0f};
				// As the tests below show, 0 is a plain limit, 1 one that pushes even when the
				// player is behind it, and 4 one that counts on small screens alone.
				limit.flags = flags;
				limit.extent = 240.0f;
				return limit;
			}

			// Without arguments this is the camera state held by the level, not the viewport
			// builder above.
			CameraView& View() { return Level().camera; }
			float X() { return View().position.x; }

			CameraSimulator camera{Collection(), World()};
		};

		// One step of 0.1 s from the origin; soft zone ±100, hard zone ±400
		// wide, "SoftSpeed" 2.
		TEST_F(CameraSimulatorTest, SoftCameraFollowsByOvershootAndHardZoneHoldsThePlayer)
		{
			struct Case
			{
				const char* what;
				fpVector2 player;
				bool crossed;
				int conversation;  // -1 none, else its follow byte
				fpVector2 expected;
			};
			// In the row at 101 the overshoot is 1, for which the formula gives (1 / 300 × 0.9 +
			// 0.1) × 2 × 0.1, about 0.02. The least pace of 20 units a second is larger and wins:
			// 2 units in 0.1 s, or 8 at four times the pace.
			const Case cases[] = {
				// 180 by the soft follow (full urgency), then pulled to 1000 - 400.
				{"beyond the hard zone", {1000.0f, 0.0f}, false, -1, {600.0f, 0.0f}},
				{"beyond it after a limit crossing", {1000.0f, 0.0f}, true, -1, {180.0f, 0.0f}},
				// (50 / 300 × 0.9 + 0.1) × 2 × 0.1 of the 50 overshoot.
				{"between the zones", {150.0f, 0.0f}, false, -1, {2.5f, 0.0f}},
				{"just past the soft zone moves 20 units a second", {101.0f, 0.0f}, false, -1, {2.0f, 0.0f}},
				{"a conversation without its follow byte goes four times as fast", {101.0f, 0.0f}, false, 0,
					{8.0f, 0.0f}},
				{"with the byte set at the normal pace", {101.0f, 0.0f}, false, 1, {2.0f, 0.0f}},
				{"inside the soft zone within 0.1 it snaps", {0.05f, -0.05f}, false, -1, {0.05f, -0.05f}},
				{"inside the soft zone further out it stays", {50.0f, 0.0f}, false, -1, {0.0f, 0.0f}},
			};
			for (const Case& c : cases)
			{
				// The view and its crossing flag outlive a case, and the expected values hold for
				// a start at the origin.
				View().position = {0.0f, 0.0f};
				View().extraFlag = c.crossed ? 1 : 0;
				Level().activeSequences.clear();
				if (c.conversation >= 0)
				{
					auto conversation = std::make_shared<SequenceConversation>();
					conversation->cameraFollow = static_cast<uint8_t>(c.conversation);
					Level().activeSequences.push_back(conversation);
				}
				Player(c.player);
				Run(0.1f);
				EXPECT_NEAR(X(), c.expected.x, Tolerance) << c.what;
				EXPECT_NEAR(View().position.y, c.expected.y, Tolerance) << c.what;
			}
		}

		TEST_F(CameraSimulatorTest, FocusWithoutBlendTimeTakesFullEffectAtOnceAndLeavesAtOnce)
		{
			Player({0.0f, 0.0f});
			// The weight of 0.5 puts the follow point at 1000, midway between the player and 2000.
			// The last two arguments are the blend times, and 0 lets the progress jump to 1 or
			// back to 0 within one step.
			camera.SetFocusPoint({2000.0f, 0.0f}, 5000.0f, 0.5f, 0.0f, 0.0f);
			Run(0.1f);
			EXPECT_EQ(camera.focusProgress, 1.0f);
			// The follow point is half-way to the focus: as a player at 1000.
			EXPECT_NEAR(X(), 600.0f, Tolerance);
			camera.ClearFocus();
			Run(0.1f);
			EXPECT_EQ(camera.focusProgress, 0.0f);
		}

		TEST_F(CameraSimulatorTest, HighestPriorityThenNearestThenEarliestRequestWins)
		{
			struct Request
			{
				fpVector2 at;
				int32_t priority;
			};
			struct Case
			{
				std::vector<Request> requests;
				float expectedX;
			};
			// In the first row priority decides, as both points are equally far. In the second the
			// priorities match and 100 units beat 500. In the third all is equal, so the request
			// posted first is kept.
			const Case cases[] = {
				{{{{500.0f, 0.0f}, 1}, {{-500.0f, 0.0f}, 2}}, -500.0f},
				{{{{500.0f, 0.0f}, 1}, {{-100.0f, 0.0f}, 1}}, -100.0f},
				{{{{300.0f, 0.0f}, 1}, {{-300.0f, 0.0f}, 1}}, 300.0f},
			};
			Player({0.0f, 0.0f});
			for (const Case& c : cases)
			{
				View().position = {0.0f, 0.0f};
				for (const Request& r : c.requests)
					camera.RequestTarget(r.at, r.priority, true, 1.0f, MathTools::Linear);
				// The targets are posted as immediate, so one step puts the view on the winner.
				// The step also empties the list, so a losing request does not compete again
				// later.
				Run(0.1f);
				EXPECT_NEAR(X(), c.expectedX, Tolerance);
				EXPECT_TRUE(camera.requests.empty());
			}
		}

		TEST_F(CameraSimulatorTest, SpeedOneCapsThePanAtItsMaximumTimeOtherSpeedsDoNot)
		{
			game_.constants.camera.panMaxTime = 2.0f;
			struct Case
			{
				float speed;
				float expectedX;  // after 1 s of a linear pan to 1000
			};
			// At 100 units a second the pan would take 10 s. Speed exactly 1 is capped at 2 s, so
			// 1 s covers half, 500. Speed 1.0001 is not capped and covers 100.01, and speed 2
			// covers 200.
			const Case cases[] = {{1.0f, 500.0f}, {1.0001f, 100.01f}, {2.0f, 200.0f}};
			Player({0.0f, 0.0f});
			for (const Case& c : cases)
			{
				View().position = {0.0f, 0.0f};
				// Drops the pan of the previous case, which would otherwise be carried on from its
				// own start.
				camera.transition.reset();
				camera.RequestTarget({1000.0f, 0.0f}, 0, false, c.speed, MathTools::Linear);
				Run(1.0f);
				EXPECT_NEAR(X(), c.expectedX, 0.01f) << c.speed;
			}
		}

		TEST_F(CameraSimulatorTest, RestingOnATargetIsReportedThenReleasedCameraPansBackAndFollows)
		{
			test::LogCapture log;
			Player({0.0f, 0.0f});
			EXPECT_EQ(camera.RequestTarget({0.005f, 0.0f}, 0, false, 1.0f, MathTools::Linear), 0.0f);
			Run(0.5f);
			// The return value is the time the view has rested on the target. It is 0 at first and
			// 0.5 after one step; being 0.005 away already counts as having arrived.
			EXPECT_EQ(camera.RequestTarget({0.005f, 0.0f}, 0, false, 1.0f, MathTools::Linear), 0.5f);
			Run(0.5f);
			EXPECT_TRUE(camera.IsTargetActive());

			camera.RequestTarget({1000.0f, 0.0f}, 0, true, 1.0f, MathTools::Linear);
			Run(0.5f);
			EXPECT_NEAR(X(), 1000.0f, Tolerance);
			// No more posts: 10 s back at 100 units a second, eased.
			Run(5.0f);
			// Half the time of the eased way back is also half the distance, so 5 of 10 s leave
			// the view at 500.
			EXPECT_NEAR(X(), 500.0f, Tolerance);
			EXPECT_TRUE(camera.IsTargetActive());
			EXPECT_TRUE(log.Contains("Target camera activated. Source: 1000;0, target: 0;0"));
			// The second half ends the pan, and with it the target camera; from here the view
			// follows the player again.
			Run(5.0f);
			EXPECT_NEAR(X(), 0.0f, Tolerance);
			EXPECT_FALSE(camera.IsTargetActive());
		}

		TEST_F(CameraSimulatorTest, OnlyAHigherPriorityRequestCancelsAScriptHold)
		{
			// The hold is set directly, in place of the script that would start it.
			camera.holdTime = 5.0f;
			camera.holdPriority = 3;
			camera.RequestTarget({100.0f, 0.0f}, 3, false, 1.0f, 0);
			EXPECT_EQ(camera.holdTime, 5.0f);
			Run(1.0f);
			EXPECT_EQ(X(), 0.0f);
			// The hold is cancelled by the request itself, before any step. An equal priority, as
			// above, is not enough. INT_MIN, the lowest int, then stands for no hold.
			camera.RequestTarget({100.0f, 0.0f}, 4, false, 1.0f, 0);
			EXPECT_EQ(camera.holdTime, 0.0f);
			EXPECT_EQ(camera.holdPriority, INT_MIN);
		}

		// The soft and hard zones of size 0 put the camera on the player every
		// step; 10 s of real time per step ends any glide at once.
		TEST_F(CameraSimulatorTest, LimitThePlayerSpawnedBehindPushesOnlyOnceTheViewLeftIt)
		{
			game_.constants.cameraBounds.soft = {};
			game_.constants.cameraBounds.hard = {};
			AddWall(0);
			// Announcing the player moves the view to it without a step, and marks the limit as
			// crossed because 500 lies behind its front.
			Entity& player = Player({500.0f, 0.0f}, true);
			EXPECT_EQ(Level().level.cameraLimits[0].crossed, 1);
			EXPECT_NEAR(X(), 500.0f, Tolerance);
			struct Move
			{
				float playerX;
				float expectedX;
			};
			// The view is 1920 wide, so at -500 its right edge is at -500 + 960 = 460, past the
			// limit at 0. At -2000 the edge is at -1040, which clears the limit and lets it push
			// again.
			const Move moves[] = {
				// In front again: released; the view keeps its place and glides.
				{-500.0f, 500.0f},
				{-500.0f, -500.0f},  // not pushed while it still touches the limit
				{-2000.0f, -2000.0f},  // clear of it
				{-500.0f, -960.0f},   // touching again: pushed out by its 460 overlap
			};
			for (const Move& m : moves)
			{
				player.position.x = m.playerX;
				Run(0.1f, 10.0f);
				EXPECT_NEAR(X(), m.expectedX, Tolerance) << m.playerX;
			}
		}

		TEST_F(CameraSimulatorTest, LimitSwitchedOffGlidesAwayInRealTimeEvenWhilePaused)
		{
			game_.constants.cameraBounds.soft = {};
			game_.constants.cameraBounds.hard = {};
			AddWall(0);
			Player({-500.0f, 0.0f});
			Run(0.1f);
			EXPECT_NEAR(X(), -960.0f, Tolerance);
			camera.SetLimitEnabled("wall", false);
			// The first step after the switch still shows the old place and takes in the change.
			// The next one starts the glide, which in 1/60 s leaves 0.92 of the 460 units: -500 -
			// 423.2 = -923.2.
			Run(0.0f, 1.0f / 60.0f);
			EXPECT_NEAR(X(), -960.0f, Tolerance);
			Run(0.0f, 1.0f / 60.0f);
			EXPECT_NEAR(X(), -500.0f - 460.0f * 0.92f, 0.01f);
			EXPECT_EQ(Level().level.cameraLimits[0].changed, 0);
		}

		TEST_F(CameraSimulatorTest, HardLimitsAlwaysPushSmallScreenOnesOnlyOnSmallScreens)
		{
			game_.constants.cameraBounds.soft = {};
			game_.constants.cameraBounds.hard = {};
			struct Case
			{
				int32_t flags;
				bool smallScreen;
				float playerX;
				float expectedX;
			};
			const Case cases[] = {
				{1, false, 500.0f, -960.0f},  // hard: behind it or not, pushed
				{0, false, -500.0f, -960.0f},
				{4, false, -500.0f, -500.0f},
				{4, true, -500.0f, -960.0f},
			};
			for (const Case& c : cases)
			{
				// A fresh wall for each case, so neither its flags nor its crossed state come from
				// the one before. The view needs no reset, because zones of size 0 put it on the
				// player.
				Level().level.cameraLimits.clear();
				AddWall(c.flags);
				game_.constants.smallScreen = c.smallScreen;
				Player({c.playerX, 0.0f});
				Run(0.1f);
				EXPECT_NEAR(X(), c.expectedX, Tolerance) << c.flags << " " << c.smallScreen;
			}
		}

		TEST_F(CameraSimulatorTest, ClampingAPointMovesItOutOfLimitsAndChangesNothing)
		{
			CameraLimit& limit = AddWall(0);
			// The point is taken as the centre of a view, so it moves by the 460 units that such a
			// view would overlap the wall. The limit's own state and the real view stay as they
			// were.
			const fpVector2 clamped = camera.ClampToLimits({-500.0f, 0.0f});
			EXPECT_NEAR(clamped.x, -960.0f, Tolerance);
			EXPECT_EQ(limit.crossed, 0);
			EXPECT_EQ(limit.released, 0);
			EXPECT_EQ(X(), 0.0f);
			// A point behind the limit is left where it is.
			EXPECT_NEAR(camera.ClampToLimits({500.0f, 0.0f}).x, 500.0f, Tolerance);
		}

		TEST_F(CameraSimulatorTest, ZoomHasAFloorAndWideScreensKeepTheSixteenByNineAngle)
		{
			const float base = game_.constants.camera.GetFieldOfViewRadians();
			// The tangent of the half angle shrinks by the ratio of the aspects, 1.7778 / 2.3704 =
			// 0.75, so a wider screen shows no wider horizontal angle than 16:9.
			const float wide = 2.0f * std::atan(std::tan(base * 0.5f) * 1.7777778f / (2560.0f / 1080.0f));
			struct Case
			{
				Viewport view;
				float fieldOfView;
			};
			// Letterboxing keeps the base angle even on a wide screen, and so does a height of 0,
			// for which there is no aspect ratio to work with.
			const Case cases[] = {
				{View(1920.0f, 1080.0f), base},
				{View(2560.0f, 1080.0f), wide},
				{View(2560.0f, 1080.0f, true), base},
				{View(1920.0f, 0.0f), base},
			};
			for (const Case& c : cases)
			{
				camera.SetViewport(c.view);
				Run(0.1f);
				EXPECT_NEAR(View().fieldOfView, c.fieldOfView, 1e-5f) << c.view.fillRect.width;
			}

			camera.SetViewport(View(1920.0f, 1080.0f));
			// A bias this low brings the zoom down to its floor of 0.05, where 1920 / 0.05 = 38400
			// units are visible across.
			game_.constants.zoomBias = -2.0f;
			Run(0.1f);
			EXPECT_NEAR(View().visibleWorldRect.width, 1920.0f / 0.05f, 0.5f);
		}

		TEST_F(CameraSimulatorTest, ViewportOrZoomBiasChangeStartsTheNextViewWithoutMotion)
		{
			Entity& player = Player({0.0f, 0.0f});
			Run(0.1f);
			struct Case
			{
				const char* what;
				int change;  // 0 none, 1 viewport, 2 zoom bias
				bool still;
			};
			// The plain row after the viewport change shows that the restart lasts for one step:
			// the following view has motion again.
			const Case cases[] = {
				{"no change", 0, false}, {"viewport", 1, true}, {"no change", 0, false}, {"zoom bias", 2, true}};
			float x = 0.0f;
			for (const Case& c : cases)
			{
				// The player jumps 1000 units in each case, so the two origins can match only if
				// the previous view was started anew. The moving x also gives each new viewport a
				// different width.
				x += 1000.0f;
				player.position.x = x;
				if (c.change == 1)
					camera.SetViewport(View(1600.0f + x * 0.01f, 900.0f));
				if (c.change == 2)
					game_.constants.zoomBias += 0.5f;
				Run(0.1f);
				const auto& views = Level().cameraViews;
				EXPECT_EQ(views.previousView.origin == views.currentView.origin, c.still) << c.what;
			}
		}
	}
}
