#include "Common/Engine/CellSystem.h"

#include "Common/Shared/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <unordered_map>

namespace vek
{
	namespace
	{
		// Each cell's room before its first object: a body that grows into
		// cells nothing was filed in yet (a rising flood) refiles without
		// allocating in the middle of play, and so does a cell that fills up
		// while the level plays (a flock flying in, a spreading crystal's
		// copies beside it). Half a kilobyte a cell.
		constexpr std::size_t ReservedEntries = 16;

		// A float cell number or count as an integer in [low, high]. The
		// clamp comes before the conversion, which is undefined for values
		// an int cannot hold; what is not a number goes to low.
		int32_t ClampedInt(float value, int32_t low, int32_t high)
		{
			if (!(value > static_cast<float>(low)))
				return low;
			if (!(value < static_cast<float>(high)))
				return high;
			return static_cast<int32_t>(value);
		}

		bool Fail(std::string* failure, const std::string& text)
		{
			if (failure)
				*failure = text;
			return false;
		}

		std::string Describe(const CellRegistration& r)
		{
			// Appended piece by piece into one string: a chain of operator+ on
			// short literals trips GCC 12's overlap warning at -O3.
			std::string text = "(";
			text.append(std::to_string(r.firstColumn)).append(", ");
			text.append(std::to_string(r.firstRow)).append(", ");
			text.append(std::to_string(r.columnCount)).append(" x ");
			text.append(std::to_string(r.rowCount));
			if (r.inOutsideCell)
				text.append(", outside");
			if (r.inHugeCell)
				text.append(", huge");
			text.append(")");
			return text;
		}

		// The object's first entry goes; the later ones move down, so that
		// filing order stays.
		void EraseFirstEntryOf(CellSystem::Cell& cell, const CellObject& object)
		{
			const auto found = std::find_if(cell.entries.begin(), cell.entries.end(),
				[&object](const CellSystem::CellEntry& entry) { return entry.object == &object; });
			if (found != cell.entries.end())
				cell.entries.erase(found);
		}
	}

	CellSystem::CellSystem(const fpVector2& cellSize, const fpRect& area, float margin)
		: cellSize_(cellSize), origin_{area.x, area.y}
	{
		constexpr int32_t most = std::numeric_limits<int32_t>::max();
		columns_ = ClampedInt(std::trunc((area.width + cellSize.x - 1.0f) / cellSize.x), 0, most);
		rows_ = ClampedInt(std::trunc((area.height + cellSize.y - 1.0f) / cellSize.y), 0, most);
		gridSize_ = {static_cast<float>(columns_) * cellSize.x, static_cast<float>(rows_) * cellSize.y};
		margin_ = margin < 0.0f ? std::min(cellSize.x, cellSize.y) * 0.5f : margin;

		VEK_LOG_INFO("Starting cell system. Area: " << area << ", Cell Size: " << cellSize.x << ";" << cellSize.y
													<< ", Cells: " << static_cast<int64_t>(columns_) * rows_);

		cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
		for (int32_t row = 0; row < rows_; ++row)
		{
			for (int32_t column = 0; column < columns_; ++column)
			{
				Cell& cell = cells_[static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * columns_];
				cell.column = column;
				cell.row = row;
				cell.rect = {origin_.x + static_cast<float>(column) * cellSize.x,
					origin_.y + static_cast<float>(row) * cellSize.y, cellSize.x, cellSize.y};
				cell.entries.reserve(ReservedEntries);
			}
		}

		constexpr float largest = std::numeric_limits<float>::max();
		outsideCell_.column = -1;
		outsideCell_.row = -1;
		outsideCell_.rect = {-largest, -largest, largest, largest};
	}

	CellSystem::~CellSystem() = default;

	const CellSystem::Cell& CellSystem::GetCell(int32_t column, int32_t row) const
	{
		return cells_.at(static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * columns_);
	}

	template<class System, class Visit>
	void CellSystem::ForEachCellOf(System& system, const CellRegistration& registration, Visit visit)
	{
		// Clipped to the grid, so that a registration stored by another
		// system's grid cannot reach past this one's cells.
		const int64_t rowEnd = std::min<int64_t>(system.rows_, int64_t{registration.firstRow} + registration.rowCount);
		const int64_t columnEnd =
			std::min<int64_t>(system.columns_, int64_t{registration.firstColumn} + registration.columnCount);
		for (int64_t row = std::max(0, registration.firstRow); row < rowEnd; ++row)
			for (int64_t column = std::max(0, registration.firstColumn); column < columnEnd; ++column)
				visit(system.cells_[static_cast<std::size_t>(column + row * system.columns_)]);
		if (registration.inOutsideCell)
			visit(system.outsideCell_);
		if (registration.inHugeCell)
			visit(system.hugeCell_);
	}

	CellRegistration CellSystem::GetCellRange(const fpRect& rect) const
	{
		const float inverseWidth = static_cast<float>(1.0 / static_cast<double>(cellSize_.x));
		const float inverseHeight = static_cast<float>(1.0 / static_cast<double>(cellSize_.y));
		const float dx = rect.x - origin_.x;
		const float dy = rect.y - origin_.y;
		// -1 and columns (rows) already lie outside the grid: clamping there
		// clips to the same range.
		const int32_t c0 = ClampedInt(std::floor(inverseWidth * dx), -1, columns_);
		const int32_t r0 = ClampedInt(std::floor(inverseHeight * dy), -1, rows_);
		const int32_t c1 = ClampedInt(std::floor((rect.width + dx) * inverseWidth), -1, columns_);
		const int32_t r1 = ClampedInt(std::floor((rect.height + dy) * inverseHeight), -1, rows_);

		CellRegistration range;
		range.firstColumn = std::min(c0, c1);
		range.columnCount = std::max(c0, c1) - range.firstColumn + 1;
		range.firstRow = std::min(r0, r1);
		range.rowCount = std::max(r0, r1) - range.firstRow + 1;

		if (range.firstColumn < 0)
		{
			range.columnCount += range.firstColumn;
			range.firstColumn = 0;
			range.inOutsideCell = true;
		}
		if (range.firstRow < 0)
		{
			range.rowCount += range.firstRow;
			range.firstRow = 0;
			range.inOutsideCell = true;
		}
		if (range.firstColumn + range.columnCount > columns_)
		{
			range.columnCount = columns_ - range.firstColumn;
			range.inOutsideCell = true;
		}
		if (range.firstRow + range.rowCount > rows_)
		{
			range.rowCount = rows_ - range.firstRow;
			range.inOutsideCell = true;
		}
		return range;
	}

	void CellSystem::UpdateObject(CellObject& object)
	{
		const fpRect rect = object.GetBounds();
		const float size = std::max(rect.width, rect.height);

		CellRegistration next;
		if (rect.width * 2.0f > gridSize_.x && rect.height * 2.0f > gridSize_.y)
		{
			next.inHugeCell = true;
		}
		else if (size >= margin_)
		{
			next = GetCellRange(rect);
		}
		else
		{
			next = GetCellRange({rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0.0f, 0.0f});
			if (size > maxSmallSize_)
				maxSmallSize_ = size;
		}

		const CellRegistration old = object.GetCellRegistration();
		const uint32_t filter = object.GetFilter();
		if (filter == 0)
			VEK_LOG_WARNING("Registering cell object with zero filter.");

		if (next == old)
		{
			// Nothing moves: the entries take the new rectangle and filter.
			ForEachCellOf(*this, next, [&](Cell& cell) {
				for (CellEntry& entry : cell.entries)
				{
					if (entry.object == &object)
					{
						entry.filter = filter;
						entry.rect = rect;
						break;
					}
				}
			});
			return;
		}

		if (old.IsFiled())
			RemoveObject(object);
		ForEachCellOf(*this, next, [&](Cell& cell) { cell.entries.push_back({filter, rect, &object}); });
		object.SetCellRegistration(next);
	}

	void CellSystem::ReserveRoom()
	{
		for (Cell& cell : cells_)
			cell.entries.reserve(cell.entries.size() + ReservedEntries);
		outsideCell_.entries.reserve(outsideCell_.entries.size() + ReservedEntries);
		hugeCell_.entries.reserve(hugeCell_.entries.size() + ReservedEntries);
	}

	void CellSystem::RemoveObject(CellObject& object)
	{
		ForEachCellOf(*this, object.GetCellRegistration(), [&](Cell& cell) { EraseFirstEntryOf(cell, object); });
	}

	int32_t CellSystem::QueryRect(const fpRect& rect, uint32_t mask, std::vector<CellObject*>& out) const
	{
		// Small objects are filed by their centre only: a search grown by half
		// the largest of them still reaches the cell of every one whose extent
		// reaches rect.
		const float half = maxSmallSize_ * 0.5f;
		CellRegistration range = GetCellRange({rect.x - half, rect.y - half, rect.width + 2.0f * half,
			rect.height + 2.0f * half});
		range.inHugeCell = true;

		int32_t count = 0;
		ForEachCellOf(*this, range, [&](const Cell& cell) {
			for (const CellEntry& entry : cell.entries)
			{
				if ((entry.filter & mask) == 0)
					continue;
				if (!(rect.x + rect.width > entry.rect.x && rect.y + rect.height > entry.rect.y
						&& rect.x < entry.rect.x + entry.rect.width && rect.y < entry.rect.y + entry.rect.height))
					continue;
				// Only objects this large can sit in several cells.
				if ((entry.rect.width >= margin_ || entry.rect.height >= margin_)
					&& std::find(out.begin(), out.end(), entry.object) != out.end())
					continue;
				out.push_back(entry.object);
				++count;
			}
		});
		return count;
	}

	bool CellSystem::CheckConsistency(std::string* failure) const
	{
		struct Seen
		{
			CellRegistration registration;
			fpRect rect;
			uint32_t filter;
			int64_t cells = 0;
			int32_t outside = 0;
			int32_t huge = 0;
		};
		std::unordered_map<const CellObject*, Seen> seen;

		// Each entry of a cell: the object's registration names the cell, and
		// no object is twice in one cell.
		const auto visit = [&](const Cell& cell, const char* where, auto names) -> bool {
			for (std::size_t i = 0; i < cell.entries.size(); ++i)
			{
				const CellEntry& entry = cell.entries[i];
				if (entry.object == nullptr)
					return Fail(failure, std::string("null object in ") + where);
				for (std::size_t j = i + 1; j < cell.entries.size(); ++j)
					if (cell.entries[j].object == entry.object)
						return Fail(failure, std::string("object twice in ") + where);
				const CellRegistration registration = entry.object->GetCellRegistration();
				if (!names(registration))
					return Fail(failure, std::string("object in ") + where + " registered at " + Describe(registration));
				const auto [it, first] = seen.try_emplace(entry.object, Seen{registration, entry.rect, entry.filter});
				if (!first && (it->second.rect != entry.rect || it->second.filter != entry.filter))
					return Fail(failure, std::string("entries of one object differ in ") + where);
				if (&cell == &hugeCell_)
					++it->second.huge;
				else if (&cell == &outsideCell_)
					++it->second.outside;
				else
					++it->second.cells;
			}
			return true;
		};

		for (int32_t row = 0; row < rows_; ++row)
		{
			for (int32_t column = 0; column < columns_; ++column)
			{
				const Cell& cell = GetCell(column, row);
				const std::string where = "cell " + std::to_string(column) + ", " + std::to_string(row);
				if (cell.column != column || cell.row != row)
					return Fail(failure, where + " numbered " + std::to_string(cell.column) + ", " + std::to_string(cell.row));
				const bool ok = visit(cell, where.c_str(), [&](const CellRegistration& r) {
					return !r.inHugeCell && column >= r.firstColumn && column - r.firstColumn < r.columnCount
						&& row >= r.firstRow && row - r.firstRow < r.rowCount;
				});
				if (!ok)
					return false;
			}
		}
		if (!visit(outsideCell_, "outsideCell", [](const CellRegistration& r) { return r.inOutsideCell; }))
			return false;
		if (!visit(hugeCell_, "hugeCell", [](const CellRegistration& r) {
				return r.inHugeCell && !r.inOutsideCell && r.columnCount == 0 && r.rowCount == 0;
			}))
			return false;

		// Each object is in every place its registration names, and a small
		// one in one place only.
		for (const auto& [object, info] : seen)
		{
			const CellRegistration& r = info.registration;
			const int64_t columns = std::max(0, r.columnCount);
			const int64_t rows = std::max(0, r.rowCount);
			if (columns > 0 && rows > 0
				&& (r.firstColumn < 0 || r.firstRow < 0 || r.firstColumn + columns > columns_ || r.firstRow + rows > rows_))
				return Fail(failure, "registration " + Describe(r) + " reaches past the grid");
			if (info.cells != columns * rows || info.outside != (r.inOutsideCell ? 1 : 0)
				|| info.huge != (r.inHugeCell ? 1 : 0))
				return Fail(failure, "object registered at " + Describe(r) + " is in " + std::to_string(info.cells)
					+ " cells, outside " + std::to_string(info.outside) + ", huge " + std::to_string(info.huge));
			const float size = std::max(info.rect.width, info.rect.height);
			if (!r.inHugeCell && size < margin_)
			{
				if (info.cells + info.outside != 1)
					return Fail(failure, "small object registered at " + Describe(r) + " in several places");
				if (size > maxSmallSize_)
					return Fail(failure, "small object larger than the largest small size");
			}
		}
		return true;
	}
}
