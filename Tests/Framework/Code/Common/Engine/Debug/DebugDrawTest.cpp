/*
 * Exercises the timed debug shape queue from adding to drawing. Records go in through the Add
 * calls, each positive Update ages them and lays out the grouped texts, and Draw sends what is
 * queued to recording batches whose vertices and glyph quads are then counted. Many tests hold on
 * to the records from GetRecords and watch them change across later calls, so they depend on
 * records being shared and not copied. The viewport list and the process-wide draw instances are
 * global state, which the tests using them set up and put back themselves.
 */
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontFile.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MatrixTools.h"

#include "Framework/Code/Common/Graphics/FontFixture.h"
#include "Support/AllocationWatch.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingPrimitiveBatch.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		using Records = std::vector<DebugDraw::ShapePtr>;

		// The cast is unchecked, so the records must come from GroupList. The returned reference
		// points into the record itself and stays good while some pointer to that record is held;
		// an index past the end throws from at().
		const DebugDraw::TextGroupData& GroupAt(const Records& groups, std::size_t index)
		{
			return static_cast<const DebugDraw::TextGroupData&>(*groups.at(index));
		}

		// A debug draw over a font of the test glyphs (lines 24 apart) whose page
		// draws into a recording batch.
		class DebugDrawTest : public ::testing::Test
		{
		protected:
			DebugDrawTest()
			{
				// Only the glyphs from space to 'z' exist, so the texts in these tests keep to
				// that range.
				const std::string bytes = test::TestFontBytes(' ', 'z');
				const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
				ApplyFontFileData(ReadFontFileData(data, bytes.size(), "Fonts/debug_test.fnt"), "Fonts/debug_test.fnt",
					font_);
				font_.page = Texture(test::MakeTestPhysicalTexture(1, {1024.0f, 64.0f}));
			}

			std::size_t Count(std::size_t list) const { return draw_.GetRecords(list).size(); }

			test::LogCapture log_;
			Font font_;
			// Declared after font_ because it is given the font's address: members are destroyed
			// in reverse order, so the draw goes before the font it points to.
			DebugDraw draw_{nullptr, &font_};
		};

		// The age is tested before the step is taken off. With steps of 0.1, a duration of 0.25
		// starts the updates at 0.25, 0.15 and 0.05 and survives all three; the fourth starts at
		// -0.05 and drops it. A duration of 0 survives one update, so a shape added for no time
		// can still be drawn once.
		TEST_F(DebugDrawTest, AFillLivesWhileItsTimeWasNotBelowZeroAtTheStartOfAnUpdate)
		{
			struct Case
			{
				float duration;
				int updatesSurvived;
			};
			const Case cases[] = {
				{-5.0f, 1},
				{0.0f, 1},
				{std::numeric_limits<float>::quiet_NaN(), 1},
				{0.1f, 2},
				{0.25f, 3},
			};
			for (const Case& c : cases)
			{
				DebugDraw draw(nullptr, nullptr);
				draw.AddFill(fpRect{1.0f, 2.0f, 3.0f, 4.0f}, c.duration, Color32::Red());
				ASSERT_EQ(draw.GetRecords(DebugDraw::FillList).size(), 1u);
				// Negative and NaN durations are stored as zero. The comparison is false for NaN,
				// so the expected value comes out as zero for it too.
				EXPECT_EQ(draw.GetRecords(DebugDraw::FillList)[0]->remainingTime, c.duration > 0.0f ? c.duration : 0.0f)
					<< c.duration;
				int survived = 0;
				// The bound of 10 ends the loop should a fill fail to expire.
				while (survived < 10)
				{
					draw.Update(0.1f);
					if (draw.GetRecords(DebugDraw::FillList).empty())
						break;
					++survived;
				}
				EXPECT_EQ(survived, c.updatesSurvived) << "duration " << c.duration;
			}
		}

		// The records have zero duration, so two real updates would drop them. Surviving three
		// calls with a zero, a negative and a NaN step shows that none of those took time off.
		TEST_F(DebugDrawTest, AStepOfZeroOrLessNeitherAgesNorLaysOut)
		{
			draw_.AddFill(fpRect{}, 0.0f, Color32::Red());
			draw_.AddLine(fpVector2{}, fpVector2{1.0f, 1.0f}, 0.0f, Color32::Red());
			draw_.AddGroupText(3, fpRect{0.0f, 0.0f, 400.0f, 300.0f}, "waiting", 0.0f, Color32::White());
			for (const float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
				draw_.Update(dt);
			ASSERT_EQ(Count(DebugDraw::FillList), 1u);
			EXPECT_EQ(draw_.GetRecords(DebugDraw::FillList)[0]->remainingTime, 0.0f);
			EXPECT_EQ(Count(DebugDraw::LineList), 1u);
			const Records groups = draw_.GetRecords(DebugDraw::GroupList);
			ASSERT_EQ(GroupAt(groups, 0).items.size(), 1u);
			EXPECT_FALSE(GroupAt(groups, 0).items[0]->layout);

			// The groups fetched earlier are read again without a new GetRecords call, since the
			// update writes the layout into the shared record.
			draw_.Update(0.1f);
			EXPECT_TRUE(GroupAt(groups, 0).items[0]->layout);
		}

		// The times are 0, 0.15 and 5. The first text is dropped by the second update. The second
		// text goes 0.15, 0.05, -0.05 and is dropped by the third. The group with key 7 then has
		// no items but keeps its place in the list.
		TEST_F(DebugDrawTest, GroupTextsStackFromTheBoxTopAndTheEmptyGroupStays)
		{
			const fpRect box{100.0f, 50.0f, 400.0f, 300.0f};
			draw_.AddGroupText(7, box, "first", 0.0f, Color32::White());
			// The different box is ignored because key 7 already has a group.
			draw_.AddGroupText(7, fpRect{0.0f, 0.0f, 10.0f, 10.0f}, "second", 0.15f, Color32::White());
			draw_.AddGroupText(8, box, "other", 5.0f, Color32::White());
			Records groups = draw_.GetRecords(DebugDraw::GroupList);
			ASSERT_EQ(groups.size(), 2u);
			const DebugDraw::TextGroupData& group = GroupAt(groups, 0);
			EXPECT_EQ(group.key, 7);
			EXPECT_EQ(group.box, box) << "a group keeps the box it was made with";

			draw_.Update(0.1f);
			ASSERT_EQ(group.items.size(), 2u);
			// Both references are used only before the next update, which drops the first text and
			// places the second anew.
			const FontLayout& first = *group.items[0]->layout;
			const FontLayout& second = *group.items[1]->layout;
			EXPECT_EQ(first.bounds.x, box.x);
			EXPECT_EQ(first.bounds.y, box.y);
			EXPECT_GT(first.bounds.height, 0.0f);
			EXPECT_EQ(second.bounds.y, first.bounds.y + first.bounds.height);

			// The first goes; the second moves up to the top.
			draw_.Update(0.1f);
			ASSERT_EQ(group.items.size(), 1u);
			EXPECT_EQ(group.items[0]->text, "second");
			EXPECT_EQ(group.items[0]->layout->bounds.y, box.y);

			draw_.Update(0.1f);
			draw_.Update(0.1f);
			groups = draw_.GetRecords(DebugDraw::GroupList);
			ASSERT_EQ(groups.size(), 2u);
			EXPECT_TRUE(GroupAt(groups, 0).items.empty());
			EXPECT_EQ(GroupAt(groups, 1).items.size(), 1u);
		}

		// Expiring cuts the remaining time short and leaves the removal to the updates: the text
		// survives the first update after the call and is dropped by the second, like a text added
		// with no duration.
		TEST_F(DebugDrawTest, ExpiringAGroupDropsItsTextsTwoUpdatesLater)
		{
			draw_.AddGroupText(1, fpRect{0.0f, 0.0f, 400.0f, 300.0f}, "script", 60.0f, Color32::White());
			draw_.AddGroupText(2, fpRect{0.0f, 0.0f, 400.0f, 300.0f}, "other", 60.0f, Color32::White());
			draw_.Update(0.5f);
			const Records groups = draw_.GetRecords(DebugDraw::GroupList);

			draw_.ExpireGroup(99);
			// Key 99 has no group, so nothing changes. 60 less 0.5 is exact in binary floating
			// point, which allows a plain equality.
			EXPECT_EQ(GroupAt(groups, 0).items[0]->remainingTime, 59.5f);
			EXPECT_EQ(GroupAt(groups, 1).items[0]->remainingTime, 59.5f);

			draw_.ExpireGroup(1);
			draw_.Update(0.5f);
			EXPECT_EQ(GroupAt(groups, 0).items.size(), 1u);
			draw_.Update(0.5f);
			EXPECT_TRUE(GroupAt(groups, 0).items.empty());
			EXPECT_EQ(GroupAt(groups, 1).items.size(), 1u);
			EXPECT_EQ(Count(DebugDraw::GroupList), 2u);
		}

		// Unlike expiring, removal needs no update: the held group record is already empty when
		// the call returns. The owner is the same number as the group key.
		TEST_F(DebugDrawTest, RemovedOwnerLosesItsGroupsTextsAtOnce)
		{
			draw_.AddGroupText(1, fpRect{0.0f, 0.0f, 400.0f, 300.0f}, "script", 60.0f, Color32::White());
			draw_.AddGroupText(1, fpRect{0.0f, 0.0f, 400.0f, 300.0f}, "more", 60.0f, Color32::White());
			draw_.AddGroupText(2, fpRect{0.0f, 0.0f, 400.0f, 300.0f}, "other", 60.0f, Color32::White());
			const Records groups = draw_.GetRecords(DebugDraw::GroupList);

			draw_.RemoveOwner(99);
			EXPECT_EQ(GroupAt(groups, 0).items.size(), 2u);
			draw_.RemoveOwner(1);
			EXPECT_TRUE(GroupAt(groups, 0).items.empty());
			EXPECT_EQ(GroupAt(groups, 1).items.size(), 1u);
		}

		TEST_F(DebugDrawTest, ClearEmptiesEveryListWhileHeldRecordsLiveOn)
		{
			draw_.AddFill(fpRect{1.0f, 2.0f, 3.0f, 4.0f}, 10.0f, Color32::Green());
			draw_.AddLine(fpVector2{}, fpVector2{5.0f, 5.0f}, 10.0f, Color32::Green());
			draw_.AddText(fpVector2{}, "loose", 10.0f, Color32::White());
			draw_.AddGroupText(1, fpRect{}, "grouped", 10.0f, Color32::White());
			// The pool is found by object size, so the test compares live counts before and after
			// a release and does not expect an absolute number.
			ObjectPool* pool = PooledObjectThreadSafe::FindPool(sizeof(DebugDraw::FillData));
			ASSERT_NE(pool, nullptr);

			// This takes a second reference to the fill. After Clear drops the queue's own, the
			// count is 1 and the fill's data is still readable.
			Records held = draw_.GetRecords(DebugDraw::FillList);
			draw_.Clear();
			const std::uint32_t live = pool->GetLiveCount();
			for (std::size_t list = 0; list < DebugDraw::ListCount; ++list)
				EXPECT_EQ(Count(list), 0u) << "list " << list;
			const auto& fill = static_cast<const DebugDraw::FillData&>(*held.at(0));
			EXPECT_EQ(fill.rect, (fpRect{1.0f, 2.0f, 3.0f, 4.0f}));
			EXPECT_EQ(fill.refCount.load(), 1);
			ASSERT_GE(live, 1u);
			// Dropping the last reference hands the fill back to its pool, which lowers the live
			// count by exactly one.
			held.clear();
			EXPECT_EQ(pool->GetLiveCount(), live - 1);
		}

		TEST_F(DebugDrawTest, OnceThePoolsHaveGrownFillsComeAndGoWithoutTheHeap)
		{
			if (!test::AllocationWatch::Available())
				GTEST_SKIP() << "only the sanitizer builds watch allocations";
			// Grows the pool and the list to what the loop below needs.
			for (int i = 0; i < 4; ++i)
				draw_.AddFill(fpRect{}, 0.0f, Color32::Red());
			// Two updates are needed to empty the list, because a fill of zero duration survives
			// the first.
			draw_.Update(0.1f);
			draw_.Update(0.1f);
			ASSERT_EQ(Count(DebugDraw::FillList), 0u);

			// Watching starts after the warm-up, so the growth made there is not counted.
			const test::AllocationWatch watch;
			for (int round = 0; round < 10; ++round)
			{
				for (int i = 0; i < 4; ++i)
					draw_.AddFill(fpRect{static_cast<float>(i), 0.0f, 1.0f, 1.0f}, 0.0f, Color32::Red());
				// Both updates matter: with only one, the four fills of a round would still be
				// queued when the next four arrive, and eight would exceed what the warm-up grew.
				draw_.Update(0.1f);
				draw_.Update(0.1f);
			}
			EXPECT_EQ(watch.Largest(), 0u);
			EXPECT_EQ(Count(DebugDraw::FillList), 0u);
		}

		TEST_F(DebugDrawTest, DrawShowsTheQueueThroughTheViewOntoTheFillLayout)
		{
			// The viewport list is global, so it is saved here and put back at the end of the
			// test.
			const std::vector<Viewport> saved = GetViewports();
			GetViewports().assign(1, Viewport{});
			GetViewports()[0].fillRect = fpRect{0.0f, 0.0f, 1280.0f, 720.0f};

			draw_.AddFill(fpRect{10.0f, 20.0f, 30.0f, 40.0f}, 0.0f, Color32::Red());
			draw_.AddLine(fpVector2{0.0f, 0.0f}, fpVector2{5.0f, 6.0f}, 0.0f, Color32::Blue());
			draw_.AddText(fpVector2{200.0f, 100.0f}, "ab", 0.0f, Color32::Green());
			draw_.AddGroupText(4, fpRect{0.0f, 0.0f, 400.0f, 300.0f}, "xyz", 0.0f, Color32::White());
			// One update lays out the grouped text and still keeps the zero-duration records for
			// drawing.
			draw_.Update(0.1f);

			test::RecordingPrimitiveBatch primitives;
			test::RecordingTextureBatch quads;
			DrawContext context;
			context.primitiveBatch = &primitives;
			context.quadBatch = &quads;

			// No view: the shapes are in the batch's own units.
			draw_.Draw(context);
			ASSERT_EQ(primitives.Passes().size(), 1u);
			EXPECT_TRUE(primitives.Passes()[0].ended);
			EXPECT_EQ(primitives.Passes()[0].transform, fpMatrix4::Identity());
			// A fill is two triangles, six vertices, and a line is two. Fills come first, so
			// vertex 6 is the start of the line.
			ASSERT_EQ(primitives.GetVertices().size(), 6u + 2u);
			EXPECT_EQ(primitives.GetVertices()[0].colour, Color32::Red());
			EXPECT_EQ(primitives.GetVertices()[6].colour, Color32::Blue());
			ASSERT_EQ(quads.Passes().size(), 1u);
			EXPECT_TRUE(quads.Passes()[0].ended);
			ASSERT_EQ(quads.DrawCount(), 5u) << "two glyphs loose, three grouped";
			EXPECT_EQ(quads.GetDraw(0).record.colour, Color32::Green());
			EXPECT_EQ(quads.GetDraw(0).quad.vertices[0].x, 200.0f);

			// A camera over a 640 × 360 world rectangle at (100, 50) doubles it onto the view.
			draw_.SetView(fpRect{100.0f, 50.0f, 640.0f, 360.0f});
			EXPECT_EQ(draw_.GetViewRect(), (fpRect{100.0f, 50.0f, 640.0f, 360.0f}));
			EXPECT_TRUE(draw_.GetViewProjection().orthographic);
			// The batch keeps the passes of earlier draws, so without a reset pass 0 would still
			// be the one drawn without a view.
			primitives.Reset();
			draw_.Draw(context);
			const fpVector3 corner =
				MatrixTools::TransformPoint(primitives.Passes().at(0).transform, fpVector3{100.0f, 50.0f, 0.0f});
			// The far corner of the view rectangle is (100 + 640, 50 + 360), or (740, 410), and
			// must land on the fill layout's far corner.
			const fpVector3 far =
				MatrixTools::TransformPoint(primitives.Passes().at(0).transform, fpVector3{740.0f, 410.0f, 0.0f});
			EXPECT_EQ(corner.x, 0.0f);
			EXPECT_EQ(corner.y, 0.0f);
			EXPECT_EQ(far.x, 1280.0f);
			EXPECT_EQ(far.y, 720.0f);
			GetViewports() = saved;
		}

		TEST_F(DebugDrawTest, ProcessWideInstancesFollowTheViewportList)
		{
			const std::vector<Viewport> saved = GetViewports();
			// Instances left over from before are destroyed first, so the counts below start from
			// none.
			DestroyViewDebugDraws();
			GetViewports().clear();
			// The number returned is the number of viewports. With none there is no instance to
			// hand out, and asking for one throws.
			EXPECT_EQ(CreateViewDebugDraws(nullptr, &font_), 0);
			EXPECT_EQ(CountViewDebugDraws(), 0u);
			EXPECT_THROW(GetViewDebugDraw(), FatalError);

			GetViewports().assign(2, Viewport{});
			EXPECT_EQ(CreateViewDebugDraws(nullptr, &font_), 2);
			EXPECT_EQ(CountViewDebugDraws(), 2u);
			GetViewDebugDraw().AddFill(fpRect{}, 1.0f, Color32::Red());
			EXPECT_EQ(GetViewDebugDraw().GetRecords(DebugDraw::FillList).size(), 1u);
			DestroyViewDebugDraws();
			EXPECT_EQ(CountViewDebugDraws(), 0u);

			DestroyDebugDraw();
			EXPECT_THROW(GetDebugDraw(), FatalError);
			CreateDebugDraw(nullptr, &font_);
			GetDebugDraw().AddFill(fpRect{}, 1.0f, Color32::Red());
			// Creating again without destroying first replaces the instance, so the fill added to
			// the old one is gone.
			CreateDebugDraw(nullptr, &font_);
			EXPECT_TRUE(GetDebugDraw().GetRecords(DebugDraw::FillList).empty()) << "a new game's draw replaces the old";
			DestroyDebugDraw();
			// The second call finds nothing to destroy and must do no harm.
			DestroyDebugDraw();
			EXPECT_THROW(GetDebugDraw(), FatalError);
			GetViewports() = saved;
		}

		// The fills last 1000 seconds and each step takes 0.01, so expiry would need about 100,000
		// updates. A missing fill therefore points to a lost add, not to age.
		TEST_F(DebugDrawTest, WorkersAddWhileTheMainThreadUpdatesAndClears)
		{
			constexpr int Workers = 3;
			constexpr int PerWorker = 400;
			std::atomic<int> running{Workers};
			std::vector<std::thread> threads;
			for (int w = 0; w < Workers; ++w)
			{
				// The worker number is captured by value because the loop changes it while the
				// threads run. The counter is captured by reference and outlives the threads,
				// which are joined below.
				threads.emplace_back([this, w, &running] {
					for (int i = 0; i < PerWorker; ++i)
					{
						draw_.AddFill(fpRect{static_cast<float>(w), static_cast<float>(i), 1.0f, 1.0f}, 1000.0f,
							Color32::Red());
						// Each worker adds 400 / 50 = 8 texts, all under its own key, so three
						// groups are expected in the end and not 24.
						if (i % 50 == 0)
							draw_.AddGroupText(w, fpRect{0.0f, 0.0f, 400.0f, 300.0f}, "w", 1000.0f, Color32::White());
					}
					// Counted down after the last add, so the main thread keeps updating for as
					// long as any worker is adding.
					--running;
				});
			}
			test::FinishesWithin("updates beside adding workers", [&] {
				while (running.load() > 0)
					draw_.Update(0.01f);
			});
			for (std::thread& thread : threads)
				thread.join();
			draw_.Update(0.01f);
			EXPECT_EQ(Count(DebugDraw::FillList), static_cast<std::size_t>(Workers * PerWorker))
				<< "no fill lost or dropped early";
			EXPECT_EQ(Count(DebugDraw::GroupList), static_cast<std::size_t>(Workers));

			std::thread adder([this] {
				for (int i = 0; i < 200; ++i)
					draw_.AddFill(fpRect{}, 1000.0f, Color32::Red());
			});
			for (int i = 0; i < 20; ++i)
				draw_.Clear();
			adder.join();
			// How many adds fall after the last Clear depends on timing, so only the upper bound
			// is fixed. The 1200 fills from the first half must be gone, or the count would exceed
			// 200.
			EXPECT_LE(Count(DebugDraw::FillList), 200u);
		}
	}
}
