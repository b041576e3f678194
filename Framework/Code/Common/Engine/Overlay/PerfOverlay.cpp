#include "Common/Engine/Overlay/PerfOverlay.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Timer.h"
#include "Common/System/SystemComponents.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr float RefreshPeriod = 0.5f;
		constexpr float LineWidth = 300.0f;
		constexpr float FirstLinesHeight = 39.0f;
		constexpr std::int32_t AlignTopLeft = 8;  // "nw"

		constexpr const char* Grey = "0.6,0.6,0.6,1";

		// printf-style text of any length: measured first, then written into a
		// string of exactly that size, so no value (a huge rate, a long name)
		// is ever cut or written past a buffer.
		std::string FormatText(const char* format, ...)
		{
			va_list args;
			va_start(args, format);
			// The measuring pass consumes its argument list, so it gets a copy and the writing
			// pass still finds args at its start.
			va_list copy;
			va_copy(copy, args);
			const int length = std::vsnprintf(nullptr, 0, format, copy);
			va_end(copy);
			std::string text;
			// A negative length means a formatting error; like an empty result, it gives an empty
			// string.
			if (length > 0)
			{
				text.resize(static_cast<std::size_t>(length));
				// The extra 1 is for the terminating null, which lands on the string's own
				// terminator.
				std::vsnprintf(text.data(), text.size() + 1, format, args);
			}
			va_end(args);
			return text;
		}
	}

	// An empty function tests as false and is replaced here, since Update calls the clock
	// unchecked.
	PerfOverlay::PerfOverlay(Clock clock) : clock_(clock ? std::move(clock) : Clock(GetElapsedSeconds)) {}

	PerfOverlay& PerfOverlay::Get()
	{
		static PerfOverlay overlay;
		return overlay;
	}

	void PerfOverlay::Initialize(const SystemComponents& components)
	{
		// Only the address is kept, so the components must stay alive until Shutdown.
		components_ = &components;
		// Declaring "minmax" leaves it as it is (off at start); the second
		// switch starts on when there is more than one view.
		const DebugSwitchKey minmaxKey(DebugSwitchKey::Toggle, "minmax", "perf");
		static_cast<void>(minmaxKey);
		if (GetViewports().size() >= 2)
		{
			const DebugSwitchKey firstScreenKey(DebugSwitchKey::Toggle, "logFPSFirstScreen", "perf");
			static_cast<void>(firstScreenKey);
			logFPSFirstScreen = true;
		}
	}

	void PerfOverlay::Shutdown()
	{
		components_ = nullptr;
		frameRateLayout_.reset();
		drawCallLayout_.reset();
		// Pointers handed out by FindStat dangle after this, as they do when Refresh erases their
		// statistic.
		stats_.clear();
	}

	void PerfOverlay::AddUpdateRate(float rate)
	{
		// All exponent bits set: infinite or not a number.
		if (!std::isfinite(rate))
			return;
		updateRates_.Add(std::clamp(rate, 0.1f, 1000.0f));
	}

	void PerfOverlay::AddStat(const std::string& name, float value)
	{
		// The first report of a name creates its entry, with the range still at its start values.
		PerfStat& stat = stats_[name];
		stat.name = name;
		stat.decimals = 0;
		stat.average.Add(value);
		stat.minimum = std::min(stat.minimum, value);
		stat.maximum = std::max(stat.maximum, value);
		++stat.updates;
	}

	const PerfStat* PerfOverlay::FindStat(const std::string& name) const
	{
		const auto found = stats_.find(name);
		return found != stats_.end() ? &found->second : nullptr;
	}

	const char* PerfOverlay::CountColour(std::int32_t count, std::int32_t greyLimit, std::int32_t yellowLimit)
	{
		if (count <= greyLimit)
			return Grey;
		return count <= yellowLimit ? "0.6,0.6,0,1" : "0.75,0,0,1";
	}

	void PerfOverlay::Update(float timeStep)
	{
		// The countdown runs on step time and keeps falling while hidden; once it has run out, the
		// first update after switching the display on refreshes at once.
		countdown_ -= timeStep;
		const double now = clock_();
		// The first update has no earlier reading, so it only records the time; otherwise the
		// clock's whole value would count as an interval.
		if (hasPreviousTime_)
			intervals_.Add(static_cast<float>(now - previousTime_));
		previousTime_ = now;
		hasPreviousTime_ = true;
		if (countdown_ > 0.0f || !shown_)
			return;
		Refresh();
	}

	std::string PerfOverlay::FrameRateText() const
	{
		// Intervals and frame times are inverted, so their maximum gives the lowest rate:
		// intervals from 0.01 to 0.05 seconds show as [20.0, 100.0]. Update rates are rates
		// already.
		if (minmax)
			return FormatText("  fps: [%.1f, %.1f] ([%.1f, %.1f]), [%.1f, %.1f]", 1.0f / intervals_.maximum,
				1.0f / intervals_.minimum, updateRates_.minimum, updateRates_.maximum, 1.0f / frameTimes_.maximum,
				1.0f / frameTimes_.minimum);
		return FormatText("  fps: %.1f (%.1f), %.1f", 1.0f / intervals_.average.Average(),
			updateRates_.average.Average(), 1.0f / frameTimes_.average.Average());
	}

	void PerfOverlay::LayOutLine(FontLayoutPtr& layout, const std::string& text, std::int32_t line) const
	{
		const Font* font = components_ ? components_->defaultFont : nullptr;
		if (font == nullptr)
			return;
		fpVector2 origin{5.0f, 125.0f};
		const std::vector<Viewport>& viewports = GetViewports();
		// With a margin corner at (80, 45) the text starts at (85, 170).
		if (!viewports.empty())
		{
			const fpRect& margin = viewports.back().marginRect;
			origin = {margin.x + 5.0f, margin.y + 125.0f};
		}
		const float lineHeight = static_cast<float>(font->lineHeight);
		const float offset = static_cast<float>(line) * lineHeight;
		TextureHandler* textures = components_->assetHandler
			? dynamic_cast<TextureHandler*>(components_->assetHandler->GetTextureCache())
			: nullptr;
		FontLayout::LayoutUnwrapped(textures, *font, layout, text,
			fpRect{origin.x, origin.y + offset, LineWidth, FirstLinesHeight - offset}, AlignTopLeft);
	}

	void PerfOverlay::Refresh()
	{
		countdown_ = RefreshPeriod;

		std::string frameRate = FrameRateText();
		if (frameRate != frameRateText_)
		{
			frameRateText_ = std::move(frameRate);
			LayOutLine(frameRateLayout_, frameRateText_, 0);
		}

		std::int32_t drawCalls = drawCounters_.drawCalls;
		std::int32_t triangles = drawCounters_.triangles;
		// Without counted frames the totals stand as they are, which avoids dividing by zero.
		// Otherwise the division drops the remainder: 2500 calls in 3 frames show as 833, in
		// yellow.
		if (drawCounters_.frames > 0)
		{
			drawCalls /= drawCounters_.frames;
			triangles /= drawCounters_.frames;
		}
		// The shown counts start at -1, so the first refresh builds this line even when both are
		// 0.
		if (drawCalls != shownDrawCalls_ || triangles != shownTriangles_)
		{
			shownDrawCalls_ = drawCalls;
			shownTriangles_ = triangles;
			drawCallText_ = FormatText("{color %s}dc/tris: {color %s}%d {color %s}/ {color %s}%d", Grey,
				CountColour(drawCalls, 750, 1000), drawCalls, Grey, CountColour(triangles, 750000, 1000000), triangles);
			LayOutLine(drawCallLayout_, drawCallText_, 1);
		}

		std::int32_t line = 2;
		for (auto entry = stats_.begin(); entry != stats_.end();)
		{
			PerfStat& stat = entry->second;
			if (stat.updates == 0)
			{
				// Erasing returns the next entry, so the loop must not advance again; the dropped
				// statistic takes up no line number.
				entry = stats_.erase(entry);
				continue;
			}
			stat.updates = 0;
			const float average = stat.average.Average();
			// Ranges are rebuilt at each refresh, so this shortcut applies to averages alone; an
			// empty text forces the first build.
			const bool unchanged = !minmax && !stat.text.empty() && std::fabs(average - stat.lastShown) < 0.00001f;
			if (!unchanged)
			{
				// The first pass writes the precision into a second format: with 2 decimals, the
				// average's becomes "%s: %.2f".
				const std::string format = minmax
					? FormatText("%%s: [%%.%df, %%.%df]", stat.decimals, stat.decimals)
					: FormatText("%%s: %%.%df", stat.decimals);
				std::string text = minmax ? FormatText(format.c_str(), stat.name.c_str(), stat.minimum, stat.maximum)
										  : FormatText(format.c_str(), stat.name.c_str(), average);
				stat.lastShown = average;
				// A changed average can still round to the same text, as 59.6 and 60.2 both do
				// with 0 decimals; the layout is then kept.
				if (text != stat.text)
				{
					stat.text = std::move(text);
					LayOutLine(stat.layout, stat.text, line);
				}
			}
			++line;
			stat.minimum = PerfNoMinimum;
			stat.maximum = PerfNoMaximum;
			++entry;
		}

		drawCounters_ = {};
		intervals_.ResetRange();
		updateRates_.ResetRange();
		frameTimes_.ResetRange();
	}
}
