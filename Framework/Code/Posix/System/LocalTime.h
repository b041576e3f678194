#pragma once

#include <cstdint>
#include <string>

// The program's timestamps: a file time is a 64-bit count of 100-nanosecond
// intervals since 1 January 1601 UTC, the same value on every platform, and the
// date and time texts are that moment in the user's local time zone.
namespace vek
{
	using FileTime = std::uint64_t;

	// The current system time as a file time.
	FileTime GetSystemTimeAsFileTime();

	struct LocalDateTime
	{
		int year = 0;
		int month = 0;  // 1 to 12
		int day = 0;    // 1 to 31
		int hour = 0;   // 0 to 23
		int minute = 0;
		int second = 0;
	};

	// The local calendar fields of a file time; all zero when the time cannot be
	// represented by the platform's calendar.
	LocalDateTime ToLocalDateTime(FileTime time);

	// "2017-03-05": year in plain decimal, month and day with two digits.
	std::string FormatLocalDate(FileTime time);

	// "07:04:09": hour (0 to 23), minute and second with two digits each.
	std::string FormatLocalTime(FileTime time);
}
