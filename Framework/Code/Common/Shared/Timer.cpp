#include "Common/Shared/Timer.h"

#include <chrono>
#include <ostream>

namespace vek
{
	double GetElapsedSeconds()
	{
		using Clock = std::chrono::steady_clock;
		// A function-local static: the first call takes the origin exactly once
		// even when several threads make it at the same time.
		static const Clock::time_point origin = Clock::now();
		return std::chrono::duration<double>(Clock::now() - origin).count();
	}

	Timer::Timer() : start_(GetElapsedSeconds()) {}

	double Timer::Elapsed() const
	{
		return GetElapsedSeconds() - start_;
	}

	std::ostream& operator<<(std::ostream& stream, const Timer& timer)
	{
		return stream << timer.Elapsed() << 's';
	}

	ProfileTimer::ProfileTimer(const char* name) : start_(GetElapsedSeconds()), name_(name) {}

	double ProfileTimer::Elapsed() const
	{
		return GetElapsedSeconds() - start_;
	}
}
