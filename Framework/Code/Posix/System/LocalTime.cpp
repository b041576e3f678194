/*
 * Reads the system clock as a file time and turns file times into local calendar fields and texts.
 * Both formatters go through ToLocalDateTime, which moves the count from the 1601 epoch to the
 * 1970 one that the C library uses.
 */
#include "Posix/System/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace vek
{
	namespace
	{
		constexpr std::int64_t TicksPerSecond = 10'000'000;
		// Seconds from 1601-01-01 to 1970-01-01.
		constexpr std::int64_t EpochOffsetSeconds = 11'644'473'600;
	}

	FileTime GetSystemTimeAsFileTime()
	{
		timespec now{};
		clock_gettime(CLOCK_REALTIME, &now);
		const std::int64_t seconds = static_cast<std::int64_t>(now.tv_sec) + EpochOffsetSeconds;
		// A tick is 100 nanoseconds, hence the division; the Unix epoch itself gives
		// 116444736000000000.
		return static_cast<FileTime>(seconds) * TicksPerSecond + static_cast<FileTime>(now.tv_nsec / 100);
	}

	// The subtraction is signed, so moments before 1970 become negative seconds: file time 0 gives
	// -11644473600.
	LocalDateTime ToLocalDateTime(FileTime time)
	{
		// Every 64-bit file time divided down to seconds fits a 64-bit time_t.
		const std::time_t seconds =
			static_cast<std::time_t>(static_cast<std::int64_t>(time / TicksPerSecond) - EpochOffsetSeconds);
		std::tm fields{};
		// localtime_r, not localtime: any thread may stamp a log line.
		if (localtime_r(&seconds, &fields) == nullptr)
			return {};
		LocalDateTime result;
		// tm counts years from 1900 and months from 0, so 117 and 2 become 2017 and 3.
		result.year = fields.tm_year + 1900;
		result.month = fields.tm_mon + 1;
		result.day = fields.tm_mday;
		result.hour = fields.tm_hour;
		result.minute = fields.tm_min;
		result.second = fields.tm_sec;
		return result;
	}

	std::string FormatLocalDate(FileTime time)
	{
		const LocalDateTime local = ToLocalDateTime(time);
		char text[32];
		std::snprintf(text, sizeof text, "%d-%02d-%02d", local.year, local.month, local.day);
		return text;
	}

	std::string FormatLocalTime(FileTime time)
	{
		const LocalDateTime local = ToLocalDateTime(time);
		char text[16];
		std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.hour, local.minute, local.second);
		return text;
	}
}
