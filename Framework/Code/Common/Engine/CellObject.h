#pragma once

#include "Common/Shared/Rect.h"

#include <cstdint>

namespace vek
{
	// Where a cell system filed an object: a range of cells, and whether the
	// object is also in the list of objects reaching outside the grid or only
	// in the list of huge objects. All zero means not filed.
	struct CellRegistration
	{
		int32_t firstColumn = 0;
		int32_t firstRow = 0;
		int32_t columnCount = 0;
		int32_t rowCount = 0;
		bool inOutsideCell = false;
		bool inHugeCell = false;

		bool IsFiled() const { return columnCount != 0 || rowCount != 0 || inOutsideCell || inHugeCell; }
		bool operator==(const CellRegistration&) const = default;
	};

	// What a cell system files: something with a rectangle and a filter of
	// collision-type bits, which keeps its own registration for the system to
	// read and write. The owner removes an object from its system before
	// destroying it.
	class CellObject
	{
	public:
		virtual ~CellObject() = default;

		// The current rectangle: x, y, width, height.
		virtual fpRect GetBounds() const = 0;
		// The collision-type bits queries match against.
		virtual uint32_t GetFilter() const = 0;
		virtual CellRegistration GetCellRegistration() const = 0;
		virtual void SetCellRegistration(const CellRegistration& registration) = 0;

	protected:
		CellObject() = default;
		CellObject(const CellObject&) = default;
		CellObject& operator=(const CellObject&) = default;
	};
}
