/*
 * These tests follow notifications through the queue: Push leaves them pending, Update takes them
 * in, ages them and drops the expired ones, and Draw stacks those of one view in a column below
 * its safe-area corner. Recording notifications and a recording batch show what the queue did, and
 * the later tests check the fading and drawing of a real text notification. The queue, the
 * viewports and the settings instance are shared by the whole process, so the fixture sets them up
 * and puts them back around each test. Within a test, an Update has to come between posting and
 * drawing.
 */
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Overlay/Notification.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontFile.h"
#include "Common/Graphics/Viewport.h"
#include "Common/System/SystemComponents.h"

#include "Support/RecordingLogSink.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		// A notification of a fixed size that records what the queue does
		// with it.
		class RecordingNotification : public Notification
		{
		public:
			explicit RecordingNotification(float height = 20.0f) : height_(height) {}

			void Update(float dt) override { updates.push_back(dt); }
			fpVector2 GetSize() const override { return fpVector2{50.0f, height_}; }
			void Draw(fpVector2 position, DrawContext&) override { drawnAt.push_back(position); }

			std::vector<float> updates;
			std::vector<fpVector2> drawnAt;

		private:
			float height_;
		};

		// View 0 with its margin rectangle at (10, 20), 1000 by 500, and the
		// safe-area setting; every notification a test posts is dropped again
		// at its end, as the queue lives for the whole process.
		class NotificationsTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				ResetViewports();
				GetViewports().at(0).marginRect = fpRect{10.0f, 20.0f, 1000.0f, 500.0f};
				// The global instance points at a member of the fixture, so TearDown has to clear
				// it before the fixture is destroyed.
				SettingsHandler::SetInstance(&settings_);
				settings_.Register("Screen.SafeAreaScale", "", Variant(0.0f), SettingsHandler::Temporary,
					SettingsHandler::Internal);
			}

			void TearDown() override
			{
				for (const std::shared_ptr<Notification>& notification : posted_)
				{
					// Timed with nothing left, it is dropped by the next Update. This works for
					// one still pending as well, because an Update takes in and ages in the same
					// step.
					notification->timed = true;
					notification->remainingTime = 0.0f;
				}
				// A count of 0 proves that nothing is handed on to the next test.
				EXPECT_EQ(Notifications::Update(0.0f), 0);
				Notifications::HideSwitch = false;
				SettingsHandler::SetInstance(nullptr);
				ResetViewports();
			}

			template <class T>
			std::shared_ptr<T> Post(std::shared_ptr<T> notification)
			{
				// TearDown can only expire what is listed here. A test that calls
				// Notifications::Push itself must add the notification to this list by hand.
				posted_.push_back(notification);
				Notifications::Push(notification);
				return notification;
			}

			// One drawn view 0 into the batch.
			void DrawView()
			{
				DrawContext context;
				context.quadBatch = &batch_;
				Notifications::Draw(context);
			}

			SettingsHandler settings_;
			std::vector<std::shared_ptr<Notification>> posted_;
			test::RecordingTextureBatch batch_;
		};

		TEST_F(NotificationsTest, APostFromAnotherThreadShowsAfterTheNextUpdateAndTwiceWhenPostedTwice)
		{
			SystemComponents components;
			Notifications::Initialize(components);
			EXPECT_EQ(Notifications::GetSystemComponents(), &components);

			auto notification = std::make_shared<RecordingNotification>();
			posted_.push_back(notification);
			std::thread poster([notification] {
				Notifications::Push(notification);
				Notifications::Push(notification);
			});
			// Joining first makes sure both posts have happened, so the empty drawing below is due
			// to the missing Update and not to timing.
			poster.join();

			DrawView();
			EXPECT_TRUE(notification->drawnAt.empty()) << "still pending";
			EXPECT_TRUE(batch_.Passes().empty()) << "nothing shown: the batch is not even begun";

			// The result counts entries still in the queue, so one object posted twice counts as
			// 2.
			EXPECT_EQ(Notifications::Update(0.02f), 2);
			EXPECT_EQ(notification->updates.size(), 2u) << "moved and updated in the same step";
			// The margin corner is (10, 20), so the first entry lands at (90, 100). The second
			// follows at 100 + 20 (its neighbour's height) + 3 = 123.
			DrawView();
			// A column 80 right of and below the corner, 3 between neighbours.
			EXPECT_EQ(notification->drawnAt, (std::vector<fpVector2>{{90.0f, 100.0f}, {90.0f, 123.0f}}));
			// The whole column shares a single Begin and End.
			ASSERT_EQ(batch_.Passes().size(), 1u);
			EXPECT_TRUE(batch_.Passes()[0].ended);
			EXPECT_EQ(batch_.Passes()[0].blendMode, 1);
		}

		TEST_F(NotificationsTest, TimedNotificationsAgeAndDropWhileUntimedOnesStay)
		{
			auto untimed = Post(std::make_shared<RecordingNotification>());
			auto timed = Post(std::make_shared<RecordingNotification>());
			// A duration of 1.7 leaves 2.5 seconds on the timer, 0.8 more than was asked for.
			timed->StartTimer(1.7f);
			timed->StartTimer(5.0f);
			EXPECT_FLOAT_EQ(timed->remainingTime, 2.5f) << "a running timer is not started again";
			// Shown in no view that draws, yet aged all the same.
			auto elsewhere = Post(std::make_shared<RecordingNotification>());
			elsewhere->viewIndex = 3;
			elsewhere->StartTimer(1.7f);

			// Four steps bring the timers from 2.5 down to 0.5, so all three entries are still
			// counted. The fifth uses up the rest and leaves just the untimed one.
			for (int step = 1; step <= 4; ++step)
				EXPECT_EQ(Notifications::Update(0.5f), 3) << step;
			EXPECT_EQ(Notifications::Update(0.5f), 1) << "2.5 s after the start";
			EXPECT_EQ(timed->updates.size(), 5u) << "updated in the step that drops it";
			// A thousand seconds pass to show that age alone does not remove an untimed
			// notification.
			for (int step = 0; step < 100; ++step)
				Notifications::Update(10.0f);
			EXPECT_EQ(Notifications::Update(10.0f), 1);

			DrawView();
			EXPECT_EQ(untimed->drawnAt.size(), 1u);
			EXPECT_TRUE(elsewhere->drawnAt.empty());
		}

		TEST_F(NotificationsTest, TheColumnStartsAtTheSafeAreaCornerAndTheSwitchHidesIt)
		{
			auto first = Post(std::make_shared<RecordingNotification>(10.0f));
			auto second = Post(std::make_shared<RecordingNotification>(30.0f));
			auto other = Post(std::make_shared<RecordingNotification>(1000.0f));
			other->viewIndex = 1;
			Notifications::Update(0.0f);
			// Order of posting, and another view's notification takes no room.
			std::swap(posted_[1], posted_[2]);

			// A scale of 0.1 moves the corner in by half of that share on each axis: 10 + 1000 *
			// 0.05 + 80 = 140 and 20 + 500 * 0.05 + 80 = 125.
			struct Case
			{
				float safeArea;
				fpVector2 corner;
			} cases[] = {{0.0f, {90.0f, 100.0f}}, {0.1f, {140.0f, 125.0f}}};
			for (const Case& c : cases)
			{
				settings_.Set("Screen.SafeAreaScale", Variant(c.safeArea));
				// Emptied for each case, so that the comparison sees this case's single position.
				first->drawnAt.clear();
				second->drawnAt.clear();
				DrawView();
				EXPECT_EQ(first->drawnAt, std::vector<fpVector2>{c.corner}) << c.safeArea;
				// The first is 10 high and the gap is 3, so the second starts 13 lower.
				EXPECT_EQ(second->drawnAt, (std::vector<fpVector2>{{c.corner.x, c.corner.y + 13.0f}})) << c.safeArea;
				// What a look at the screen is told lies where it was drawn.
				const std::vector<Notifications::Placed> shown = Notifications::Shown(GetViewports()[0].marginRect, 0);
				// Three are queued, but the one for view 1 is left out.
				ASSERT_EQ(shown.size(), 2u);
				EXPECT_EQ(shown[0].notification, first);
				EXPECT_EQ(shown[0].rect, (fpRect{c.corner.x, c.corner.y, 50.0f, 10.0f})) << c.safeArea;
				EXPECT_EQ(shown[1].rect, (fpRect{c.corner.x, c.corner.y + 13.0f, 50.0f, 30.0f})) << c.safeArea;
			}
			EXPECT_TRUE(other->drawnAt.empty());

			// The switch is static and outlasts the test; TearDown turns it off again.
			Notifications::HideSwitch = true;
			batch_.Reset();
			DrawView();
			EXPECT_TRUE(batch_.Passes().empty());
			// Still the one position from the last case, so the hidden draw added none.
			EXPECT_EQ(first->drawnAt.size(), 1u);
		}

		// A text notification over a one-line layout in a font of 8 by 16
		// glyphs.
		class FontLayoutNotificationTest : public NotificationsTest
		{
		protected:
			void SetUp() override
			{
				// The base class comes first: it provides the viewports and settings that the
				// queue needs for drawing.
				NotificationsTest::SetUp();
				FontFileData data;
				data.lineHeight = 20;
				data.defaultCode = '?';
				// The space is not in this range; the text laid out below does without one.
				for (std::uint32_t code = '!'; code <= '~'; ++code)
					data.glyphs.push_back(FontGlyph{code, 0, 0, 8, 16, 1, 2, 10});
				ApplyFontFileData(data, "Fonts/notification_test.fnt", font_);
				font_.page = Texture(test::MakeTestPhysicalTexture(1, {256.0f, 256.0f}));
				FontLayout::LayoutUnwrapped(nullptr, font_, layout_, "Saving", fpRect{0.0f, 0.0f, 400.0f, 40.0f}, 8);
			}

			Font font_;
			FontLayoutPtr layout_;
		};

		TEST_F(FontLayoutNotificationTest, ItFadesInWithinATenthOfASecondAndOutByItsCurve)
		{
			// Opacity grows by dt / 0.1 and stops at 1: 0.05 gives 0.5, while 0.25 gives 1 and not
			// 2.5.
			struct Step
			{
				float dt;
				float alpha;
			} steps[] = {{0.05f, 0.5f}, {0.1f, 1.0f}, {0.25f, 1.0f}};
			for (const Step& s : steps)
			{
				// A new notification for each step, as opacity builds up from 0 over its updates.
				FontLayoutNotification notification(layout_, 1.0f);
				EXPECT_EQ(notification.alpha, 0.0f);
				notification.Update(s.dt);
				EXPECT_FLOAT_EQ(notification.alpha, s.alpha) << s.dt;
			}

			// The factor is the curve applied to remaining / fadeTime, held between 0 and 1: 0.4 /
			// 0.8 gives 0.5 on the linear curve and 0.25 on the quadratic one. A fade time of 0 or
			// less gives 1 without regard to the curve, even for curve 99. With a positive fade
			// time, the curve numbers 12 and -1 give 0.
			struct Fade
			{
				float fadeTime;
				std::int32_t curve;
				float remaining;
				float factor;
			} fades[] = {
				{0.8f, MathTools::Linear, 0.4f, 0.5f},
				{0.8f, MathTools::Linear, 5.0f, 1.0f},
				{0.8f, MathTools::Linear, -1.0f, 0.0f},
				{0.8f, MathTools::Quadratic, 0.4f, 0.25f},
				{0.0f, MathTools::Linear, 0.1f, 1.0f},
				{-1.0f, 99, 0.1f, 1.0f},
				{0.8f, 12, 0.4f, 0.0f},
				{0.8f, -1, 0.4f, 0.0f},
			};
			for (const Fade& f : fades)
			{
				FontLayoutNotification notification(layout_, 1.0f);
				notification.fadeTime = f.fadeTime;
				notification.fadeCurve = static_cast<MathTools::InterpolationMethodEnum>(f.curve);
				notification.remainingTime = f.remaining;
				EXPECT_FLOAT_EQ(notification.GetFadeFactor(), f.factor) << f.fadeTime << " " << f.curve;
			}
		}

		TEST_F(FontLayoutNotificationTest, TheTextBoxBeginsAtThePositionInWhiteAtItsOpacity)
		{
			auto notification = Post(std::make_shared<FontLayoutNotification>(layout_, 1.7f));
			EXPECT_TRUE(notification->timed);
			EXPECT_FLOAT_EQ(notification->remainingTime, 2.5f);
			EXPECT_EQ(notification->GetSize(), (fpVector2{layout_->bounds.width, layout_->bounds.height}));
			// A tenth of a second completes the fade-in, and the fade time of 0 set next rules out
			// any fade-out, so the colour is plain white.
			Notifications::Update(0.1f);
			notification->fadeTime = 0.0f;
			DrawView();
			// One quad for each letter of "Saving".
			ASSERT_EQ(batch_.Quads().size(), 6u);
			// Against the layout drawn where it was laid out: moved so that its
			// bounds begin at the column's corner.
			test::RecordingTextureBatch unmoved;
			unmoved.Begin();
			FontLayout::Draw(*layout_, unmoved, Color32::White(), fpMatrix4::Identity());
			unmoved.End();
			const CommonBatchVertexFormat at = batch_.Quads().front().vertices[0];
			const CommonBatchVertexFormat laid = unmoved.Quads().front().vertices[0];
			// Taking off the origin of the bounds cancels the place where the text was laid out.
			// What remains is the glyph's offset within the box, added to the corner at (90, 100).
			EXPECT_FLOAT_EQ(at.x, laid.x + 90.0f - layout_->bounds.x);
			EXPECT_FLOAT_EQ(at.y, laid.y + 100.0f - layout_->bounds.y);
			EXPECT_EQ(at.colour, Color32::White());

			notification->fadeTime = 0.8f;
			notification->remainingTime = 0.4f;
			// Without the reset, front() would still be a quad of the first drawing.
			batch_.Reset();
			DrawView();
			// Half the fade time is left, so the factor is 0.5 and 255 * 0.5 = 127.5 is cut to
			// 127. Colour and alpha are scaled alike.
			EXPECT_EQ(batch_.Quads().front().vertices[0].colour, (Color32{127, 127, 127, 127}));
		}
	}
}
