/*
 * Exercises the thread wrapper, its sleep rounding and the condition variable with real threads.
 * The threaded tests bring a worker to a known point, shown by a signal or by the number of
 * waiters, before the main thread acts on it. Results the worker leaves in plain variables are
 * read after the join, because the join is what orders those accesses.
 */
#include "Common/Thread/Thread.h"

#include "Support/ThreadTestSupport.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace vek
{
	using test::FinishesWithin;
	using test::Signal;
	using test::WaitUntil;

	TEST(ThreadSleep, TruncatesToMicrosecondsThenRoundsHalfAMillisecondUp)
	{
		struct Case
		{
			double seconds;
			std::int64_t milliseconds;
		};
		// 1/61 s is 16393 microseconds; adding 500 and dividing by 1000 gives 16. 0.0004999 s is
		// cut to 499 microseconds and gives 0, where rounding to the nearest microsecond first
		// would make it 500 and then 1. Halves go up, not to even: 2500 gives 3.
		const Case cases[] = {
			{1.0 / 61.0, 16},
			{0.0005, 1},
			{0.0004, 0},
			{0.0004999, 0},
			{0.0015, 2},
			{0.0025, 3},
			{2.0, 2000},
			{0.0, 0},
			{-0.0005, 0},
			{-3.0, 0},
			{std::numeric_limits<double>::quiet_NaN(), 0},
		};
		for (const Case& c : cases)
			EXPECT_EQ(Thread::SleepMilliseconds(c.seconds), c.milliseconds) << "seconds " << c.seconds;

		// Absurd times saturate instead of overflowing.
		EXPECT_GT(Thread::SleepMilliseconds(std::numeric_limits<double>::infinity()), 0);
		EXPECT_GT(Thread::SleepMilliseconds(1.0e300), 0);
	}

	TEST(ThreadSleep, ZeroMillisecondsOnlyYields)
	{
		FinishesWithin("Thread::Sleep(0.0004)", [] { Thread::Sleep(0.0004); }, 5.0);
	}

	TEST(Thread, RunsItsBodyAndIsFinishedAfterIt)
	{
		// The two signals pin the body between its start and its end, so that IsRunning() is asked
		// while the thread is known to be inside it.
		Signal started;
		Signal release;
		std::atomic<bool> ran{false};
		Thread thread(
			[&] {
				started.Set();
				ASSERT_TRUE(release.WaitFor());
				ran = true;
			},
			"Loader");
		ASSERT_TRUE(thread.HasStarted());
		EXPECT_EQ(thread.Name(), "Loader");
		EXPECT_EQ(thread.ProfilingName(), "Thread:Loader");
		EXPECT_NE(thread.Id(), std::this_thread::get_id());

		ASSERT_TRUE(started.WaitFor());
		EXPECT_TRUE(thread.IsRunning());
		release.Set();
		thread.Join();
		EXPECT_FALSE(thread.IsRunning());
		EXPECT_TRUE(ran);
	}

	TEST(ThreadDeathTest, DestroyingARunningThreadTerminates)
	{
		// The threadsafe style runs the test binary afresh for the child process, which matters
		// because the statement starts a thread. The empty pattern accepts whatever is printed, so
		// the death alone is checked.
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		EXPECT_DEATH(
			{
				Signal never;
				Thread thread([&] { never.WaitFor(); }, "Stuck");
			},
			"");
	}

	TEST(Thread, InitRecordsTheMainThreadAndLogsTheProcessorCount)
	{
		test::LogCapture log;
		Thread::Init();

		const std::uint32_t count = Thread::GetProcessorCount();
		EXPECT_GE(count, 1u);
		EXPECT_TRUE(log.Contains("CPU Count: " + std::to_string(count) + "\n"));
		EXPECT_TRUE(Thread::IsMainThread());
		EXPECT_EQ(Thread::GetMainThreadId(), std::this_thread::get_id());

		// Starts as true so that the false expected below can come only from the worker having
		// run.
		std::atomic<bool> mainInWorker{true};
		Thread worker([&] { mainInWorker = Thread::IsMainThread(); }, "Worker");
		worker.Join();
		EXPECT_FALSE(mainInWorker);
	}

	TEST(Condition, WakeOneWithNobodyWaitingIsNotKept)
	{
		Condition condition;
		condition.WakeOne();
		EXPECT_FALSE(condition.Wait(0.01));
		EXPECT_EQ(condition.Waiters(), 0);
	}

	TEST(Condition, WakeOneWakesAWaiterHoldingAMutex)
	{
		Condition condition;
		Mutex mutex;
		bool ready = false;  // guarded by mutex
		Thread waiter(
			[&] {
				Mutex::ScopedLock lock(mutex);
				while (!ready)
					condition.Wait(mutex);
			},
			"Waiter");
		ASSERT_TRUE(WaitUntil([&] { return condition.Waiters() == 1; }));
		{
			// Setting the flag and waking under the mutex means the waiter cannot slip between its
			// check of ready and its wait.
			Mutex::ScopedLock lock(mutex);
			ready = true;
			condition.WakeOne();
		}
		FinishesWithin("a woken waiter", [&] { waiter.Join(); });
		EXPECT_EQ(condition.Waiters(), 0);
	}

	TEST(Condition, TimedWaitOnAMutexReleasesItAndHoldsItAgainAfterwards)
	{
		Condition condition;
		Mutex mutex;
		bool woken = true;
		bool heldAfter = false;
		Thread waiter(
			[&] {
				mutex.Lock();
				woken = condition.Wait(mutex, 0.05);
				heldAfter = mutex.IsBusy();
				mutex.Unlock();
			},
			"Waiter");
		ASSERT_TRUE(WaitUntil([&] { return condition.Waiters() == 1; }));
		// The waiter let go of the mutex while it waits.
		mutex.Lock();
		mutex.Unlock();
		FinishesWithin("a timed waiter", [&] { waiter.Join(); });
		EXPECT_FALSE(woken);
		EXPECT_TRUE(heldAfter);

		Thread signalled(
			[&] {
				Mutex::ScopedLock lock(mutex);
				// The long limit tells the two outcomes apart: true has to come from the wake,
				// well before ten seconds are over.
				woken = condition.Wait(mutex, 10.0);
			},
			"Signalled");
		ASSERT_TRUE(WaitUntil([&] { return condition.Waiters() == 1; }));
		condition.WakeOne();
		FinishesWithin("a signalled timed waiter", [&] { signalled.Join(); });
		EXPECT_TRUE(woken);
	}

	TEST(Condition, WakeAllWakesEveryWaiterAndIsClearedByTheLast)
	{
		Condition condition;
		std::atomic<int> woken{0};
		// The test counts on a time of 0.0 waiting until woken; a wait that gave up at once would
		// not let the number of waiters settle at two.
		Thread first([&] { woken += condition.Wait(0.0) ? 1 : 0; }, "First");
		Thread second([&] { woken += condition.Wait(0.0) ? 1 : 0; }, "Second");
		ASSERT_TRUE(WaitUntil([&] { return condition.Waiters() == 2; }));

		condition.WakeAll();
		FinishesWithin("waiters woken by WakeAll", [&] {
			first.Join();
			second.Join();
		});
		EXPECT_EQ(woken, 2);
		// Nothing of the signal is left for a later waiter.
		EXPECT_FALSE(condition.Wait(0.01));
	}
}
