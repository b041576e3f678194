#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"

namespace vek
{
	// Where debug overviews queue their filled rectangles: the debug drawer of
	// the current viewport, or a recording stand-in in tests.
	class IDebugFillSink
	{
	public:
		virtual ~IDebugFillSink() = default;
		// A filled rectangle in screen pixels, shown for duration seconds (0: this
		// frame only), in a premultiplied packed colour.
		virtual void AddFill(const fpRect& rect, float duration, Color32 colour) = 0;
	};
}
