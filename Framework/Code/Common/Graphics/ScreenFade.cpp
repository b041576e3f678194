/*
 * Turns a fade's elapsed time into an opacity and paints it over a view. Draw filters by view,
 * asks GetStrength for the opacity and hands it to DrawOver, which fills the area with the colour
 * and then adds the centred picture. No state is kept between calls, so the result depends on the
 * record as its owner last advanced it.
 */
#include "Common/Graphics/ScreenFade.h"

#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/DrawSpriteQuad.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	ScreenFade::ScreenFade(const Color4& color, float duration, std::int32_t mode,
		MathTools::InterpolationMethodEnum easing)
		: color(color), duration(duration), mode(mode), easing(easing)
	{
	}

	float ScreenFade::GetStrength() const
	{
		float t = elapsed / duration;
		// Written so that not-a-number lands on 1 with the finished fades: a
		// duration of 0 gives infinity or, at elapsed 0, no number at all.
		if (!(t < 1.0f))
			t = 1.0f;
		else if (t < 0.0f)
			t = 0.0f;

		// At a quarter of the duration, FadeFromColor gives 0.75 and RiseAndFall gives 0.5, which
		// it reaches again at three quarters.
		if (mode == FadeFromColor)
			t = 1.0f - t;
		else if (mode == RiseAndFall)
			t = t <= 0.5f ? 2.0f * t : 2.0f * (1.0f - t);
		// Leaving before the easing keeps a fade without strength at exactly 0, whatever the curve
		// gives there.
		if (!(t > 0.0f))
			return 0.0f;

		if (easing < 0 || easing >= MathTools::InterpolationMethodCount)
			return 0.0f;
		return MathTools::Interpolate(easing, t);
	}

	void ScreenFade::Draw(const ScreenFade& fade, const DrawContext& context)
	{
		if (!fade.IsForView(context.viewIndex))
			return;
		const float strength = fade.GetStrength();
		if (!(strength > 0.0f))
			return;
		DrawOver(fade, strength, context.GetViewport().marginRect, context.primitiveBatch, context.quadBatch);
	}

	void ScreenFade::DrawOver(const ScreenFade& fade, float strength, const fpRect& area,
		CommonPrimitiveBatch* primitives, GenericBatch* quads)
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
			// White keeps the picture's own colours; only the alpha is shared with the fill.
			DrawSpriteQuad(fade.texture, fpVector2{1.0f, 1.0f}, *quads, centre, Color4{1.0f, 1.0f, 1.0f, alpha}.ToRGBA8(),
				origin);
			quads->End();
		}
	}
}
