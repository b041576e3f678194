#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	class ITextureBatch;

	// An inline input glyph (a button or key cap) that text places between its
	// characters and that draws itself. Text layouts hold it by shared pointer;
	// the user interface implements it.
	class IIndicator
	{
	public:
		virtual ~IIndicator() = default;

		// Draws the glyphs at the position last set, times the scale.
		virtual void DrawGlyphs(ITextureBatch& batch, float scale) = 0;
		// The glyphs' box; text uses its size.
		virtual fpRect GetGlyphBounds() const = 0;
		// The centre of the glyphs.
		virtual void SetPosition(fpVector2 position) = 0;
		// Four bytes r, g, b, a; text passes its alpha in all four.
		virtual void SetColor(Color32 color) = 0;
	};
}
