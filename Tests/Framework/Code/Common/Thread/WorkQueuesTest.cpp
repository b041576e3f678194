/*
 * Tests the two kinds of work queue, one with a worker thread of its own and one run by whoever
 * pumps it, and the program-wide pair made from them. Signals hold jobs at chosen points, so that
 * what is in the running batch and what is still pending is known rather than left to timing. An
 * exception in a job ends the worker and leaves a report, which the main thread fetches once. That
 * report outlives its queue, so tests that read it first drop what an earlier test may have left.
 */
#include "Common/Thread/WorkQueues.h"

#include "Common/Shared/Log.h"
#include "Support/RecordingLogSink.h"
#include "Support/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	using test::FinishesWithin;
	using test::Signal;
	using test::WaitUntil;

	namespace
	{
		// Reports are program-wide: a test that expects none starts from none.
		void DropWorkerReport()
		{
			std::string ignored;
			WorkQueues::TakeWorkerError(ignored);
		}

		// What the main thread's update does with a worker report.
		std::string TakeOverWorkerError()
		{
			std::string message;
			// An empty result stands for "no report", while a report of "first" comes back as
			// "Worker thread: first".
			if (!WorkQueues::TakeWorkerError(message))
				return {};
			return WorkQueues::WorkerErrorPrefix + message;
		}

		// A thread-safe record of what ran, in order.
		class Journal
		{
		public:
			void Add(std::string entry)
			{
				std::lock_guard<std::mutex> lock(mutex_);
				entries_.push_back(std::move(entry));
			}
			// Returns a copy made under the lock, so the caller can compare it while other threads
			// go on adding.
			std::vector<std::string> Entries() const
			{
				std::lock_guard<std::mutex> lock(mutex_);
				return entries_;
			}

		private:
			mutable std::mutex mutex_;
			std::vector<std::string> entries_;
		};
	}

	TEST(ThreadedWorkQueue, RunsJobsInEnqueueOrderOneAtATime)
	{
		constexpr int producers = 3;
		constexpr int jobsEach = 300;
		// Touched by the worker only, read after the final job's signal.
		std::vector<int> ran[producers];
		std::atomic<int> running{0};
		std::atomic<bool> overlapped{false};
		Signal allDone;

		// Declared after the records its jobs refer to, so it is destroyed before them, even when
		// an assertion leaves the test early.
		ThreadedWorkQueue queue;
		std::vector<std::unique_ptr<Thread>> threads;
		for (int p = 0; p < producers; ++p)
			threads.push_back(std::make_unique<Thread>(
				[&, p] {
					for (int i = 0; i < jobsEach; ++i)
						queue.Enqueue([&, p, i] {
							// The increment yields the new count, so a second job running at the
							// same time would see 2 here.
							if (++running != 1)
								overlapped = true;
							// Each producer has a list of its own because the order between
							// producers is not fixed; only the order within one is checked.
							ran[p].push_back(i);
							--running;
						});
				},
				"Producer"));
		for (auto& thread : threads)
			thread->Join();
		// With the producers joined, this is the last of 901 jobs. Its signal therefore comes
		// after the other 900 have run, which is what allows the plain vectors to be read here.
		queue.Enqueue([&] { allDone.Set(); });

		ASSERT_TRUE(allDone.WaitFor());
		EXPECT_FALSE(overlapped);
		for (int p = 0; p < producers; ++p)
		{
			ASSERT_EQ(ran[p].size(), std::size_t(jobsEach)) << "producer " << p;
			for (int i = 0; i < jobsEach; ++i)
				ASSERT_EQ(ran[p][i], i) << "producer " << p;
		}
	}

	TEST(ThreadedWorkQueue, HasPendingWorkUntilTheWholeBatchHasFinished)
	{
		Signal gateStarted, openGate;
		Signal firstStarted, releaseFirst;
		Signal lastStarted, releaseLast;
		std::atomic<bool> pendingWhileFirstRan{false};
		std::atomic<bool> pendingWhileLastRan{false};

		ThreadedWorkQueue queue;
		EXPECT_FALSE(queue.HasPendingWork());
		// The gate holds the worker so that the next two jobs are taken together
		// as one batch once it opens.
		queue.Enqueue([&] {
			gateStarted.Set();
			ASSERT_TRUE(openGate.WaitFor());
		});
		ASSERT_TRUE(gateStarted.WaitFor());
		queue.Enqueue([&] {
			firstStarted.Set();
			ASSERT_TRUE(releaseFirst.WaitFor());
		});
		queue.Enqueue([&] {
			lastStarted.Set();
			ASSERT_TRUE(releaseLast.WaitFor());
		});
		EXPECT_TRUE(queue.HasPendingWork());

		openGate.Set();
		ASSERT_TRUE(firstStarted.WaitFor());
		pendingWhileFirstRan = queue.HasPendingWork();
		releaseFirst.Set();
		ASSERT_TRUE(lastStarted.WaitFor());
		// The last job was taken long ago and nothing waits behind it.
		pendingWhileLastRan = queue.HasPendingWork();
		releaseLast.Set();

		EXPECT_TRUE(pendingWhileFirstRan);
		EXPECT_TRUE(pendingWhileLastRan);
		// Polled rather than checked once, because the worker still has to return from the job and
		// finish the batch after releaseLast is set.
		EXPECT_TRUE(WaitUntil([&] { return !queue.HasPendingWork(); }));
	}

	TEST(ThreadedWorkQueue, DestroyingAnIdleQueueReturnsAtOnce)
	{
		// Repeated so that the destructor meets the worker both before it first
		// waits and while it waits after a job.
		FinishesWithin("destroying idle queues", [] {
			for (int round = 0; round < 50; ++round)
			{
				auto queue = std::make_unique<ThreadedWorkQueue>();
				if (round % 2 == 1)
				{
					Signal done;
					queue->Enqueue([&] { done.Set(); });
					ASSERT_TRUE(done.WaitFor());
					// The signal comes from inside the job, which refers to the local done.
					// Waiting for the batch to finish keeps done alive until the job is over and
					// brings the worker back to idle.
					ASSERT_TRUE(WaitUntil([&] { return !queue->HasPendingWork(); }));
				}
				queue.reset();
			}
		});
	}

	TEST(ThreadedWorkQueue, DestroyingDuringAJobReturnsAfterItAndRunsNothingElse)
	{
		Journal journal;
		Signal gateStarted, openGate, running;
		auto queue = std::make_unique<ThreadedWorkQueue>();
		// The job needs a plain pointer: unique_ptr::reset clears the stored pointer before it
		// deletes the object, so queue would already be null while the destructor runs.
		ThreadedWorkQueue* raw = queue.get();

		// The gate makes the next two jobs one batch.
		queue->Enqueue([&] {
			gateStarted.Set();
			ASSERT_TRUE(openGate.WaitFor());
		});
		ASSERT_TRUE(gateStarted.WaitFor());
		queue->Enqueue([&] {
			running.Set();
			// Holds until the destructor has asked the worker to stop.
			ASSERT_TRUE(WaitUntil([&] { return raw->IsStopping(); }));
			journal.Add("running job ended");
		});
		queue->Enqueue([&] { journal.Add("rest of the batch"); });
		openGate.Set();
		// Once this job runs, its batch has been taken, so a job added from here on cannot become
		// part of it.
		ASSERT_TRUE(running.WaitFor());
		// Still pending when the destructor begins: never taken by the worker.
		queue->Enqueue([&] { journal.Add("pending job"); });

		FinishesWithin("destroying a busy queue", [&] {
			queue.reset();
			journal.Add("destroyed");
		});
		EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"running job ended", "destroyed"}));
	}

	TEST(ThreadedWorkQueue, JobExceptionEndsTheWorkerAndIsTakenOverByTheMainThread)
	{
		struct Case
		{
			const char* name;
			IWorkQueue::Job job;
			std::string message;  // as the worker reports it
			bool loggedHere;      // "Uncaught exception ..." at ERROR
		};
		// The cases differ in who logs. The fatal log macro writes its message, line break
		// included, before throwing, so the worker adds no line of its own; for other exceptions
		// the worker logs the text. The empty job's text is asked of the library because its
		// wording varies between implementations.
		const Case cases[] = {
			{"fatal error", [] { VEK_LOG_FATAL("Level file is broken"); }, "Level file is broken\n", false},
			{"runtime error", [] { throw std::runtime_error("Texture is corrupt"); }, "Texture is corrupt", true},
			{"empty job", IWorkQueue::Job(), std::bad_function_call().what(), true},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			DropWorkerReport();
			test::LogCapture log;
			std::atomic<bool> laterJobRan{false};
			{
				// The inner scope destroys the queue before laterJobRan is checked, so neither the
				// worker nor the destructor can still run a job afterwards.
				ThreadedWorkQueue queue;
				queue.Enqueue(c.job);
				queue.Enqueue([&] { laterJobRan = true; });

				ASSERT_TRUE(WaitUntil([&] { return !queue.IsWorkerRunning(); }));
				EXPECT_EQ(TakeOverWorkerError(), "Worker thread: " + c.message);
				EXPECT_EQ(TakeOverWorkerError(), "") << "the report is cleared when taken";

				// Accepted but never run from now on.
				queue.Enqueue([&] { laterJobRan = true; });
				EXPECT_TRUE(queue.HasPendingWork());
			}
			EXPECT_FALSE(laterJobRan);

			const std::string uncaught = "Uncaught exception in worker thread: ";
			if (c.loggedHere)
			{
				EXPECT_TRUE(log.Contains("ERROR: " + uncaught + c.message + "\n"));
			}
			else
			{
				EXPECT_EQ(log.CountContaining(uncaught), 0u);
				EXPECT_EQ(log.CountContaining(c.message), 1u) << "logged once, where it was thrown";
			}
		}
	}

	TEST(ThreadedWorkQueue, FirstWorkerReportStandsUntilTaken)
	{
		DropWorkerReport();
		WorkQueues::ReportWorkerError("first");
		// Dropped, not queued behind the first: after one take there is nothing left.
		WorkQueues::ReportWorkerError("second");
		EXPECT_EQ(TakeOverWorkerError(), "Worker thread: first");
		EXPECT_EQ(TakeOverWorkerError(), "");
	}

	TEST(PumpedWorkQueue, JobQueuedByAJobRunsAtTheNextPump)
	{
		PumpedWorkQueue queue;
		std::vector<std::string> ran;
		queue.Enqueue([&] {
			ran.push_back("first");
			queue.Enqueue([&] { ran.push_back("queued by first"); });
		});
		queue.Enqueue([&] { ran.push_back("second"); });
		EXPECT_TRUE(queue.HasPendingWork());

		// A pump runs the jobs that were there when it began. A job that queues another therefore
		// cannot keep the same pump going, and the new one waits for the next call.
		queue.Pump();
		EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
		EXPECT_TRUE(queue.HasPendingWork());

		queue.Pump();
		EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by first"}));
		EXPECT_FALSE(queue.HasPendingWork());
	}

	TEST(PumpedWorkQueue, EmptyJobThrowsOutOfThePumpAndDropsTheRestOfItsBatch)
	{
		PumpedWorkQueue queue;
		int ran = 0;
		queue.Enqueue(IWorkQueue::Job());
		queue.Enqueue([&] { ++ran; });
		EXPECT_THROW(queue.Pump(), std::bad_function_call);

		// The dropped job would have added 1, so a total of 10 rather than 11 shows that it did
		// not survive into the next pump.
		queue.Enqueue([&] { ran += 10; });
		queue.Pump();
		EXPECT_EQ(ran, 10);
	}

	TEST(WorkQueues, LoaderPostsItsCompletionToTheMainThreadQueue)
	{
		WorkQueues::Create();
		ASSERT_TRUE(WorkQueues::Exist());
		PumpedWorkQueue* mainQueue = WorkQueues::GetMainThreadQueue();
		ThreadedWorkQueue* workerQueue = WorkQueues::GetThreadedQueue();
		ASSERT_NE(mainQueue, nullptr);
		ASSERT_NE(workerQueue, nullptr);

		std::atomic<bool> loadedOnWorker{false};
		bool completedOnMain = false;
		const std::thread::id mainThread = std::this_thread::get_id();
		workerQueue->Enqueue([&, mainQueue] {
			loadedOnWorker = std::this_thread::get_id() != mainThread;
			mainQueue->Enqueue([&] { completedOnMain = std::this_thread::get_id() == mainThread; });
		});
		// The completion runs only when this thread pumps, so the condition has to pump on each
		// try. That also makes a plain bool enough for completedOnMain, which is written and read
		// on this thread alone.
		ASSERT_TRUE(WaitUntil([&] {
			mainQueue->Pump();
			return completedOnMain;
		}));
		EXPECT_TRUE(loadedOnWorker);

		WorkQueues::Destroy();
		EXPECT_FALSE(WorkQueues::Exist());
		EXPECT_EQ(WorkQueues::GetMainThreadQueue(), nullptr);
		EXPECT_EQ(WorkQueues::GetThreadedQueue(), nullptr);
		// The platform and the system both destroy them at shutdown.
		WorkQueues::Destroy();
	}
}
