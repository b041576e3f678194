#include "Common/Engine/CellSystem.h"

#include "Support/AllocationWatch.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// A cell object as the physics bodies and cell components are: its
		// own rectangle, filter and stored registration.
		class TestCellObject final : public CellObject
		{
		public:
			explicit TestCellObject(fpRect rect = {}, uint32_t filterBits = 1) : bounds(rect), filter(filterBits) {}

			fpRect GetBounds() const override { return bounds; }
			uint32_t GetFilter() const override { return filter; }
			CellRegistration GetCellRegistration() const override { return registration; }
			void SetCellRegistration(const CellRegistration& stored) override { registration = stored; }

			fpRect bounds;
			uint32_t filter;
			CellRegistration registration;
		};

		// What a level makes: cells of 480 x 480, margin 121; here over 3 x 3
		// cells.
		class CellSystemTest : public ::testing::Test
		{
		protected:
			void ExpectConsistent() const
			{
				std::string failure;
				EXPECT_TRUE(cells_.CheckConsistency(&failure)) << failure;
			}

			std::vector<CellObject*> Query(const fpRect& rect, uint32_t mask = ~0u) const
			{
				std::vector<CellObject*> found;
				const int32_t count = cells_.QueryRect(rect, mask, found);
				EXPECT_EQ(count, static_cast<int32_t>(found.size()));
				return found;
			}

			// Every entry of the object in the grid's cells and both lists.
			int32_t EntriesOf(const CellObject& object) const
			{
				int32_t count = 0;
				const auto countIn = [&](const CellSystem::Cell& cell) {
					for (const CellSystem::CellEntry& entry : cell.entries)
						count += entry.object == &object;
				};
				for (int32_t row = 0; row < cells_.GetRows(); ++row)
					for (int32_t column = 0; column < cells_.GetColumns(); ++column)
						countIn(cells_.GetCell(column, row));
				countIn(cells_.GetOutsideCell());
				countIn(cells_.GetHugeCell());
				return count;
			}

			test::LogCapture log_;
			CellSystem cells_{{480.0f, 480.0f}, {0.0f, 0.0f, 1440.0f, 1440.0f}, 121.0f};
		};

		TEST_F(CellSystemTest, CellRangesClipToTheGridAndMarkWhatLiesOutside)
		{
			const float nan = std::numeric_limits<float>::quiet_NaN();
			const float infinity = std::numeric_limits<float>::infinity();
			struct Case
			{
				fpRect rect;
				CellRegistration range;
			} cases[] = {
				// Far edges on a cell's edge reach into that cell.
				{{0, 0, 480, 480}, {0, 0, 2, 2, false, false}},
				{{0, 0, 479, 479}, {0, 0, 1, 1, false, false}},
				{{500, 970, 0, 0}, {1, 2, 1, 1, false, false}},
				{{-10, 100, 500, 10}, {0, 0, 2, 1, true, false}},
				{{1000, 1000, 1000, 10}, {2, 2, 1, 1, true, false}},
				// Wholly outside: no cells.
				{{-100, 0, 50, 50}, {0, 0, 0, 1, true, false}},
				{{2000, 2000, 10, 10}, {3, 3, 0, 0, true, false}},
				// Coordinates no int holds, and ones that are not numbers, are
				// clamped before they become cell numbers.
				{{nan, 0, 10, 10}, {0, 0, 0, 1, true, false}},
				{{0, nan, 10, 10}, {0, 0, 1, 0, true, false}},
				{{1e30f, 1e30f, 10, 10}, {3, 3, 0, 0, true, false}},
				{{-1e30f, -1e30f, 10, 10}, {0, 0, 0, 0, true, false}},
				{{-1e30f, -1e30f, 2e30f, 2e30f}, {0, 0, 3, 3, true, false}},
				{{0, 0, infinity, infinity}, {0, 0, 3, 3, true, false}},
				{{-infinity, 0, infinity, 10}, {0, 0, 0, 1, true, false}},
			};
			for (const Case& c : cases)
			{
				const CellRegistration range = cells_.GetCellRange(c.rect);
				EXPECT_EQ(range, c.range) << c.rect << " gave " << range.firstColumn << ", " << range.firstRow << ", "
										  << range.columnCount << " x " << range.rowCount << ", " << range.inOutsideCell;
			}
		}

		TEST_F(CellSystemTest, ObjectsOfEverySizeAreFoundOnceWhereverAQueryOverlapsThem)
		{
			TestCellObject small({420, 190, 100, 100});
			TestCellObject large({100, 100, 600, 600}, 0x2);
			TestCellObject huge({500, 500, 800, 800}, 0x4);
			TestCellObject halfOutside({-200, 100, 400, 400}, 0x8);
			for (TestCellObject* object : {&small, &large, &huge, &halfOutside})
				cells_.UpdateObject(*object);
			ExpectConsistent();

			// Small: in the one cell of its centre only, yet seen from the
			// next cell, where only its edge lies.
			EXPECT_EQ(small.registration, (CellRegistration{0, 0, 1, 1, false, false}));
			EXPECT_EQ(EntriesOf(small), 1);
			EXPECT_EQ(cells_.GetMaxSmallSize(), 100.0f);
			EXPECT_EQ(Query({485, 200, 10, 10}, 0x1), std::vector<CellObject*>{&small});

			EXPECT_EQ(large.registration, (CellRegistration{0, 0, 2, 2, false, false}));
			EXPECT_EQ(huge.registration, (CellRegistration{0, 0, 0, 0, false, true}));
			EXPECT_EQ(halfOutside.registration, (CellRegistration{0, 0, 1, 2, true, false}));
			EXPECT_EQ(EntriesOf(halfOutside), 3);

			// Over the whole grid and beyond, each object comes back once.
			std::vector<CellObject*> everything{&large, &small, &halfOutside, &huge};
			std::vector<CellObject*> found = Query({-1000, -1000, 4000, 4000});
			std::sort(found.begin(), found.end());
			std::sort(everything.begin(), everything.end());
			EXPECT_EQ(found, everything);

			struct Case
			{
				fpRect rect;
				uint32_t mask;
				std::vector<CellObject*> found;
			} cases[] = {
				{{600, 600, 10, 10}, 0x6, {&large, &huge}},
				// The huge object wherever a query overlaps it, and only then.
				{{1290, 1290, 5, 5}, ~0u, {&huge}},
				{{1300, 1300, 5, 5}, ~0u, {}},
				{{1290, 510, 5, 5}, 0x4, {&huge}},
				// Through the list of objects outside the grid, once.
				{{-190, 150, 50, 50}, ~0u, {&halfOutside}},
				{{-300, 150, 600, 50}, 0x8, {&halfOutside}},
				{{-300, 150, 600, 50}, 0x0, {}},
				// Touching edges do not overlap.
				{{520, 190, 50, 50}, 0x1, {}},
				{{519.5f, 190, 50, 50}, 0x1, {&small}},
				{{420, 290, 50, 50}, 0x1, {}},
			};
			for (const Case& c : cases)
				EXPECT_EQ(Query(c.rect, c.mask), c.found) << c.rect << " mask " << c.mask;

			// The result is appended to what out holds, and a large object
			// already there is not appended again.
			std::vector<CellObject*> out{&large};
			EXPECT_EQ(cells_.QueryRect({600, 600, 10, 10}, 0x6, out), 1);
			EXPECT_EQ(out, (std::vector<CellObject*>{&large, &huge}));
			ExpectConsistent();
		}

		TEST_F(CellSystemTest, RefilingInPlaceKeepsFilingOrderAndTakesTheNewRectangle)
		{
			TestCellObject first({10, 10, 20, 20});
			TestCellObject second({50, 50, 20, 20});
			cells_.UpdateObject(first);
			cells_.UpdateObject(second);

			first.bounds = {20, 20, 30, 30};
			first.filter = 0x10;
			cells_.UpdateObject(first);
			const CellSystem::Cell& cell = cells_.GetCell(0, 0);
			ASSERT_EQ(cell.entries.size(), 2u);
			EXPECT_EQ(cell.entries[0].object, &first);
			EXPECT_EQ(cell.entries[0].filter, 0x10u);
			EXPECT_EQ(cell.entries[0].rect, (fpRect{20, 20, 30, 30}));
			EXPECT_EQ(Query({45, 45, 1, 1}, 0x10), std::vector<CellObject*>{&first});
			ExpectConsistent();

			// Into the next cell: out of the old one, behind what is there.
			TestCellObject third({500, 10, 20, 20});
			cells_.UpdateObject(third);
			first.bounds = {490, 20, 20, 20};
			cells_.UpdateObject(first);
			EXPECT_EQ(first.registration, (CellRegistration{1, 0, 1, 1, false, false}));
			ASSERT_EQ(cell.entries.size(), 1u);
			EXPECT_EQ(cell.entries[0].object, &second);
			const CellSystem::Cell& next = cells_.GetCell(1, 0);
			ASSERT_EQ(next.entries.size(), 2u);
			EXPECT_EQ(next.entries[0].object, &third);
			EXPECT_EQ(next.entries[1].object, &first);
			ExpectConsistent();
		}

		TEST_F(CellSystemTest, RemovalLeavesNoEntryInTheCellsOrEitherList)
		{
			TestCellObject huge({-100, -100, 1600, 1600});
			TestCellObject halfOutside({-200, 100, 400, 400});
			TestCellObject small({1400, 1400, 80, 80});
			for (TestCellObject* object : {&huge, &halfOutside, &small})
				cells_.UpdateObject(*object);
			EXPECT_TRUE(huge.registration.inHugeCell);
			EXPECT_TRUE(small.registration.inOutsideCell);
			for (TestCellObject* object : {&huge, &halfOutside, &small})
			{
				const CellRegistration stored = object->registration;
				cells_.RemoveObject(*object);
				EXPECT_EQ(object->registration, stored) << "the caller clears it";
				object->registration = {};
				EXPECT_EQ(EntriesOf(*object), 0);
				ExpectConsistent();
			}
			EXPECT_TRUE(Query({-1000, -1000, 4000, 4000}).empty());
		}

		TEST(CellSystemSetUpTest, TheGridIsCountedFromTheAreaAndANegativeMarginFromTheCells)
		{
			test::LogCapture log;
			const CellSystem cells({480.0f, 480.0f}, {0.0f, 0.0f, 960.0f, 480.0f}, 121.0f);
			EXPECT_EQ(log.Lines(), (std::vector<std::string>{
									   "INFO: Starting cell system. Area: 0;0;960;480, Cell Size: 480;480, Cells: 2\n"}));
			EXPECT_EQ(cells.GetColumns(), 2);
			EXPECT_EQ(cells.GetRows(), 1);
			EXPECT_EQ(cells.GetMargin(), 121.0f);

			// Partial cells count whole; the origin moves every cell.
			const CellSystem offset({480.0f, 240.0f}, {100.0f, -50.0f, 1000.0f, 250.0f}, -1.0f);
			EXPECT_EQ(offset.GetMargin(), 120.0f);
			EXPECT_EQ(offset.GetColumns(), 3);
			EXPECT_EQ(offset.GetRows(), 2);
			EXPECT_EQ(offset.GetGridSize(), (fpVector2{1440.0f, 480.0f}));
			EXPECT_EQ(offset.GetCell(2, 1).rect, (fpRect{1060.0f, 190.0f, 480.0f, 240.0f}));
			EXPECT_EQ(offset.GetCellRange({99, -50, 1, 1}), (CellRegistration{0, 0, 1, 1, true, false}));
			EXPECT_EQ(offset.GetOutsideCell().column, -1);
		}

		// A flood rising from the floor: a wide body that grows up into cells
		// nothing was filed in, a row at a time, in the middle of play. Its
		// first entries there need no allocation.
		TEST_F(CellSystemTest, ABodyGrowingIntoEmptyCellsRefilesWithoutAllocating)
		{
			if (!test::AllocationWatch::Available())
				GTEST_SKIP() << "allocations are watched in the sanitizer builds only";
			// A level of 48 x 13 tiles: 12 x 4 cells.
			CellSystem level({480.0f, 480.0f}, {0.0f, 0.0f, 5760.0f, 1560.0f}, 121.0f);
			TestCellObject flood({3600.0f, 1200.0f, 1800.0f, 120.0f});
			level.UpdateObject(flood);
			std::size_t allocations = 0;
			{
				test::AllocationWatch watch;
				for (float top = 1200.0f; top >= 120.0f; top -= 60.0f)
				{
					flood.bounds = {3600.0f, top, 1800.0f, 1320.0f - top};
					level.UpdateObject(flood);
				}
				allocations = watch.Count();
			}
			EXPECT_EQ(allocations, 0u);
			// Columns 7 to 11, rows 0 to 2.
			const CellRegistration filed = flood.registration;
			EXPECT_EQ(filed.columnCount * filed.rowCount, 15) << filed.columnCount << " x " << filed.rowCount;
			EXPECT_FALSE(filed.inHugeCell);
			std::string failure;
			EXPECT_TRUE(level.CheckConsistency(&failure)) << failure;
		}

		TEST_F(CellSystemTest, AnObjectWithoutFilterIsFiledWithAWarningEachTime)
		{
			TestCellObject silent({10, 10, 10, 10}, 0);
			log_.Sink().Clear();
			cells_.UpdateObject(silent);
			cells_.UpdateObject(silent);
			EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"WARNING: Registering cell object with zero filter.\n",
										   "WARNING: Registering cell object with zero filter.\n"}));
			EXPECT_EQ(EntriesOf(silent), 1);
			EXPECT_TRUE(Query({0, 0, 100, 100}).empty());
		}

		// Random filing, moving, refiling, removal and queries over a grid with
		// an offset origin and a partial row; every query agrees with a search
		// of all filed objects, and the grid is consistent after each step.
		// Whole-number coordinates keep the comparison free of rounding.
		TEST(CellSystemRandomTest, QueriesAgreeWithASearchOfEveryObject)
		{
			test::LogCapture log;
			CellSystem cells({480.0f, 480.0f}, {-200.0f, 100.0f, 1440.0f, 1000.0f}, 121.0f);
			std::mt19937 random(30);
			const auto between = [&random](int low, int high) {
				return static_cast<float>(std::uniform_int_distribution<int>(low, high)(random));
			};

			struct Filed
			{
				TestCellObject object;
				bool filed = false;
				fpRect rect{};
				uint32_t filter = 0;
			};
			std::vector<Filed> objects(40);
			int32_t hits = 0;
			const auto randomRect = [&]() -> fpRect {
				const int kind = static_cast<int>(between(0, 9));
				const float side = kind < 6 ? between(0, 120) : kind < 9 ? between(121, 700) : between(721, 1600);
				return {between(-900, 1800), between(-600, 1700), side, kind < 9 ? between(0, 700) : side};
			};

			for (int step = 0; step < 3000; ++step)
			{
				Filed& pick = objects[static_cast<std::size_t>(between(0, 39))];
				const int action = static_cast<int>(between(0, 9));
				if (action < 4)
				{
					pick.object.bounds = randomRect();
					pick.object.filter = static_cast<uint32_t>(between(0, 15));
					cells.UpdateObject(pick.object);
				}
				else if (action < 5)
				{
					// Refiled where it is, maybe with a new filter.
					pick.object.filter = static_cast<uint32_t>(between(0, 15));
					cells.UpdateObject(pick.object);
				}
				else if (action < 7)
				{
					if (pick.filed)
					{
						cells.RemoveObject(pick.object);
						pick.object.registration = {};
						pick.filed = false;
					}
				}
				else
				{
					const fpRect rect = randomRect();
					const uint32_t mask = static_cast<uint32_t>(between(0, 15));
					std::vector<CellObject*> found;
					const int32_t count = cells.QueryRect(rect, mask, found);
					ASSERT_EQ(count, static_cast<int32_t>(found.size()));
					std::vector<CellObject*> expected;
					for (Filed& object : objects)
					{
						const fpRect& e = object.rect;
						if (object.filed && (object.filter & mask) != 0 && rect.x + rect.width > e.x
							&& rect.y + rect.height > e.y && rect.x < e.x + e.width && rect.y < e.y + e.height)
							expected.push_back(&object.object);
					}
					std::sort(found.begin(), found.end());
					ASSERT_EQ(found, expected) << "step " << step << " query " << rect << " mask " << mask;
					hits += count;
				}
				if (action < 5)
				{
					pick.filed = true;
					pick.rect = pick.object.bounds;
					pick.filter = pick.object.filter;
				}
				std::string failure;
				ASSERT_TRUE(cells.CheckConsistency(&failure)) << "step " << step << ": " << failure;
			}
			// The run is worth something only when queries do find objects.
			EXPECT_GT(hits, 500);
		}
	}
}
