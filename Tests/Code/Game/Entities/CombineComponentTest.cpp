/*
 * Checks the saved form of a combine component, a region of tiles with flags and a texture offset,
 * byte by byte and within whole snapshots. The lower tests build a record by hand, alter single
 * bytes and load it for a given data version and save kind. The data version decides whether the
 * last flag is present, the save kind whether the texture offset is. The snapshot test then saves
 * and reloads entities, and looks at the sections and at the links between components.
 */
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/LadderComponent.h"
#include "Game/Entities/LiquidComponent.h"

#include "ComponentData.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::SameBytes;

		// Entity types that leave out dependencies, which the reader adds with a
		// warning.
		class CombineComponentTest : public test::ComponentDataFixture
		{
		protected:
			// Takes the warnings about the added dependencies; no test looks at them.
			test::LogCapture log;
		};

		// The record of the one-tile region (5, 7), flags as given, at save
		// kind 0 or 1.
		Bytes OneTileRecord(unsigned char boundsShape, unsigned char overridesTileFlags)
		{
			// By index: 0 is the region's version, 1 to 16 its two corners as 32-bit integers with
			// the low byte first, 17 the tile count, 18 to 25 the tile, 26 and 27 the two flags.
			// The tests below change and cut the record at these places.
			return {0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00,
				0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, boundsShape, overridesTileFlags};
		}

		// The component whose record is OneTileRecord(0x00, 0x01).
		CombineComponent OneTile()
		{
			CombineComponent combine;
			combine.region.min = {5, 7};
			combine.region.max = {5, 7};
			combine.region.tiles.Insert({5, 7});
			combine.overridesTileFlags = true;
			return combine;
		}

		// Reads the bytes as a record of the data version; the error's
		// message, or "" when every byte was read.
		std::string LoadRecord(CombineComponent& combine, const Bytes& bytes, uint32_t dataVersion, uint8_t saveKind)
		{
			InputArchive in = test::ArchiveOf(bytes);
			try
			{
				combine.LoadData(in, dataVersion, saveKind);
			}
			catch (const InputArchive::CorruptData& error)
			{
				return error.what();
			}
			return in.GetRemaining() == 0 ? "" : "bytes left";
		}

		TEST_F(CombineComponentTest, RecordHoldsTheRegionAndFlagsAndTheOffsetOnlyInQuickSaves)
		{
			CombineComponent combine = OneTile();
			combine.textureOffset = {1.5f, 0.0f};
			for (const uint8_t saveKind : {0, 1})
				EXPECT_TRUE(SameBytes(DataOf(combine, saveKind), OneTileRecord(0x00, 0x01))) << int(saveKind);
			Bytes quick = OneTileRecord(0x00, 0x01);
			const Bytes offset = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x00};
			// The offset goes between the two flags, hence one byte before the end. Its eight
			// bytes are the floats 1.5 and 0.
			quick.insert(quick.end() - 1, offset.begin(), offset.end());
			EXPECT_TRUE(SameBytes(DataOf(combine, 2), quick));

			CombineComponent read;
			read.textureOffset = {-4.0f, 2.0f};
			ASSERT_EQ(LoadRecord(read, quick, 1, 2), "");
			EXPECT_EQ(read.textureOffset, (fpVector2{1.5f, 0.0f}));
			EXPECT_EQ(read.region.min, (iVector2{5, 7}));
			EXPECT_EQ(read.region.max, (iVector2{5, 7}));
			// The record has no bytes for the origin tile, so the read must set it from the
			// region.
			EXPECT_EQ(read.originTile, (iVector2{5, 7})) << "the drawing places the tiles from it";
			EXPECT_EQ(read.region.tiles.size(), 1u);
			EXPECT_TRUE(read.region.Contains({5, 7}));
			EXPECT_FALSE(read.boundsShape);
			EXPECT_TRUE(read.overridesTileFlags);
			// A level or checkpoint load leaves the scroll where it is.
			for (const uint8_t saveKind : {0, 1})
			{
				CombineComponent kept;
				kept.textureOffset = {-4.0f, 2.0f};
				ASSERT_EQ(LoadRecord(kept, OneTileRecord(0x00, 0x01), 1, saveKind), "") << int(saveKind);
				EXPECT_EQ(kept.textureOffset, (fpVector2{-4.0f, 2.0f})) << int(saveKind);
			}
		}

		TEST_F(CombineComponentTest, DamagedRecordsAreRefusedAndOlderOnesRead)
		{
			struct Case
			{
				const char* name;
				Bytes bytes;
				const char* error;
			};
			Bytes newerRegion = OneTileRecord(0x00, 0x01);
			newerRegion[0] = 0x01;
			Bytes tileCountTooHigh = OneTileRecord(0x00, 0x01);
			// Two tiles are announced and one follows. The second would need eight bytes where
			// only the two flags remain, so the read runs off the end.
			tileCountTooHigh[17] = 0x02;
			const Bytes whole = OneTileRecord(0x00, 0x01);
			// Bool bytes must be 0 or 1. The cut at 22 falls between the tile's two coordinates,
			// and the one at 5 after the first coordinate of the bounds.
			const Case cases[] = {
				{"newer region", newerRegion, "Invalid version"},
				{"shape flag 2", OneTileRecord(0x02, 0x01), "Invalid bool value"},
				{"fog flag 2", OneTileRecord(0x00, 0x02), "Invalid bool value"},
				{"last flag cut", Bytes(whole.begin(), whole.end() - 1), "Unexpected end of stream"},
				{"tile cut", Bytes(whole.begin(), whole.begin() + 22), "Unexpected end of stream"},
				{"more tiles than bytes", tileCountTooHigh, "Unexpected end of stream"},
				{"bounds cut", Bytes(whole.begin(), whole.begin() + 5), "Unexpected end of stream"},
			};
			for (const Case& c : cases)
			{
				CombineComponent combine;
				EXPECT_EQ(LoadRecord(combine, c.bytes, 1, 0), c.error) << c.name;
			}
		}

		TEST_F(CombineComponentTest, DataVersionZeroLacksTheLastFlagWhichKeepsItsValue)
		{
			const Bytes whole = OneTileRecord(0x01, 0x00);
			const Bytes older(whole.begin(), whole.end() - 1);
			// Both starting values are tried, as a reader that set the flag to a fixed default
			// would pass with one of them.
			for (const bool had : {false, true})
			{
				CombineComponent combine;
				combine.overridesTileFlags = had;
				ASSERT_EQ(LoadRecord(combine, older, 0, 0), "") << had;
				EXPECT_EQ(combine.overridesTileFlags, had);
				EXPECT_TRUE(combine.boundsShape);
				EXPECT_TRUE(combine.region.Contains({5, 7}));
			}
		}

		TEST_F(CombineComponentTest, TilesAreReadAfreshAndADuplicateCountsOnce)
		{
			// Two copies of (5, 7) and no tile else.
			Bytes twice = OneTileRecord(0x00, 0x00);
			// The count becomes 2 and a second copy goes in right behind it, at index 18, so the
			// record stays well formed.
			twice[17] = 0x02;
			const Bytes tile = {0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};
			twice.insert(twice.begin() + 18, tile.begin(), tile.end());
			CombineComponent combine;
			// A tile from before the load. With one tile left afterwards, and that one (5, 7), the
			// read has emptied the set first.
			combine.region.tiles.Insert({1, 1});
			ASSERT_EQ(LoadRecord(combine, twice, 1, 0), "");
			EXPECT_EQ(combine.region.tiles.size(), 1u);
			EXPECT_TRUE(combine.region.Contains({5, 7}));
		}

		TEST_F(CombineComponentTest, AnAreaSpawnedAtRunTimeSavesAnEmptyRegionAndReadsItBackEmpty)
		{
			// What the birth simulator makes of a liquid spawned over a rectangle.
			CombineComponent area;
			area.boundsShape = true;
			area.overridesTileFlags = true;
			// Seventeen zeros are the version and the two corners; the tile count 0 and both flags
			// set follow, 20 bytes in all.
			Bytes expected(17, 0x00);
			expected.insert(expected.end(), {0x00, 0x01, 0x01});
			EXPECT_TRUE(SameBytes(DataOf(area, 1), expected));

			// Starts with a tile and corners, so that the empty result comes from the read and not
			// from the defaults.
			CombineComponent read = OneTile();
			ASSERT_EQ(LoadRecord(read, expected, 1, 1), "");
			EXPECT_TRUE(read.region.tiles.empty());
			EXPECT_EQ(read.region.min, (iVector2{0, 0}));
			EXPECT_EQ(read.region.max, (iVector2{0, 0}));
			EXPECT_TRUE(read.boundsShape);
			EXPECT_TRUE(read.overridesTileFlags);
		}

		TEST_F(CombineComponentTest, SnapshotsCarryCombineSectionsOfVersionOneAndNoneForLiquidsOrLadders)
		{
			const EntityDefinition& pool = Define("<Entity><Combine/><Liquid/></Entity>");
			const EntityDefinition& ladder = Define("<Entity><Ladder/></Entity>");
			Entity& water = Spawn(pool);
			Entity& rungs = Spawn(ladder);
			CombineComponent& combine = *water.GetComponentIfPresent<CombineComponent>();
			combine.region.tiles.Insert({3, 4});
			// The corners are set by hand, as inserting a tile into the set is a separate step
			// from moving the bounds.
			combine.region.min = combine.region.max = {3, 4};
			for (const uint8_t saveKind : {0, 1, 2})
			{
				const Bytes block = Save(saveKind);
				EXPECT_TRUE(test::SectionOf(block, "LiquidComponent").empty()) << int(saveKind);
				EXPECT_TRUE(test::SectionOf(block, "LadderComponent").empty()) << int(saveKind);
				const test::SectionPlace section = test::FindSection(block, "CombineComponent");
				// Makes sure there is a byte at index 5 to look at, behind four letters and one
				// version byte.
				ASSERT_GT(section.size, 6u) << int(saveKind);
				// "ECTa", the section's own version, then the data version.
				EXPECT_EQ(block[section.offset + 5], 0x01) << int(saveKind);

				const Reloaded reloaded = Load(block);
				ASSERT_EQ(reloaded.error, "") << int(saveKind);
				// Components are looked up by the ids of the original entities, which the load
				// keeps.
				const LadderComponent* kept = reloaded.Get<LadderComponent>(rungs.id);
				ASSERT_NE(kept, nullptr);
				EXPECT_NE(kept->combine, nullptr) << "the ladder's region comes with its entity";
				EXPECT_TRUE(reloaded.Get<CombineComponent>(water.id)->region.Contains({3, 4}));
				// Never set on the original here; the load derives it from the region.
				EXPECT_EQ(reloaded.Get<CombineComponent>(water.id)->originTile, (iVector2{3, 4})) << int(saveKind);
				// Pointers are not carried over: the reloaded liquid must point to the combine
				// component of its own reloaded entity.
				EXPECT_EQ(reloaded.Get<LiquidComponent>(water.id)->combine, reloaded.Get<CombineComponent>(water.id));
			}

			Bytes newer = Save(0);
			const test::SectionPlace section = test::FindSection(newer, "CombineComponent");
			// Data version 2 is one above the version saved, and the whole load is refused.
			newer[section.offset + 5] = 0x02;
			EXPECT_EQ(Load(newer).error, "Invalid version");
		}
	}
}
