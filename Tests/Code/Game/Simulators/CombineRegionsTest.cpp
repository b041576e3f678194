/*
 * Checks how tiles collected from combinable entities are grouped into regions, which bounds a
 * region gets, and how the combine component's snapshot is read back. Each grouping test feeds
 * tiles through Collect into the fixture's group map, then passes that map to BuildCombineRegions
 * and inspects the result. The map keeps what it was given until it is cleared, so a test that
 * builds more than once has to clear it in between.
 */
#include "Code/Game/Simulators/EntityLevelFixture.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/World/Level/CombineRegions.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vek
{
	namespace
	{
		// The combining reads the combine records of the fixture's entity types.
		class CombineRegionsTest : public test::EntityLevelFixture
		{
		protected:
			void Collect(const char* type, iVector2 tile, fpVector2 direction = {1.0f, 0.0f}, int32_t id = 0)
			{
				CollectCombineTile(tile, direction, {1.0f, 1.0f}, groups_, InternString(type),
					TileRegion::MemberKey{InternString("patch"), id});
			}

			// The tile counts of the regions, largest first.
			std::vector<uint32_t> Sizes(const std::vector<CombineRegion>& regions)
			{
				std::vector<uint32_t> sizes;
				for (const CombineRegion& region : regions)
					sizes.push_back(region.region.tiles.size());
				// Sorting through reverse iterators puts the largest first, so the expectations
				// don't depend on the order in which the regions are built.
				std::sort(sizes.rbegin(), sizes.rend());
				return sizes;
			}

			CombineGroupMap groups_{0.9f};
		};

		TEST_F(CombineRegionsTest, DifferingDirectionsSplitRegions)
		{
			Collect("el_pool", {0, 0});
			Collect("el_pool", {1, 0});
			// In the same row and adjacent, but with the opposite direction: tiles 0 and 1 form a
			// region of two and tile 2 stays alone.
			Collect("el_pool", {2, 0}, {-1.0f, 0.0f});
			EXPECT_EQ(Sizes(BuildCombineRegions(groups_)), (std::vector<uint32_t>{2, 1}));
		}

		TEST_F(CombineRegionsTest, VerticalExpansionJoinsColumnsOnly)
		{
			Collect("el_pool_v", {0, 0});
			Collect("el_pool_v", {1, 0});
			EXPECT_EQ(Sizes(BuildCombineRegions(groups_)), (std::vector<uint32_t>{1, 1}));
			// Without the clear, the side-by-side tiles would still be in the map and the second
			// build would work on them too.
			groups_.clear();
			Collect("el_pool_v", {0, 0});
			Collect("el_pool_v", {0, 1});
			EXPECT_EQ(Sizes(BuildCombineRegions(groups_)), (std::vector<uint32_t>{2}));
		}

		TEST_F(CombineRegionsTest, EveryMemberAndTheRegionsPlaceAreKept)
		{
			Collect("el_pool", {4, 2}, {1.0f, 0.0f}, 7);
			Collect("el_pool", {4, 3}, {1.0f, 0.0f}, 8);
			const std::vector<CombineRegion> regions = BuildCombineRegions(groups_);
			ASSERT_EQ(regions.size(), 1u);
			const CombineRegion& region = regions[0];
			EXPECT_EQ(region.definitionName.ToStdString(), "el_pool");
			// The position is the region's smallest tile times the tile size of 120: 4 × 120 = 480
			// and 2 × 120 = 240.
			EXPECT_EQ(region.position, (fpVector2{480.0f, 240.0f}));
			EXPECT_EQ(region.region.min, (iVector2{4, 2}));
			EXPECT_EQ(region.region.max, (iVector2{4, 3}));
			std::vector<int32_t> ids;
			for (const TileRegion::MemberKey& member : region.region.members)
				ids.push_back(member.id);
			std::sort(ids.begin(), ids.end());
			EXPECT_EQ(ids, (std::vector<int32_t>{7, 8}));
		}

		TEST_F(CombineRegionsTest, BoundsThicknessCutsTheSideTheDirectionNames)
		{
			// The thickness here is 30. Direction (1, 0) keeps the strip at the far end of y, 360
			// - 30 = 330, and (-1, 0) the one at 0; (0, 1) keeps the strip at x = 0 and (0, -1)
			// the one at 120 - 30 = 90.
			struct Case
			{
				fpVector2 direction;
				fpRect bounds;
			};
			// A region one tile wide and three tall: 120 × 360.
			const Case cases[] = {
				{{1.0f, 0.0f}, {0.0f, 330.0f, 120.0f, 30.0f}},
				{{-1.0f, 0.0f}, {0.0f, 0.0f, 120.0f, 30.0f}},
				{{0.0f, 1.0f}, {0.0f, 0.0f, 30.0f, 360.0f}},
				{{0.0f, -1.0f}, {90.0f, 0.0f, 30.0f, 360.0f}},
			};
			for (const Case& c : cases)
			{
				groups_.clear();
				for (int32_t y = 0; y < 3; ++y)
					Collect("el_pool_thin", {0, y}, c.direction);
				const std::vector<CombineRegion> regions = BuildCombineRegions(groups_);
				ASSERT_EQ(regions.size(), 1u);
				EXPECT_EQ(GetCombineRegionBounds(regions[0]), c.bounds) << c.direction.x << ";" << c.direction.y;
			}
		}

		TEST_F(CombineRegionsTest, TheComponentsSnapshotCarriesTheTilesAndFlags)
		{
			Entity& pool = *Spawn("el_pool");
			CombineComponent& saved = *pool.GetComponentIfPresent<CombineComponent>();
			for (const iVector2 tile : {iVector2{2, 3}, iVector2{3, 3}})
				saved.region.tiles.Insert(tile);
			saved.region.min = {2, 3};
			saved.region.max = {3, 3};
			saved.overridesTileFlags = true;
			OutputArchive out;
			saved.SaveData(out, 0);

			Entity& other = *Spawn("el_pool");
			CombineComponent& read = *other.GetComponentIfPresent<CombineComponent>();
			InputArchive in = test::ArchiveOf(test::BytesOf(out));
			read.LoadData(in, CombineComponent::DataVersion, 0);
			// Loading has to consume exactly the bytes that saving wrote; a remainder would mean
			// the two disagree about the layout.
			EXPECT_EQ(in.GetRemaining(), 0u);
			EXPECT_EQ(read.region.min, (iVector2{2, 3}));
			EXPECT_EQ(read.region.max, (iVector2{3, 3}));
			EXPECT_TRUE(read.region.Contains({2, 3}));
			EXPECT_TRUE(read.region.Contains({3, 3}));
			EXPECT_FALSE(read.boundsShape);
			EXPECT_TRUE(read.overridesTileFlags);
		}
	}
}
