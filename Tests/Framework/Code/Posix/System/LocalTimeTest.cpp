#include "Posix/System/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include <time.h>

namespace vek
{
	namespace
	{
		// The file time of a local calendar moment, whatever the machine's zone.
		FileTime LocalFileTime(int year, int month, int day, int hour, int minute, int second)
		{
			std::tm fields{};
			fields.tm_year = year - 1900;
			fields.tm_mon = month - 1;
			fields.tm_mday = day;
			fields.tm_hour = hour;
			fields.tm_min = minute;
			fields.tm_sec = second;
			fields.tm_isdst = -1;
			const std::time_t seconds = std::mktime(&fields);
			return (static_cast<FileTime>(seconds) + 11'644'473'600ull) * 10'000'000ull + 1234567;
		}
	}

	TEST(LocalTime, DateAndTimeTextsHaveLeadingZeros)
	{
		const FileTime time = LocalFileTime(2017, 3, 5, 7, 4, 9);
		EXPECT_EQ(FormatLocalDate(time), "2017-03-05");
		EXPECT_EQ(FormatLocalTime(time), "07:04:09");
		EXPECT_EQ(FormatLocalTime(LocalFileTime(2017, 12, 31, 23, 59, 58)), "23:59:58");
	}

	TEST(LocalTime, SystemTimeCountsFrom1601)
	{
		// Bound it by the same clock: time() reads a coarse clock that can lag
		// the precise one by a tick, which fails this near a second's edge.
		const auto Seconds = []
		{
			timespec stamp{};
			clock_gettime(CLOCK_REALTIME, &stamp);
			return static_cast<std::int64_t>(stamp.tv_sec);
		};
		const std::int64_t before = Seconds();
		const FileTime now = GetSystemTimeAsFileTime();
		const std::int64_t after = Seconds();
		const auto seconds = static_cast<std::int64_t>(now / 10'000'000) - 11'644'473'600;
		EXPECT_GE(seconds, before);
		EXPECT_LE(seconds, after);
	}
}
