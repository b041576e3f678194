#pragma once

#include "Game/World/DebugFillSink.h"

#include <vector>

namespace vek::test
{
	// A fill sink that keeps every rectangle it is given, in order. Header-only,
	// so that the support library stays below the game.
	class RecordingDebugFills : public IDebugFillSink
	{
	public:
		struct Fill
		{
			fpRect rect;
			float duration = 0.0f;
			Color32 colour;
		};

		void AddFill(const fpRect& rect, float duration, Color32 colour) override
		{
			fills.push_back({rect, duration, colour});
		}

		std::vector<Fill> fills;
	};
}
