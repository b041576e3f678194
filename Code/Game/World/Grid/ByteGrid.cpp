/*
 * Keeps one byte per tile in a single row-major array, with bit operations on one cell or on the
 * whole grid and a binary form for archives. Width, height and array are replaced together, and
 * the array is null exactly when the cell count is 0; the loops over all cells depend on that
 * agreement.
 */
#include "Game/World/Grid/ByteGrid.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"

#include <cassert>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vek
{
	namespace
	{
		std::unique_ptr<uint8_t[]> NewCells(std::size_t count)
		{
			// Value-initialised: the cells start at 0 whoever fills them.
			return count == 0 ? nullptr : std::make_unique<uint8_t[]>(count);
		}
	}

	void ByteGrid::Resize(iVector2 size)
	{
		assert(size.x >= 0 && size.y >= 0 && "a grid cannot have a negative size");
		// With asserts compiled out, a negative size gives an empty grid instead of wrapping to a
		// huge unsigned count.
		if (size.x < 0 || size.y < 0)
			size = {0, 0};
		cells_ = NewCells(std::size_t(size.x) * std::size_t(size.y));
		width_ = size.x;
		height_ = size.y;
	}

	void ByteGrid::ClearBits(iVector2 cell, uint8_t mask)
	{
		if (cell.x < 0 || cell.y < 0 || cell.x >= width_ || cell.y >= height_)
		{
			VEK_LOG_ERROR("ByteGrid::ClearBits outside the grid: (" << cell.x << ", " << cell.y << ") in " << width_
																	<< " x " << height_);
			return;
		}
		// In a grid 10 wide, cell (3, 2) is index 3 + 2 * 10 = 23.
		cells_[std::size_t(cell.x) + std::size_t(cell.y) * std::size_t(width_)] &= uint8_t(~mask);
	}

	void ByteGrid::Fill(uint8_t value)
	{
		// An empty grid has no array to hand to memset.
		if (cells_)
			std::memset(cells_.get(), value, GetCellCount());
	}

	void ByteGrid::ClearBit5()
	{
		const std::size_t count = GetCellCount();
		for (std::size_t i = 0; i < count; ++i)
			cells_[i] &= uint8_t(~0x20u);
	}

	void ByteGrid::MergeMasked(const ByteGrid& source, uint8_t mask)
	{
		// Comparing cell counts would not do: 2 x 6 and 3 x 4 both have 12 cells but lay them out
		// differently.
		if (source.width_ != width_ || source.height_ != height_)
		{
			VEK_LOG_ERROR("ByteGrid::MergeMasked from a " << source.width_ << " x " << source.height_
														  << " grid into a " << width_ << " x " << height_ << " one");
			return;
		}
		const std::size_t count = GetCellCount();
		const uint8_t keep = uint8_t(~mask);
		// With mask 0x0F, a source byte 0xAB and an own byte 0xCD give 0xCB.
		for (std::size_t i = 0; i < count; ++i)
			cells_[i] = uint8_t((source.cells_[i] & mask) | (cells_[i] & keep));
	}

	void ByteGrid::WriteChunk(OutputArchive& out) const
	{
		// Tested before the first write, so a throw leaves the archive as it was, and the
		// narrowing cast of count below loses nothing.
		const std::size_t count = GetCellCount();
		// An archive holds at most 4 GiB; a grid that big is a caller's bug.
		if (count > 0xFFFFFFFFu - 13u)
			throw std::length_error("ByteGrid::WriteChunk: grid too large for an archive");
		out.WriteTag("TMsk", 0);
		out.WriteRaw4(width_);
		out.WriteRaw4(height_);
		out.WriteBytes(cells_.get(), static_cast<uint32_t>(count));
	}

	void ByteGrid::ReadChunk(InputArchive& in)
	{
		in.ExpectTag("TMsk");
		in.ReadVersion(0);
		int32_t width = 0;
		int32_t height = 0;
		in.ReadRaw4(width);
		in.ReadRaw4(height);
		// The sign has to be tested before the casts below, which would turn -1 into 4294967295.
		in.Check(width >= 0 && height >= 0, "Invalid grid size");
		// width columns of height bytes each: the archive's count check figures
		// the product in 64 bits and throws "Unexpected end of stream" when the
		// cells cannot all be there, before anything is allocated.
		in.CheckCount(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
		const std::size_t count = std::size_t(width) * std::size_t(height);
		std::unique_ptr<uint8_t[]> cells = NewCells(count);
		in.ReadBytes(static_cast<uint32_t>(count), cells.get());
		// Nothing from here on can throw, so the array and its size change together.
		cells_ = std::move(cells);
		width_ = width;
		height_ = height;
	}

	bool ByteGrid::CheckConsistency(std::string* failure) const
	{
		const char* problem = nullptr;
		// The sign comes first because GetCellCount converts to unsigned and means nothing for a
		// negative size.
		if (width_ < 0 || height_ < 0)
			problem = "negative size";
		else if ((GetCellCount() == 0) != (cells_ == nullptr))
			problem = "cells present without size or missing with size";
		// failure is written only when there is a problem; on success the caller's string keeps
		// its old text.
		if (problem && failure)
			*failure = problem;
		return problem == nullptr;
	}
}
