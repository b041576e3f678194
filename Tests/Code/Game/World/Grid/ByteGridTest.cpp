/*
 * Checks the ByteGrid chunk format, its bounds handling and its bit operations by comparing whole
 * byte strings and cell vectors. SetCells fills a grid, ChunkOf serialises it, and ReadInto parses
 * bytes and turns the outcome into a string, so that a good read, a thrown CorruptData and
 * leftover input can all be compared in the same way. Header builds the front of a chunk with no
 * cells behind it, which lets a test claim a size that the data does not back up.
 */
#include "Game/World/Grid/ByteGrid.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Support/ArchiveBytes.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::ArchiveOf;
		using test::Bytes;

		// Cells are given row by row, size.x to a row. A failed ASSERT returns from this helper
		// alone: the calling test goes on with a resized grid whose cells were not copied.
		void SetCells(ByteGrid& grid, iVector2 size, const std::vector<uint8_t>& cells)
		{
			grid.Resize(size);
			ASSERT_EQ(grid.GetCellCount(), cells.size());
			// The data() of an empty vector may be null, which memcpy does not accept even for a
			// length of zero.
			if (!cells.empty())
				std::memcpy(grid.GetCells(), cells.data(), cells.size());
		}

		std::vector<uint8_t> CellsOf(const ByteGrid& grid)
		{
			return std::vector<uint8_t>(grid.GetCells(), grid.GetCells() + grid.GetCellCount());
		}

		Bytes ChunkOf(const ByteGrid& grid)
		{
			OutputArchive out;
			grid.WriteChunk(out);
			return test::BytesOf(out);
		}

		// The message of the CorruptData the read threw, or "" when it read the
		// whole chunk and nothing more was there.
		std::string ReadInto(ByteGrid& grid, const Bytes& bytes)
		{
			InputArchive in = ArchiveOf(bytes);
			try
			{
				grid.ReadChunk(in);
			}
			catch (const InputArchive::CorruptData& error)
			{
				return error.what();
			}
			return in.GetRemaining() == 0 ? "" : "bytes left";
		}

		Bytes Header(int32_t width, int32_t height)
		{
			// Width and height follow the five fixed bytes low byte first. The cast to uint32_t
			// makes a negative value shift as plain bits, so -1 becomes FF FF FF FF.
			Bytes bytes = {'T', 'M', 's', 'k', 0x00};
			for (int32_t value : {width, height})
				for (int shift = 0; shift < 32; shift += 8)
					bytes.push_back(static_cast<unsigned char>(uint32_t(value) >> shift));
			return bytes;
		}

		TEST(ByteGridTest, ChunkHasTheFixedLayoutAndReadsBackEqual)
		{
			ByteGrid grid;
			SetCells(grid, {3, 2}, {1, 2, 3, 4, 5, 6});
			// Four tag bytes, one version byte, width 3 and height 2 as 32-bit little-endian
			// values, then six cells: 4 + 1 + 4 + 4 + 6 = 19 bytes.
			const Bytes expected = {0x54, 0x4D, 0x73, 0x6B, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
				0x02, 0x03, 0x04, 0x05, 0x06};
			EXPECT_EQ(ChunkOf(grid), expected);

			ByteGrid back;
			ASSERT_EQ(ReadInto(back, expected), "");
			EXPECT_EQ(back.GetWidth(), 3);
			EXPECT_EQ(back.GetHeight(), 2);
			EXPECT_EQ(CellsOf(back), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
			EXPECT_TRUE(back.CheckConsistency());
		}

		TEST(ByteGridTest, EmptyGridWritesThirteenBytesAndReadsBackEmpty)
		{
			ByteGrid empty;
			const Bytes chunk = ChunkOf(empty);
			EXPECT_EQ(chunk.size(), 13u);

			ByteGrid back;
			// The target starts out filled, so the read has to replace its old size and cells with
			// nothing.
			SetCells(back, {2, 2}, {9, 9, 9, 9});
			ASSERT_EQ(ReadInto(back, chunk), "");
			EXPECT_EQ(back.GetWidth(), 0);
			EXPECT_EQ(back.GetHeight(), 0);
			EXPECT_EQ(back.GetCellCount(), 0u);
			EXPECT_TRUE(back.CheckConsistency());
		}

		// Every failed read leaves the grid with its old size and cells.
		TEST(ByteGridTest, BadChunksThrowAndLeaveTheGridAsItWas)
		{
			ByteGrid source;
			SetCells(source, {3, 2}, {1, 2, 3, 4, 5, 6});
			const Bytes good = ChunkOf(source);

			struct Case
			{
				const char* what;
				Bytes bytes;
				const char* message;
			};
			std::vector<Case> cases;
			Bytes badTag = good;
			badTag[3] = 'K';
			cases.push_back({"tag", badTag, "Invalid tag"});
			Bytes newer = good;
			newer[4] = 0x01;
			cases.push_back({"version 1", newer, "Invalid version"});
			cases.push_back({"negative width", Header(-1, 2), "Invalid grid size"});
			cases.push_back({"negative height", Header(2, -5), "Invalid grid size"});
			cases.push_back({"more cells than bytes", Header(4, 4), "Unexpected end of stream"});
			// The true product needs 62 bits; in 32 bits it would wrap to 1 and look like a
			// one-cell grid.
			cases.push_back({"huge product", Header(0x7FFFFFFF, 0x7FFFFFFF), "Unexpected end of stream"});
			// Cut in the tag, the version, width, height and the cells.
			for (std::size_t cut : {0u, 1u, 3u, 4u, 5u, 8u, 9u, 12u, 13u, 15u, 18u})
				cases.push_back({"cut", Bytes(good.begin(), good.begin() + cut), "Unexpected end of stream"});

			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.bytes.size()) + " bytes");
				ByteGrid grid;
				// Size and cells differ from those of the source, so that a partly applied read
				// would show.
				SetCells(grid, {2, 1}, {7, 8});
				EXPECT_EQ(ReadInto(grid, c.bytes), c.message);
				EXPECT_EQ(grid.GetWidth(), 2);
				EXPECT_EQ(grid.GetHeight(), 1);
				EXPECT_EQ(CellsOf(grid), (std::vector<uint8_t>{7, 8}));
			}
		}

		TEST(ByteGridTest, GetAnswersTheDefaultOutsideTheGrid)
		{
			ByteGrid grid;
			SetCells(grid, {3, 2}, {1, 2, 3, 4, 5, 6});
			struct Case
			{
				int32_t x, y;
				uint8_t expected;
			};
			// The first four positions lie one step beyond an edge, the others are the corners.
			// With a width of 3, (0, 1) is index 0 + 1 x 3 = 3, which holds 4.
			const Case cases[] = {
				{-1, 0, 0xAA}, {3, 0, 0xAA}, {0, 2, 0xAA}, {0, -1, 0xAA}, {0, 0, 1}, {2, 0, 3}, {0, 1, 4}, {2, 1, 6}};
			for (const Case& c : cases)
				EXPECT_EQ(grid.Get(c.x, c.y, 0xAA), c.expected) << c.x << ", " << c.y;
			EXPECT_EQ(ByteGrid().Get(0, 0, 7), 7);
		}

		TEST(ByteGridTest, ResizeZeroesAndFillSetsEveryCell)
		{
			ByteGrid grid;
			SetCells(grid, {2, 2}, {1, 2, 3, 4});
			grid.Resize({3, 1});
			EXPECT_EQ(CellsOf(grid), (std::vector<uint8_t>{0, 0, 0}));
			grid.Fill(0x5A);
			EXPECT_EQ(CellsOf(grid), (std::vector<uint8_t>{0x5A, 0x5A, 0x5A}));
			// A width of 0 leaves no cells whatever the height is, and Fill has to cope with that.
			grid.Resize({0, 4});
			EXPECT_EQ(grid.GetCellCount(), 0u);
			grid.Fill(1);
			EXPECT_TRUE(grid.CheckConsistency());
		}

		TEST(ByteGridTest, BitOperationsTouchOnlyTheirBits)
		{
			ByteGrid grid;
			SetCells(grid, {2, 1}, {0xFF, 0x30});
			ByteGrid source;
			SetCells(source, {2, 1}, {0x00, 0xFF});
			// Masked bits come from the source and the others stay: 0xFF takes 0 for bits 0x0C and
			// becomes 0xF3, while 0x30 gains them and becomes 0x3C.
			grid.MergeMasked(source, 0x0C);
			EXPECT_EQ(CellsOf(grid), (std::vector<uint8_t>{0xF3, 0x3C}));

			grid.ClearBit5();
			EXPECT_EQ(CellsOf(grid), (std::vector<uint8_t>{0xD3, 0x1C}));

			// Only the cell at (1, 0) changes: 0x1C without 0x14 is 0x08.
			grid.ClearBits({1, 0}, 0x14);
			EXPECT_EQ(CellsOf(grid), (std::vector<uint8_t>{0xD3, 0x08}));
		}

		TEST(ByteGridTest, MisusedOperationsLogAndChangeNothing)
		{
			test::LogCapture log;
			ByteGrid grid;
			SetCells(grid, {2, 2}, {0xFF, 0xFF, 0xFF, 0xFF});
			for (iVector2 cell : {iVector2{-1, 0}, iVector2{2, 0}, iVector2{0, 2}, iVector2{0, -1}})
				grid.ClearBits(cell, 0xFF);
			ByteGrid wider;
			// 4 x 1 has as many cells as 2 x 2, so the refusal must come from comparing width and
			// height, not the cell count.
			SetCells(wider, {4, 1}, {0, 0, 0, 0});
			grid.MergeMasked(wider, 0xFF);

			EXPECT_EQ(CellsOf(grid), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
			const std::vector<std::string> problems = log.Problems();
			// One line for each of the four ClearBits calls outside the grid and one for the
			// MergeMasked call.
			ASSERT_EQ(problems.size(), 5u);
			for (const std::string& line : problems)
				EXPECT_EQ(line.rfind("ERROR: ByteGrid::", 0), 0u) << line;
		}
	}
}
