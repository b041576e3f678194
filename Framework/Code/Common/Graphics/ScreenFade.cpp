#include "Common/Graphics/ScreenFade.h"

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

		if (mode == FadeFromColor)
			t = 1.0f - t;
		else if (mode == RiseAndFall)
			t = t <= 0.5f ? 2.0f * t : 2.0f * (1.0f - t);
		if (!(t > 0.0f))
			return 0.0f;

		if (easing < 0 || easing >= MathTools::InterpolationMethodCount)
			return 0.0f;
		return MathTools::Interpolate(easing, t);
	}
}
