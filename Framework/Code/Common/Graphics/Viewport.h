#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <vector>

namespace vek
{
	// One view of the window: its pixel rectangle and how the fixed virtual
	// canvas is scaled and centred into it. Each view has two layouts: the fill
	// layout for full-screen content and the margin layout, which also applies
	// the margin factor and is what the user interface lays itself out in.
	// Plain data, copied by value where a menu needs a scaled variant.
	struct Viewport
	{
		// How the canvas scale follows the view's size (fitHeight is pixelHeight
		// over the canvas height, fitWidth pixelWidth over its width).
		enum ScalingMode : std::int32_t
		{
			FitHeight = 0,            // fitHeight
			FitWidthCropHeight = 1,   // fitHeight; wider than 16:9: the canvas is cut at top and bottom
			AverageFit = 2,           // (fitHeight + fitWidth) / 2
			WholeNumberFit = 3,       // the average rounded to a whole number, or to 1/n below 0.75
			Unscaled = 4,             // 1
			Letterbox = 5,            // fitHeight; wider than 16:9 sets letterbox
		};

		// The size of the window's drawing area in pixels; both 0: not set up.
		std::int32_t windowWidth = 0;
		std::int32_t windowHeight = 0;
		// The view's rectangle in window pixels, y counted from the top.
		std::int32_t pixelX = 0;
		std::int32_t pixelY = 0;
		std::int32_t pixelWidth = 0;
		std::int32_t pixelHeight = 0;
		// The part of the canvas visible in the view, in virtual units, for each layout.
		fpRect fillRect;
		fpRect marginRect;
		// The canvas size the fill layout uses: virtualSize, shortened in mode 1.
		fpVector2 fillSize;
		fpVector2 virtualSize;
		// Pixel offset of the canvas origin inside the view for each layout.
		fpVector2 fillOffset;
		fpVector2 marginOffset;
		// Pixels per virtual unit for each layout.
		float fillScale = 0.0f;
		float marginScale = 0.0f;
		std::int32_t scalingMode = 0;
		bool letterbox = false;
		// On the margin layout's scale always, on the fill layout's except in
		// modes 1 and 5, whose fill layout is meant to cover the view.
		float marginFactor = 0.0f;

		// Recomputes both layouts from the pixel rectangle, virtualSize,
		// scalingMode and marginFactor. Before the window size is known, or with
		// no pixel rectangle or no virtual size, nothing changes.
		void UpdateLayout();

		// The layout of a canvas of the size with the factor on the mode's
		// scale: pixels per unit, the canvas origin's pixel offset in the view
		// and the visible part of the canvas. False, the outputs untouched, while
		// the viewport or the size is empty or not positive.
		bool ComputeLayout(const fpVector2& size, float factor, float& scale, fpVector2& offset,
			fpRect& visible) const;

		// The mode's scale of a canvas of the size, before the factor. The size
		// and the pixel rectangle must be positive.
		float GetModeScale(const fpVector2& size) const;
	};

	// The process-wide list of views; index 0 is the main view. Main thread only.
	std::vector<Viewport>& GetViewports();

	// Makes the list hold exactly one viewport: the first one kept, extra ones
	// removed, an empty list given one all-zero viewport.
	void ResetViewports();

	// The current view: the index of the view being drawn, and between frames
	// the one drawn last; 0 before any. The loop sets it before it draws each
	// view, so that what belongs to one view alone (a prompt placed during the
	// update) finds it. Main thread only.
	std::int32_t GetCurrentViewIndex();
	void SetCurrentViewIndex(std::int32_t index);
}
