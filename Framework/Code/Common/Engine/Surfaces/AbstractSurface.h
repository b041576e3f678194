#pragma once

#include "Common/Shared/Rect.h"

#include <vector>

namespace vek
{
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// A rectangle of the screen that takes input, updates and draws, with the
	// surfaces it owns. The base of every program state (StateSurface).
	class AbstractSurface
	{
	public:
		explicit AbstractSurface(const iRect& rect) : rect(rect) {}
		// Deletes the child surfaces in list order.
		virtual ~AbstractSurface() = 0;
		AbstractSurface(const AbstractSurface&) = delete;
		AbstractSurface& operator=(const AbstractSurface&) = delete;

		// Offers the input to the child surfaces in list order; true at the
		// first that takes it, false when none does.
		virtual bool HandleInput(UserInput& input);
		// Stores the rectangle; the children are not told.
		virtual void SetRect(const iRect& newRect) { rect = newRect; }
		virtual void Update(UpdateContext&) {}
		virtual void Draw(DrawContext&) {}

		// The surface's area in view units.
		iRect rect;
		// Owned: deleted with this surface.
		std::vector<AbstractSurface*> childSurfaces;
	};
}
