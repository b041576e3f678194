#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/RollingAverage.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>

namespace vek
{
	class SystemComponents;

	// The start of every minimum and maximum: the largest float, and the
	// smallest positive normal float (not the most negative one, so a maximum
	// of positive values starts just above 0).
	inline constexpr float PerfNoMinimum = std::numeric_limits<float>::max();
	inline constexpr float PerfNoMaximum = std::numeric_limits<float>::min();

	// A measured series: its rolling average and its range since the last
	// refresh of the overlay.
	struct PerfSeries
	{
		RollingAverage average;
		float minimum = PerfNoMinimum;
		float maximum = PerfNoMaximum;

		void Add(float value)
		{
			average.Add(value);
			minimum = std::min(minimum, value);
			maximum = std::max(maximum, value);
		}
		void ResetRange()
		{
			minimum = PerfNoMinimum;
			maximum = PerfNoMaximum;
		}
	};

	// One named statistic that some code reports every frame; one line.
	struct PerfStat
	{
		std::string name;
		RollingAverage average;
		float minimum = PerfNoMinimum;
		float maximum = PerfNoMaximum;
		// The average the shown text was built from.
		float lastShown = 0.0f;
		std::int32_t decimals = 0;
		FontLayoutPtr layout;
		std::string text;
		// Reports since the last refresh; a statistic with none is dropped.
		std::int32_t updates = 0;
	};

	// What the renderer counts between two refreshes; the overlay shows the
	// per-frame averages and clears them.
	struct PerfDrawCounters
	{
		std::int32_t drawCalls = 0;
		std::int32_t triangles = 0;
		std::int32_t frames = 0;
	};

	// Measures how fast the program runs and keeps short text lines of it for
	// a debug display: the frame rate, the draw calls and triangles (coloured
	// when they grow large) and one line per named statistic. Twice a second of
	// update time, while shown, the lines that changed are laid out again for
	// the top-left corner of the last view; drawing them is the caller's.
	//
	// The program has one (Get), run by the system on the main thread; tests
	// make their own with a clock of their choosing.
	class PerfOverlay
	{
	public:
		using Clock = std::function<double()>;

		// The clock is GetElapsedSeconds unless one is given.
		explicit PerfOverlay(Clock clock = {});

		static PerfOverlay& Get();

		// Records the services (their default font and texture handler lay the
		// lines out) and declares the switches: "minmax", and with two or more
		// viewports "logFPSFirstScreen", which then starts on.
		void Initialize(const SystemComponents& components);
		// Forgets the services, the two cached layouts and every statistic.
		void Shutdown();

		// Once per fixed step of the system update, with its time step.
		void Update(float timeStep);
		// 1 / the step's length (0 for a zero step). Infinite and NaN rates
		// are ignored; the others enter clamped to [0.1, 1000].
		void AddUpdateRate(float rate);
		// Any number of times a frame; each name becomes one line.
		void AddStat(const std::string& name, float value);

		// The system's frame-rate display switch, copied before each Update.
		void SetShown(bool shown) { shown_ = shown; }
		bool IsShown() const { return shown_; }

		// The debug switches of the group "perf", declared by Initialize.
		// "minmax" shows ranges instead of averages.
		bool minmax = false;
		bool logFPSFirstScreen = false;

		// The third series of the frame-rate line (frame times in seconds) and
		// the draw counters: the frame loop feeds them.
		PerfSeries& FrameTimes() { return frameTimes_; }
		PerfDrawCounters& DrawCounters() { return drawCounters_; }

		const PerfSeries& Intervals() const { return intervals_; }
		const PerfSeries& UpdateRates() const { return updateRates_; }
		const std::string& GetFrameRateText() const { return frameRateText_; }
		const FontLayoutPtr& GetFrameRateLayout() const { return frameRateLayout_; }
		const std::string& GetDrawCallText() const { return drawCallText_; }
		const FontLayoutPtr& GetDrawCallLayout() const { return drawCallLayout_; }
		// By name, in the order of their lines.
		const std::map<std::string, PerfStat>& GetStats() const { return stats_; }
		const PerfStat* FindStat(const std::string& name) const;

		// The colour text of the markup for a count: grey up to greyLimit,
		// yellow up to yellowLimit, red above.
		static const char* CountColour(std::int32_t count, std::int32_t greyLimit, std::int32_t yellowLimit);

	private:
		void Refresh();
		void LayOutLine(FontLayoutPtr& layout, const std::string& text, std::int32_t line) const;
		std::string FrameRateText() const;

		Clock clock_;
		const SystemComponents* components_ = nullptr;
		float countdown_ = 0.0f;
		bool shown_ = false;
		double previousTime_ = 0.0;
		bool hasPreviousTime_ = false;
		PerfSeries intervals_;
		PerfSeries updateRates_;
		PerfSeries frameTimes_;
		PerfDrawCounters drawCounters_;
		std::int32_t shownDrawCalls_ = -1;
		std::int32_t shownTriangles_ = -1;
		std::string frameRateText_;
		FontLayoutPtr frameRateLayout_;
		std::string drawCallText_;
		FontLayoutPtr drawCallLayout_;
		std::map<std::string, PerfStat> stats_;
	};
}
