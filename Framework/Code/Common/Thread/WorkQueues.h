#pragma once

#include "Common/Shared/Mutex.h"
#include "Common/Thread/Thread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace vek
{
	// A queue of jobs: callables without arguments, run in the order they were
	// queued by whoever serves the queue. Services that hand work between
	// threads take their queues as IWorkQueue references.
	class IWorkQueue
	{
	public:
		using Job = std::function<void()>;

		virtual ~IWorkQueue() = default;
		// Any thread may queue a job.
		virtual void Enqueue(const Job& job) = 0;
		// Whether queued jobs have not finished yet.
		virtual bool HasPendingWork() const = 0;
	};

	// The main-thread queue: jobs wait until the owning thread pumps them, which
	// the system does first in every update.
	class PumpedWorkQueue : public IWorkQueue
	{
	public:
		void Enqueue(const Job& job) override;
		// Jobs waiting for a pump; a batch being pumped no longer counts.
		bool HasPendingWork() const override;

		// Runs the jobs queued so far, in order. Jobs that these jobs queue wait
		// for the next pump, so a job that re-queues itself cannot stall the
		// update. An empty job throws std::bad_function_call; nothing a job
		// throws is caught here, and the rest of its batch is dropped. Only one
		// thread pumps, and a job never pumps its own queue.
		void Pump();

	private:
		mutable Mutex lock_;
		std::deque<Job> pending_;  // guarded by lock_
		std::deque<Job> batch_;    // the pumping thread's own
	};

	// The worker queue: one thread of its own runs the jobs one at a time, in
	// order. The worker takes everything queued in one locked move and runs it
	// without the lock, so producers never wait for a running job.
	//
	// A job that throws ends the worker: the error is reported for the main
	// thread to take (WorkQueues::TakeWorkerError); a FatalError was logged when
	// it was thrown, any other exception is logged here at ERROR. From then on
	// jobs are accepted but never run, and HasPendingWork stays true.
	class ThreadedWorkQueue : public IWorkQueue
	{
	public:
		// Starts the worker thread, named "ThreadedWorkQueue".
		ThreadedWorkQueue();
		// Stops the worker: returns at once when it waits, or after the job it is
		// running. Jobs not run by then never run.
		~ThreadedWorkQueue() override;
		ThreadedWorkQueue(const ThreadedWorkQueue&) = delete;
		ThreadedWorkQueue& operator=(const ThreadedWorkQueue&) = delete;

		void Enqueue(const Job& job) override;
		// True from Enqueue until the whole batch holding the job has finished.
		bool HasPendingWork() const override;

		// True once destruction has begun: a long job may look at it to give up
		// early, since nothing after it will run anyway.
		bool IsStopping() const { return stop_.load(std::memory_order_acquire); }
		// False once the worker ended, after a job threw or when it never started.
		bool IsWorkerRunning() const { return worker_->IsRunning(); }

	private:
		void Run();

		mutable Mutex lock_;
		std::deque<Job> pending_;      // guarded by lock_
		std::int32_t pendingCount_ = 0;  // queued and not finished, the running batch included; guarded by lock_
		std::deque<Job> batch_;        // the worker's own
		std::atomic<bool> stop_{false};  // written under lock_
		Condition wakeUp_;
		std::unique_ptr<Thread> worker_;
	};

	// The program's two queues. They are created before any other service and
	// destroyed after the main loop, on the main thread.
	namespace WorkQueues
	{
		// What the system puts before a worker's message when it halts for it.
		inline constexpr const char* WorkerErrorPrefix = "Worker thread: ";

		// Creates the main-thread queue, then the threaded queue (starting its
		// worker). Queues that already exist are kept.
		void Create();
		// Deletes the threaded queue (stopping and joining its worker), then the
		// main-thread queue. Safe to call again, or without Create.
		void Destroy();
		// True between Create and Destroy.
		bool Exist();

		// Null when not created.
		PumpedWorkQueue* GetMainThreadQueue();
		ThreadedWorkQueue* GetThreadedQueue();

		// The job on the worker, or at once on this thread when there is no
		// worker (tests that drive a screen without queues).
		void RunOnWorker(const IWorkQueue::Job& job);
		// The job at the main thread's next pump, or at once without that queue.
		void RunOnMainThread(const IWorkQueue::Job& job);

		// When a worker reported an exception: gives its message, clears the
		// report and returns true. For the main thread's update.
		bool TakeWorkerError(std::string& message);
		// Records a worker's error for TakeWorkerError. The first report stands
		// until it is taken; later ones are dropped, as the first is the cause.
		void ReportWorkerError(const std::string& message);
	}
}
