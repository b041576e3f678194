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

		// Draws at the position last set, times the scale.
		virtual void Draw(ITextureBatch& batch, float scale) = 0;
		// The glyph's box; text uses its size.
		virtual fpRect GetBounds() const = 0;
		// The centre of the glyph.
		virtual void SetPosition(fpVector2 position) = 0;
		virtual void SetColour(Color32 colour) = 0;
	};
}
