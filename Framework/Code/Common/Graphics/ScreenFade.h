#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Rect.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>

namespace vek
{
	class CommonPrimitiveBatch;
	class GenericBatch;
	struct DrawContext;

	// One full-screen fade or flash: a colour over the whole view, optionally
	// with a picture centred on it, whose opacity follows the elapsed time. A
	// value record: the owner creates it, advances elapsed and drops it;
	// drawing never changes it.
	struct ScreenFade
	{
		enum Mode : std::int32_t
		{
			FadeFromColor = 0,  // opacity falls
			FadeToColor = 1,    // opacity rises; also every value without a name
			RiseAndFall = 2,    // peak at half time
		};

		// The blend mode of both draws: straight alpha, as the colour is not
		// premultiplied.
		static constexpr std::int32_t BlendMode = 5;

		// Its alpha is the peak opacity.
		Color4 color;
		// Centred over the view when not empty.
		Texture texture;
		float duration = 0.0f;  // seconds
		float elapsed = 0.0f;   // seconds, advanced by the owner
		std::int32_t mode = FadeToColor;
		// The view to draw in; -1 for every view.
		std::int32_t viewIndex = -1;
		// Curves 0 to 11; any other value gives opacity 0.
		MathTools::InterpolationMethodEnum easing = MathTools::Linear;

		ScreenFade() = default;
		// No texture, elapsed 0, every view.
		ScreenFade(const Color4& color, float duration, std::int32_t mode, MathTools::InterpolationMethodEnum easing);

		// The share of the colour's alpha drawn now, from 0 to 1: the progress
		// elapsed / duration clamped to [0, 1] (a duration of 0 counts as done:
		// full strength fading to the colour, none fading from it), shaped by the
		// mode and eased. 0 means there is nothing to draw.
		float GetStrength() const;

		// Whether the fade draws in the view of that index.
		bool IsForView(std::int32_t index) const { return viewIndex == -1 || viewIndex == index; }

		// Draws the fade over the margin rectangle of the context's view, through
		// the context's primitive batch and, for the picture, its quad batch,
		// each begun and ended here with the identity transform and straight
		// alpha. Nothing when the fade is for another view or has no strength.
		static void Draw(const ScreenFade& fade, const DrawContext& context);

		// The drawing of Draw once the strength is known: the colour over area
		// into primitives, the picture centred on area into quads. A batch that
		// is null is skipped.
		static void DrawOver(const ScreenFade& fade, float strength, const fpRect& area,
			CommonPrimitiveBatch* primitives, GenericBatch* quads);
	};
}
