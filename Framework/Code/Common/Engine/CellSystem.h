#pragma once

#include "Common/Engine/CellObject.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	// A uniform grid of cells over a rectangular area, in which objects are
	// filed by rectangle and filter so that the question "which objects of
	// these kinds overlap this rectangle" looks at a few cells only:
	// - small objects (larger side below the margin) in the one cell of their
	//   centre, the query growing by half the largest small size so that their
	//   extent is still seen;
	// - large ones in every cell they cover;
	// - those reaching out of the grid also in outsideCell;
	// - those larger than half the grid both ways only in hugeCell, which
	//   every query reads.
	// Entries keep the rectangle and filter of the object's last update.
	// Single-threaded; objects are not owned.
	class CellSystem
	{
	public:
		struct CellEntry
		{
			uint32_t filter = 0;
			fpRect rect{};
			CellObject* object = nullptr;
		};

		struct Cell
		{
			int32_t column = 0;
			int32_t row = 0;
			fpRect rect{};
			// In filing order.
			std::vector<CellEntry> entries;
		};

		// A negative margin becomes half the smaller cell side. Logs the INFO
		// line of the area, the cell size and the number of cells.
		CellSystem(const fpVector2& cellSize, const fpRect& area, float margin);
		virtual ~CellSystem();
		CellSystem(const CellSystem&) = delete;
		CellSystem& operator=(const CellSystem&) = delete;

		// Files the object, or refiles it after it moved or changed; an
		// unchanged registration only refreshes its entries in place. An
		// object whose filter is 0 is filed all the same, after WARNING
		// "Registering cell object with zero filter.".
		void UpdateObject(CellObject& object);
		// Takes the object out of everything its stored registration names;
		// the registration itself is left as it is.
		void RemoveObject(CellObject& object);
		// Room in every cell for as many objects again as it was first given,
		// beyond those it holds: a cell filled by the level's load can take
		// what play adds to it (a crystal's copies beside it) without
		// growing then. For the end of a load, which nothing times.
		void ReserveRoom();
		// Appends to out (not cleared) every filed object whose filed
		// rectangle overlaps rect strictly and whose filed filter shares a bit
		// with mask, each once; returns how many it appended.
		int32_t QueryRect(const fpRect& rect, uint32_t mask, std::vector<CellObject*>& out) const;

		// The range of cells the rectangle covers, clipped to the grid; a part
		// outside the grid sets inOutsideCell. Far edges lying on a cell's
		// edge reach into that cell. Coordinates that are not numbers, or
		// lie far beyond the grid, give no cells and inOutsideCell.
		CellRegistration GetCellRange(const fpRect& rect) const;

		const fpVector2& GetCellSize() const { return cellSize_; }
		int32_t GetColumns() const { return columns_; }
		int32_t GetRows() const { return rows_; }
		const fpVector2& GetOrigin() const { return origin_; }
		const fpVector2& GetGridSize() const { return gridSize_; }
		float GetMaxSmallSize() const { return maxSmallSize_; }
		float GetMargin() const { return margin_; }
		// Cell (column, row), both within the grid.
		const Cell& GetCell(int32_t column, int32_t row) const;
		const Cell& GetOutsideCell() const { return outsideCell_; }
		const Cell& GetHugeCell() const { return hugeCell_; }

		// Every entry agrees with its object's registration: each filed
		// object is in exactly the cells and lists its registration names,
		// once in each, within the grid, and a small object in one place,
		// no larger than the largest small size.
		bool CheckConsistency(std::string* failure = nullptr) const;

	private:
		// Visits the grid's cells the registration names, rows outer and
		// columns inner, then outsideCell and hugeCell when it names them;
		// System is CellSystem or const CellSystem.
		template<class System, class Visit>
		static void ForEachCellOf(System& system, const CellRegistration& registration, Visit visit);

		fpVector2 cellSize_;
		int32_t columns_ = 0;
		int32_t rows_ = 0;
		fpVector2 origin_;
		fpVector2 gridSize_;
		float maxSmallSize_ = 0.0f;
		float margin_ = 0.0f;
		// Cell (c, r) at c + r * columns.
		std::vector<Cell> cells_;
		Cell outsideCell_;
		Cell hugeCell_;
	};
}
