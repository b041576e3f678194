/*
 * Tests a notice about a running save, from the writer's report to the pixels on the screen.
 * SetState can be called on the writer's thread and leaves an outcome pending; Update applies it
 * and sets the text and the time left. The outcome is done, failed or the id of a commit, and for
 * an id the notice waits for the FileCommitEvent that carries it. The first tests use a notice
 * directly, while the later ones push it into the program's queue and count updates until it is
 * dropped.
 */
#include "Game/UI/SaveNotification.h"

#include "Common/Engine/Overlay/Notifications.h"
#include "Common/System/SystemComponents.h"
#include "Framework/Code/Common/UserInterface/WidgetTestSupport.h"
#include "Posix/Engine/FileCommitEvent.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "OpenGL/Graphics/ViewProjection.h"
#include "Support/GLTestContext.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <filesystem>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace vek
{
	namespace
	{
		TEST(SaveNotificationTest, TheFirstAppliedOutcomeSetsTheTimeAndTheText)
		{
			struct Case
			{
				std::int32_t state;
				bool timed;
				float remaining;
				const char* shownKey;
			};
			// An untouched notice has 0.8 s and is not timed, as the last case shows. A failure
			// gives it 4.5 s more, 5.3 s in all.
			const Case cases[] = {
				{SaveNotification::Done, true, 2.5f, "notification_saving"},
				{SaveNotification::Failed, true, 5.3f, "notification_saving_failed"},
				// A commit id: its result comes later, the notice stays as it is.
				{7, false, 0.8f, "notification_saving"},
			};
			for (const Case& c : cases)
			{
				const SaveNotificationPtr notice = MakeSaveNotification();
				EXPECT_FALSE(notice->timed);
				// Reported from the writer's thread, applied by the queue's update.
				std::thread writer([&] { notice->SetState(c.state); });
				// Once joined, the writer has certainly reported, so the empty GetState() below
				// shows that an outcome waits for an Update.
				writer.join();
				EXPECT_EQ(notice->GetState(), std::nullopt);
				notice->Update(0.016f);
				EXPECT_EQ(notice->GetState(), c.state);
				EXPECT_EQ(notice->timed, c.timed) << c.state;
				EXPECT_FLOAT_EQ(notice->remainingTime, c.remaining) << c.state;
				EXPECT_EQ(notice->GetShownKey(), c.shownKey) << c.state;

				// Later outcomes change nothing.
				notice->SetState(c.state == SaveNotification::Failed ? SaveNotification::Done : SaveNotification::Failed);
				// A report has no effect before an Update, so without this one the checks below
				// would prove nothing.
				notice->Update(0.016f);
				EXPECT_EQ(notice->GetState(), c.state);
				EXPECT_FLOAT_EQ(notice->remainingTime, c.remaining) << c.state;
			}
		}

		TEST(SaveNotificationTest, TheTwoKindsCarryTheirTextKeys)
		{
			EXPECT_EQ(MakeSaveNotification()->GetFailureKey(), "notification_saving_failed");
			EXPECT_EQ(MakeSettingsSaveNotification()->GetTextKey(), "notification_saving_settings");
			EXPECT_EQ(MakeSettingsSaveNotification()->GetFailureKey(), "notification_saving_settings_failed");
		}

		TEST(SaveNotificationTest, TheGuardReportsFailureWhenTheWriterLeavesWithoutAnOutcome)
		{
			struct Case
			{
				bool reports;
				bool throws;
				std::int32_t expected;
			};
			// The cases pair reporting with throwing. A report made before the exception stands,
			// and the second one does not replace it; with no report, leaving the scope either way
			// makes the guard report Failed.
			for (const Case c : {Case{true, false, SaveNotification::Done}, Case{false, false, SaveNotification::Failed},
					 Case{true, true, SaveNotification::Done}, Case{false, true, SaveNotification::Failed}})
			{
				const SaveNotificationPtr notice = MakeSaveNotification();
				try
				{
					SaveNotificationGuard guard(notice);
					if (c.reports)
					{
						guard.Report(SaveNotification::Done);
						guard.Report(SaveNotification::Failed);
					}
					if (c.throws)
						throw std::runtime_error("disk gone");
				}
				catch (const std::runtime_error&)
				{
				}
				EXPECT_EQ(notice->GetPendingState(), c.expected) << c.reports << c.throws;
			}
			// A guard may have no notice: its Report and its destructor both have to cope with
			// null.
			SaveNotificationGuard none(nullptr);
			none.Report(SaveNotification::Done);
		}

		// The notice in the program's queue, stepped 1/32 s at a time, with the
		// font "header_drop" (the test font's glyphs) and the lines of its keys.
		class SaveNoticeQueueTest : public test::WidgetFixture
		{
		protected:
			// 1/32 is exact in binary, so the steps add up without rounding and 2.5 s are exactly
			// 80 updates.
			static constexpr float Dt = 0.03125f;

			void SetUp() override
			{
				WidgetFixture::SetUp();
				root_.Write("Bundle/Fonts/header_drop.fnt", test::TestFontBytes(' ', 'z'));
				Mount();
				fonts_.AddFont("header_drop", cache_);
				System().fonts = &fonts_;
				Notifications::Initialize(System());
				UseLines("notification_saving\tSaving\nnotification_saving_failed\tSaving failed\n");
				log_.Sink().Clear();
			}

			void TearDown() override
			{
				// The fonts belong to the fixture while System() lives on, so its pointer to them
				// is cleared first.
				System().fonts = nullptr;
				WidgetFixture::TearDown();
			}

			// Outlives every fixture: the queue keeps a pointer to it.
			static SystemComponents& System()
			{
				static SystemComponents system;
				return system;
			}

			// Pushes a new notice and keeps an eye on it without holding it.
			SaveNotification& Push()
			{
				// This pointer ends with the method, which leaves the notice to the queue. The
				// returned reference is good until the queue drops the notice; from then on only
				// watched_ may be asked.
				SaveNotificationPtr notice = MakeSaveNotification();
				watched_ = notice;
				Notifications::Push(notice);
				return *notice;
			}

			// Updates the queue until the watched notice is dropped; the number
			// of updates, or -1 after 20 s.
			int StepsUntilGone()
			{
				for (int steps = 1; steps <= 640; ++steps)
				{
					Notifications::Update(Dt);
					if (watched_.expired())
						return steps;
				}
				return -1;
			}

			std::weak_ptr<SaveNotification> watched_;
		};

		TEST_F(SaveNoticeQueueTest, DoneFadesInAndLeavesAfterTwoAndAHalfSeconds)
		{
			SaveNotification& notice = Push();
			EXPECT_EQ(notice.layout->text, "Saving");
			EXPECT_EQ(notice.layout->font, fonts_.GetFont("header_drop"));
			EXPECT_GT(notice.GetSize().x, 0.0f);
			notice.SetState(SaveNotification::Done);
			for (int i = 0; i < 3; ++i)
				Notifications::Update(Dt);
			EXPECT_LT(notice.alpha, 1.0f);
			Notifications::Update(Dt);
			EXPECT_EQ(notice.alpha, 1.0f);
			// In its last 0.8 s it fades.
			for (int i = 4; i < 54; ++i)
				Notifications::Update(Dt);
			// 54 updates have used 1.6875 s and leave 0.8125 s, just above the 0.8 s at which the
			// fade begins.
			EXPECT_EQ(notice.GetFadeFactor(), 1.0f);
			for (int i = 54; i < 70; ++i)
				Notifications::Update(Dt);
			EXPECT_LT(notice.GetFadeFactor(), 1.0f);
			EXPECT_EQ(StepsUntilGone(), 80 - 70);
		}

		TEST_F(SaveNoticeQueueTest, OutcomesAndCommitResultsSetTheTextAndTheTimeLeft)
		{
			// A report makes its calls and the queue updates it made between
			// them, and says how many.
			struct Case
			{
				const char* what;
				std::function<int(SaveNotification&)> report;
				const char* text;
				int updates;
				bool logsCommitError;
			};
			const auto commit = [](std::int32_t id, bool success) { FileHandler::FileCommitEvent.Fire(id, success); };
			// The updates are the notice's time in steps of 1/32 s, rounded up: 5.3 × 32 = 169.6
			// gives 170 and 1.3 × 32 = 41.6 gives 42. Where a report makes an update before the
			// commit's result, that one is added, since the notice is not timed yet and loses
			// nothing by it.
			const Case cases[] = {
				// 0.8 s + 4.5 s.
				{"failed", [](SaveNotification& n) { n.SetState(SaveNotification::Failed); return 0; },
					"Saving failed", 170, false},
				// 0.8 s + 0.5 s from the update after the commit's result.
				{"committed",
					[&](SaveNotification& n) {
						n.SetState(7);
						Notifications::Update(Dt);
						commit(7, true);
						return 1;
					},
					"Saving", 1 + 42, false},
				{"commit failed",
					[&](SaveNotification& n) {
						n.SetState(7);
						Notifications::Update(Dt);
						commit(7, false);
						return 1;
					},
					"Saving failed", 1 + 170, true},
				// A result before its state is kept for it.
				{"committed early",
					[&](SaveNotification& n) {
						commit(7, true);
						n.SetState(7);
						return 0;
					},
					"Saving", 42, false},
				// Another commit's result is not this notice's.
				{"other commit",
					[&](SaveNotification& n) {
						commit(8, false);
						n.SetState(7);
						commit(7, true);
						return 0;
					},
					"Saving", 42, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				log_.Sink().Clear();
				SaveNotification& notice = Push();
				const int made = c.report(notice);
				// Applies what was reported and is the first update to count against the time,
				// hence the 1 in the sum below.
				Notifications::Update(Dt);
				EXPECT_EQ(notice.layout->text, c.text);
				EXPECT_EQ(log_.Contains("ERROR: Failed to commit files!"), c.logsCommitError);
				EXPECT_EQ(made + 1 + StepsUntilGone(), c.updates);
			}
		}

		TEST_F(SaveNoticeQueueTest, WithoutItsStateTheNoticeStays)
		{
			SaveNotificationPtr notice = MakeSaveNotification();
			Notifications::Push(notice);
			FileHandler::FileCommitEvent.Fire(7, true);
			for (int i = 0; i < 640; ++i)
				Notifications::Update(Dt);
			EXPECT_FALSE(notice->timed);
			// Given at last, it leaves.
			notice->SetState(SaveNotification::Done);
			std::weak_ptr<SaveNotification> watched = notice;
			// The test gives up its own share, or the weak pointer could not expire. The 80
			// updates are the 2.5 s of Done.
			notice.reset();
			for (int i = 0; i < 80; ++i)
				Notifications::Update(Dt);
			EXPECT_TRUE(watched.expired());
		}

		TEST_F(SaveNoticeQueueTest, ReportsFromAnotherThreadMeetTheQueueSafely)
		{
			for (int round = 0; round < 20; ++round)
			{
				SaveNotificationPtr notice = MakeSaveNotification();
				Notifications::Push(notice);
				// The main thread waits for the flag by updating the queue, so its updates can
				// fall before, between or after the writer's two calls.
				std::atomic<bool> started{false};
				std::thread writer([&] {
					started = true;
					notice->SetState(round + 2);
					FileHandler::FileCommitEvent.Fire(round + 2, round % 3 != 0);
				});
				while (!started)
					Notifications::Update(Dt);
				for (int i = 0; i < 4; ++i)
					Notifications::Update(Dt);
				// Joined before the locals that the writer captured by reference go away. The
				// Update after it applies whatever came too late for the four above.
				writer.join();
				Notifications::Update(Dt);
				// The result was handled, whichever came first.
				EXPECT_EQ(notice->GetState(), round + 2);
				EXPECT_TRUE(notice->timed) << round;
			}
			for (int i = 0; i < 200; ++i)
				Notifications::Update(Dt);
		}

		TEST_F(SaveNoticeQueueTest, TheNoticeDrawsItsLineInTheQueuesColumn)
		{
			// The real bundle's shaders; the canvas of 1280 × 720 drawn at half
			// size, the font's page all white.
			std::filesystem::copy(std::filesystem::path(VEK_BUNDLE_DIR) / "Shaders",
				std::filesystem::path(root_.String()) / "Bundle" / "Shaders", std::filesystem::copy_options::recursive);
			Mount();
			// Whatever earlier tests left in the queue goes first.
			for (int i = 0; i < 400; ++i)
				Notifications::Update(Dt);
			test::GLTestContext gl(640, 360);
			gl.Bind();
			// The pool is set up afresh with this context bound, so its buffers belong to the
			// context that draws with them.
			VertexBufferPool::Shutdown();
			VertexBufferPool::Init();
			{
				// This inner scope destroys the batch before the pool, the shaders and the context
				// go.
				TextureSampling nearest;
				nearest.filter = 0;
				const std::vector<test::Rgba> white(1024 * 64, test::Rgba{255, 255, 255, 255});
				fonts_.GetFont("header_drop")->page =
					Texture(PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {1024, 64}, nearest, 0, white.data()));
				SaveNotification& notice = Push();
				notice.SetState(SaveNotification::Done);
				for (int i = 0; i < 4; ++i)
					Notifications::Update(Dt);
				ASSERT_FALSE(watched_.expired());
				ASSERT_EQ(notice.layout->font, fonts_.GetFont("header_drop"));
				const fpVector2 size = notice.GetSize();

				QuadBatch batch(256);
				// 1280 × 720 units fall on 640 × 360 pixels, so a pixel is two units wide, hence
				// the factor 2 below.
				ViewProjection::Orthographic(
					batch.view, {0.0f, 0.0f, 1280.0f, 720.0f}, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
				const test::Rgba back{32, 32, 32, 255};
				gl.Clear(back);
				DrawContext context;
				context.quadBatch = &batch;
				Notifications::Draw(context);
				const std::vector<test::Rgba> pixels = gl.ReadPixels();
				// Lit only in the line's box, 80 units in from the corner.
				int lit = 0;
				int outside = 0;
				for (int y = 0; y < gl.Height(); ++y)
				{
					for (int x = 0; x < gl.Width(); ++x)
					{
						if (pixels[std::size_t(y) * std::size_t(gl.Width()) + std::size_t(x)] == back)
							continue;
						++lit;
						const float ux = float(x) * 2.0f;
						const float uy = float(y) * 2.0f;
						// The slack of 2 units is one pixel. The box starts at 80, so pixel 39
						// (78) still passes and pixel 38 (76) counts as outside.
						if (ux < 78.0f || ux > 82.0f + size.x || uy < 78.0f || uy > 82.0f + size.y)
							++outside;
					}
				}
				// Without this a frame with nothing drawn would pass the next check.
				EXPECT_GT(lit, 0);
				EXPECT_EQ(outside, 0);
				EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
				// The queue lives on after the test, so the notice is run out here. The font's
				// page is then released while the context it was made in still exists.
				StepsUntilGone();
				fonts_.GetFont("header_drop")->page = Texture();
			}
			VertexBufferPool::Shutdown();
			glUseProgram(0);
			ShaderCache::Purge();
		}
	}
}
