#pragma once

#include "Common/Shared/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// A width × height grid of one byte per tile, row-major (the cell (x, y)
	// is at x + y × width). The level keeps its per-tile flags in one (bit
	// 0x01: solid) and every visited level its tile mask in another. The grid
	// owns its cells and is not copyable.
	class ByteGrid
	{
	public:
		ByteGrid() = default;
		ByteGrid(const ByteGrid&) = delete;
		ByteGrid& operator=(const ByteGrid&) = delete;

		int32_t GetWidth() const { return width_; }
		int32_t GetHeight() const { return height_; }
		std::size_t GetCellCount() const { return std::size_t(width_) * std::size_t(height_); }
		// Null for an empty grid.
		uint8_t* GetCells() { return cells_.get(); }
		const uint8_t* GetCells() const { return cells_.get(); }

		// A new array of size.x × size.y cells, all 0, replaces the old one.
		// The size must not be negative.
		void Resize(iVector2 size);
		// The byte at (x, y), or defaultValue outside the grid.
		uint8_t Get(int32_t x, int32_t y, uint8_t defaultValue) const
		{
			if (x < 0 || y < 0 || x >= width_ || y >= height_)
				return defaultValue;
			return cells_[std::size_t(x) + std::size_t(y) * std::size_t(width_)];
		}
		// cell &= ~mask. A cell outside the grid logs an ERROR and writes
		// nothing.
		void ClearBits(iVector2 cell, uint8_t mask);
		void Fill(uint8_t value);
		// Clears bit 0x20 in every cell (the map fog's reveal mark).
		void ClearBit5();
		// cell[i] = (source[i] & mask) | (cell[i] & ~mask) for every cell. A
		// source of another width or height logs an ERROR and changes nothing.
		void MergeMasked(const ByteGrid& source, uint8_t mask);

		// The "TMsk" chunk: the tag, version 0, width and height as int32
		// little-endian, then the cells in index order.
		void WriteChunk(OutputArchive& out) const;
		// Reads a "TMsk" chunk. Throws InputArchive::CorruptData: "Invalid
		// tag", "Invalid version", "Unexpected end of stream" (also for a width
		// × height beyond the bytes left, checked before allocating), "Invalid
		// grid size" for a negative width or height. The cells are swapped in
		// only once the whole chunk was read, so a failed read leaves the grid
		// as it was.
		void ReadChunk(InputArchive& in);

		// Width and height not negative, and cells present exactly when the
		// grid has any.
		bool CheckConsistency(std::string* failure = nullptr) const;

	private:
		int32_t width_ = 0;
		int32_t height_ = 0;
		std::unique_ptr<uint8_t[]> cells_;
	};
}
