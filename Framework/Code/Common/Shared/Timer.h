#pragma once

#include <iosfwd>

namespace vek
{
	// Seconds on the process-wide monotonic clock, counted from its first use,
	// so the values stay small and keep sub-microsecond resolution in a double.
	// Safe from any thread, the first call included. Never decreases.
	double GetElapsedSeconds();

	// Measures from its construction; written to a stream it prints the seconds
	// elapsed so far followed by 's' ("0.25s"), as load-time log lines use it.
	class Timer
	{
	public:
		Timer();

		double Elapsed() const;

	private:
		double start_;
	};

	std::ostream& operator<<(std::ostream& stream, const Timer& timer);

	// Marks a measured scope by name ("Loading system definitions"); ending the
	// scope reports nothing.
	class ProfileTimer
	{
	public:
		explicit ProfileTimer(const char* name);
		ProfileTimer(const ProfileTimer&) = delete;
		ProfileTimer& operator=(const ProfileTimer&) = delete;

		const char* Name() const { return name_; }
		double Elapsed() const;

	private:
		double start_;
		const char* name_;
	};
}
