#pragma once

#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawSpriteQuad.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>

namespace vek
{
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
		//
		// A template only so that this layer needs no OpenGL: the batches of a
		// DrawContext are the OpenGL ones, and beginning and ending a quad
		// batch is theirs. Callers that hold a DrawContext include
		// "OpenGL/Graphics/QuadBatch.h" and "OpenGL/Graphics/PrimitiveBatch.h".
		// Any context with a viewIndex, GetViewport() and the two batch
		// pointers will do (the tests' recording batches).
		template <class Context>
		static void Draw(const ScreenFade& fade, const Context& context)
		{
			if (!fade.IsForView(context.viewIndex))
				return;
			const float strength = fade.GetStrength();
			if (!(strength > 0.0f))
				return;
			DrawOver(fade, strength, context.GetViewport().marginRect, context.primitiveBatch, context.quadBatch);
		}

		// The drawing of Draw once the strength is known: the colour over area
		// into primitives, the picture centred on area into quads (any batch
		// derived from GenericBatch with Begin(transform, blend mode, effect)
		// and End()). A batch that is null is skipped.
		template <class QuadBatchType>
		static void DrawOver(const ScreenFade& fade, float strength, const fpRect& area,
			CommonPrimitiveBatch* primitives, QuadBatchType* quads)
		{
			const float alpha = fade.color.a * strength;
			if (primitives)
			{
				primitives->Begin(BlendMode, fpMatrix4::Identity());
				primitives->AddRect(area, Color4{fade.color.r, fade.color.g, fade.color.b, alpha}.ToRGBA8());
				primitives->End();
			}
			if (quads && !fade.texture.IsEmpty())
			{
				const fpVector2 centre{area.x + area.width * 0.5f, area.y + area.height * 0.5f};
				const fpVector2 origin{fade.texture.region.width * 0.5f, fade.texture.region.height * 0.5f};
				quads->Begin(fpMatrix4::Identity(), BlendMode, nullptr);
				DrawSpriteQuad(fade.texture, fpVector2{1.0f, 1.0f}, *quads, centre,
					Color4{1.0f, 1.0f, 1.0f, alpha}.ToRGBA8(), origin);
				quads->End();
			}
		}
	};
}
