/*
 * Checks that the clock runs forward, counts in seconds and prints through the stream's own number
 * format with an "s" behind it.
 */
#include "Common/Shared/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

namespace vek
{
	TEST(Timer, ElapsedSecondsNeverDecrease)
	{
		double previous = GetElapsedSeconds();
		EXPECT_GE(previous, 0.0);
		for (int i = 0; i < 100000; ++i)
		{
			const double now = GetElapsedSeconds();
			// ASSERT ends the test at the first step backwards instead of reporting up to 100000
			// of them.
			ASSERT_GE(now, previous);
			previous = now;
		}
	}

	TEST(Timer, CountsInSeconds)
	{
		// Only a lower bound: a sleep lasts at least as long as asked.
		Timer timer;
		ProfileTimer scope("Sleeping");
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		EXPECT_GE(timer.Elapsed(), 0.02);
		EXPECT_GE(scope.Elapsed(), 0.02);
		EXPECT_STREQ(scope.Name(), "Sleeping");
	}

	TEST(Timer, WritesSmallSecondsFollowedByS)
	{
		Timer timer;
		std::ostringstream stream;
		stream << timer;
		const std::string text = stream.str();
		ASSERT_GE(text.size(), 2u);
		EXPECT_EQ(text.back(), 's');
		std::size_t used = 0;
		// used receives how many characters formed the number, which must be everything before the
		// "s".
		const double seconds = std::stod(text.substr(0, text.size() - 1), &used);
		EXPECT_EQ(used, text.size() - 1);
		EXPECT_GE(seconds, 0.0);
		EXPECT_LT(seconds, 1.0);
	}

	TEST(Timer, FollowsTheStreamsFloatingPointFormat)
	{
		Timer timer;
		std::ostringstream stream;
		stream << std::fixed;
		stream.precision(0);
		stream << timer;
		// Anything under half a second rounds to 0 at this precision.
		EXPECT_EQ(stream.str(), "0s");
	}
}
