/*
 * Computes the cutscene's camera, shake, subtitle box, bars and background rectangles from plain
 * numbers, without any state. The forced flag that ChooseCamera returns has to reach Bars, or the
 * strips would not match the picture's scale. Heights, scales and reference sizes that may be 0
 * are tested before they divide.
 */
#include "Game/CutscenePlayer/CutsceneLayout.h"

#include "Common/Shared/MatrixTools.h"
#include "Common/Shared/SimplexNoise.h"

#include <algorithm>

namespace vek::CutsceneLayout
{
	namespace
	{
		float Aspect(float width, float height) { return height > 0.0f ? width / height : 0.0f; }
	}

	Camera ChooseCamera(const View& view, bool forceAspectActive)
	{
		const float aspect = Aspect(view.rect.width, view.rect.height);
		// For a 1920 by 1080 reference on a 1440 by 1080 view, forcing gives a scale of 1920, the
		// whole frame made smaller; unforced it is 1080 * 1.333 = 1440, and the sides are cut off.
		if (view.letterboxCapable && forceAspectActive && aspect < MovieAspect)
			return Camera{view.reference.x, true};
		return Camera{view.reference.y * aspect, false};
	}

	fpMatrix4 CameraView(float scale, fpVector2 shake)
	{
		using MatrixTools::At;
		// The half turn about x is exact: cos π = −1 and sin π = 0 taken as
		// such, so the flipped picture does not lean by a rounding error.
		const float inverse = scale != 0.0f ? 1.0f / scale : 0.0f;
		fpMatrix4 view = fpMatrix4::Identity();
		At(view, 0) = inverse;
		At(view, 5) = -inverse;
		At(view, 10) = -1.0f;
		// Elements 12 to 14 are the translation. The half turn acts on it too, hence the minus on
		// y. A sprite plane at z = 0 lands at -1, one pushed back by 0.5 at -1.5.
		At(view, 12) = shake.x;
		At(view, 13) = -shake.y;
		At(view, 14) = -1.0f;
		return view;
	}

	fpVector2 ShakeOffset(float phase, float amplitude, fpVector2 reference)
	{
		// The phase and its negative read the noise at two places, so one counter drives both
		// axes. A noise value of 1 with amplitude 96 over 1920 gives -0.05.
		const float x = reference.x != 0.0f ? -SimplexNoise1D(phase) * amplitude / reference.x : 0.0f;
		const float y = reference.y != 0.0f ? -SimplexNoise1D(-phase) * amplitude / reference.y : 0.0f;
		return {x, y};
	}

	fpRect SubtitleBox(const fpRect& view, float safeAreaScale, float lineHeight)
	{
		const float s = safeAreaScale;
		// A scale of 0.1 on 1920 by 1080 gives a 1728 by 972 area at (96, 54).
		const fpRect safe{view.x + view.width * s / 2.0f, view.y + view.height * s / 2.0f, view.width * (1.0f - s),
			view.height * (1.0f - s)};
		const float height = std::min(5.0f * lineHeight, safe.height);
		return {safe.x, safe.Bottom() - 20.0f - height, safe.width, height};
	}

	std::vector<fpRect> Bars(const View& view, bool forced)
	{
		std::vector<fpRect> bars;
		if (!view.letterboxCapable)
			return bars;
		const fpRect& r = view.rect;
		fpRect frame;
		if (forced)
		{
			// A 1440 by 1080 view gets a frame 810 high, with strips of 135 above and below.
			frame.width = r.width;
			frame.height = r.width / MovieAspect;
			frame.x = r.x;
			frame.y = r.y + (r.height - frame.height) / 2.0f;
		}
		else
		{
			// On 2560 by 1080 with a 16:9 reference the frame is 1920 wide, leaving 320 at each
			// side.
			frame.height = r.height;
			frame.width = r.height * Aspect(view.reference.x, view.reference.y);
			frame.x = r.x + (r.width - frame.width) / 2.0f;
			frame.y = r.y;
		}
		const fpRect strips[] = {
			{r.x, r.y, frame.x - r.x, r.height},
			{frame.Right(), r.y, r.Right() - frame.Right(), r.height},
			{r.x, r.y, r.width, frame.y - r.y},
			{r.x, frame.Bottom(), r.width, r.Bottom() - frame.Bottom()},
		};
		// A frame larger than the view makes negative strips, which drop out here with the empty
		// ones.
		for (const fpRect& strip : strips)
			if (strip.width > 0.0f && strip.height > 0.0f)
				bars.push_back(strip);
		return bars;
	}

	bool BackgroundRects(BackgroundScaleMode mode, const fpRect& region, const fpRect& view, const fpVector2& offset,
		fpRect& source, fpRect& destination)
	{
		const float a = Aspect(view.width, view.height);
		const float b = Aspect(region.width, region.height);
		source = region;
		destination = view;
		switch (mode)
		{
		case BackgroundScaleMode::Stretch:
			break;
		case BackgroundScaleMode::Fit:
		{
			if (!(b > 0.0f))
				return false;
			const float fullWidth = a < MovieAspect ? view.height * MovieAspect : view.width;
			const float width = b >= MovieAspect ? fullWidth * b / MovieAspect : fullWidth * MovieAspect / b;
			destination = fpRect{view.x, view.y, width, width / b};
			break;
		}
		case BackgroundScaleMode::RepeatHeight:
			// The region's full height fills the view while the width follows the view's aspect: a
			// 512 by 512 region on a 16:9 view is read about 910 wide, past its own edge.
			source.width = a * region.height;
			source.height = region.height;
			break;
		case BackgroundScaleMode::Repeat:
			// One texture unit per view unit, whatever the region's size.
			source.width = view.width;
			source.height = view.height;
			break;
		}
		// The offset moves the source in every mode.
		source.x = region.x + offset.x;
		source.y = region.y + offset.y;
		return true;
	}
}
