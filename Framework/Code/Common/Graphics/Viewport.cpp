/*
 * Fits a virtual canvas into a view's pixel rectangle and keeps the list of views with the current
 * index. UpdateLayout settles fillSize and letterbox first, then runs ComputeLayout once per
 * layout; that takes its scale from GetModeScale and derives the offset and visible rectangle from
 * it. The results are stored, so after a change to the pixel rectangle, virtualSize, mode or
 * margin factor UpdateLayout has to run again.
 */
#include "Common/Graphics/Viewport.h"

#include "Common/Shared/MathTools.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float WideAspect = 1.7777778f;  // 16:9

		bool IsSetUp(const Viewport& viewport)
		{
			const bool noWindow = viewport.windowWidth == 0 && viewport.windowHeight == 0;
			const bool noRect = viewport.pixelX == 0 && viewport.pixelY == 0 && viewport.pixelWidth == 0 &&
				viewport.pixelHeight == 0;
			return !noWindow && !noRect;
		}

		// The reciprocal 1/n, n >= 2, nearest to a (0 < a < 0.75); the smaller n
		// on a tie. 1/n falls with n, so the answer is one of the two whole
		// numbers around 1/a. Worked in double: 1/a may be far beyond int range.
		float NearestReciprocal(float a)
		{
			const double inverse = 1.0 / static_cast<double>(a);
			// From 0.5 up the floor is 1, which is raised to 2 to keep n in range. For 0.4 the
			// inverse is 2.5, so 1/2 (off by 0.1) competes with 1/3 (off by 0.067) and 1/3 wins.
			const double lower = std::max(2.0, std::floor(inverse));
			const double upper = lower + 1.0;
			const double lowerError = std::fabs(1.0 / lower - a);
			const double upperError = std::fabs(1.0 / upper - a);
			return static_cast<float>(lowerError <= upperError ? 1.0 / lower : 1.0 / upper);
		}
	}

	float Viewport::GetModeScale(const fpVector2& size) const
	{
		const float fitHeight = static_cast<float>(pixelHeight) / size.y;
		const float fitWidth = static_cast<float>(pixelWidth) / size.x;
		switch (scalingMode)
		{
		case AverageFit:
			return (fitHeight + fitWidth) / 2.0f;
		case WholeNumberFit:
		{
			const float average = (fitHeight + fitWidth) / 2.0f;
			// 0.75 lies halfway between 1/2 and 1. Plain rounding below it could give 0, by which
			// ComputeLayout would divide.
			if (average >= 0.75f)
				return MathTools::Round(average);
			return NearestReciprocal(average);
		}
		case Unscaled:
			return 1.0f;
		default:
			return fitHeight;
		}
	}

	bool Viewport::ComputeLayout(const fpVector2& size, float factor, float& scale, fpVector2& offset,
		fpRect& visible) const
	{
		if (!IsSetUp(*this) || size.IsZero())
			return false;
		// IsSetUp refuses only an all-zero rectangle, so one with a position but no height gets
		// this far.
		if (pixelWidth <= 0 || pixelHeight <= 0 || size.x <= 0.0f || size.y <= 0.0f)
			return false;

		const float newScale = GetModeScale(size) * factor;
		const float width = static_cast<float>(pixelWidth);
		const float height = static_cast<float>(pixelHeight);
		scale = newScale;
		// A 1280x720 canvas in a 1920x1080 view at factor 0.9 has scale 1.35 and offset (96, 54);
		// the visible part starts at about (-71, -40).
		offset = {(width - size.x * newScale) / 2.0f, (height - size.y * newScale) / 2.0f};
		visible = {-offset.x / newScale, -offset.y / newScale, width / newScale, height / newScale};
		return true;
	}

	void Viewport::UpdateLayout()
	{
		if (!IsSetUp(*this) || virtualSize.IsZero())
			return;

		fillSize = virtualSize;
		letterbox = false;
		// A view without height has no aspect; the layouts below refuse it anyway.
		if (pixelHeight > 0)
		{
			const float aspect = static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
			if (aspect > WideAspect)
			{
				// A 2560x1080 view cuts a 1280x720 canvas to height 540, so the scale becomes 2
				// and the width is filled exactly.
				if (scalingMode == Letterbox)
					letterbox = true;
				else if (scalingMode == FitWidthCropHeight)
					fillSize.y = (WideAspect / aspect) * virtualSize.y;
			}
		}

		const bool fillCoversView = scalingMode == FitWidthCropHeight || scalingMode == Letterbox;
		ComputeLayout(fillSize, fillCoversView ? 1.0f : marginFactor, fillScale, fillOffset, fillRect);
		ComputeLayout(virtualSize, marginFactor, marginScale, marginOffset, marginRect);
	}

	std::vector<Viewport>& GetViewports()
	{
		static std::vector<Viewport> viewports;
		return viewports;
	}

	void ResetViewports()
	{
		GetViewports().resize(1);
	}

	namespace
	{
		std::int32_t currentViewIndex = 0;
	}

	std::int32_t GetCurrentViewIndex() { return currentViewIndex; }

	void SetCurrentViewIndex(std::int32_t index) { currentViewIndex = index; }
}
