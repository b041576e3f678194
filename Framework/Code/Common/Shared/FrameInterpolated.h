#pragma once

#include <cstdint>
#include <vector>

namespace vek
{
	// A track of frames of T with optional blending between the current frame
	// and the next. Its users record the frames and advance the index and the
	// fraction; this base only answers which frame to show.
	//
	// T's blend is a free function found by argument-dependent lookup:
	//     T Blend(const T& from, const T& to, float fraction);
	// It is called with a fraction in (0, 1) and returns a complete frame (a copy
	// of from with whatever fields it interpolates moved towards to).
	template <typename T>
	class FrameInterpolated
	{
	public:
		int32_t currentIndex = 0;
		float fraction = 0.0f;
		bool interpolate = false;
		std::vector<T> frames;

		int32_t GetFrameCount() const { return static_cast<int32_t>(frames.size()); }

		// The current frame, blended towards the next by the fraction when
		// interpolation is on, the fraction is not 0 and a next frame exists.
		// An index outside the track is clamped into it, and an empty track
		// gives a default frame, so a stale index never reads past the frames.
		T GetFrame() const
		{
			if (frames.empty())
				return T{};
			int32_t index = currentIndex;
			if (index < 0)
				index = 0;
			if (index >= GetFrameCount())
				index = GetFrameCount() - 1;
			const T& current = frames[static_cast<size_t>(index)];
			if (interpolate && fraction != 0.0f && index + 1 < GetFrameCount())
				return Blend(current, frames[static_cast<size_t>(index) + 1], fraction);
			return current;
		}
	};
}
