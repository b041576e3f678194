#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"

namespace vek
{
	struct DrawContext;

	// Covers the whole view with the colour (premultiplied) through the
	// primitive batch. Quads waiting in the open quad batch go out first, so
	// that the fill lies over them; the quad batch is left closed.
	void FillView(DrawContext& context, Color32 colour);
	// Opens the quad batch with the identity transform unless it is open.
	void BeginQuads(DrawContext& context);
	// Draws what the quad batch holds and closes it, when it is open.
	void EndQuads(DrawContext& context);
	// Black at the opacity (0 to 1, clamped).
	Color32 BlackAt(float opacity);
	// The first view's pixel size at the origin, the rectangle a screen
	// starts with; empty before there is a view.
	iRect FirstViewRect();
}
