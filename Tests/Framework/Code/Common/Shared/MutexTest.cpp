/*
 * Checks that the mutex keeps threads apart, reports when it is held, and aborts when one thread
 * locks it twice.
 */
#include "Common/Shared/Mutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vek
{
	TEST(Mutex, GuardsACounterAcrossThreads)
	{
		Mutex mutex;
		int counter = 0;
		std::vector<std::thread> threads;
		for (int t = 0; t < 4; ++t)
			threads.emplace_back([&] {
				for (int i = 0; i < 10000; ++i)
				{
					Mutex::ScopedLock lock(mutex);
					EXPECT_TRUE(mutex.IsBusy());
					++counter;
				}
			});
		for (auto& thread : threads)
			thread.join();
		EXPECT_EQ(counter, 40000);
		EXPECT_FALSE(mutex.IsBusy());
	}

	TEST(MutexDeathTest, NestedLockByOneThreadAbortsInsteadOfHanging)
	{
		// Runs the dying statement in a freshly started process, not merely a forked one.
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		EXPECT_DEATH({
			Mutex mutex;
			mutex.Lock();
			mutex.Lock();
		}, "locked twice");
	}
}
