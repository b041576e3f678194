#include "Common/Thread/WorkQueues.h"

#include "Common/Shared/Log.h"
#include "Posix/System/ErrorReporting.h"

#include <exception>
#include <utility>

namespace vek
{
	void PumpedWorkQueue::Enqueue(const Job& job)
	{
		Mutex::ScopedLock lock(lock_);
		pending_.push_back(job);
	}

	bool PumpedWorkQueue::HasPendingWork() const
	{
		Mutex::ScopedLock lock(lock_);
		return !pending_.empty();
	}

	void PumpedWorkQueue::Pump()
	{
		// Whatever a throwing job left of the previous batch is dropped.
		batch_.clear();
		{
			Mutex::ScopedLock lock(lock_);
			pending_.swap(batch_);
		}
		for (Job& job : batch_)
			job();
		batch_.clear();
	}

	ThreadedWorkQueue::ThreadedWorkQueue()
	{
		worker_ = std::make_unique<Thread>([this] { Run(); }, "ThreadedWorkQueue");
		// Without a worker nothing queued would ever finish and a loading screen
		// would wait for good; the report halts the program with a reason instead.
		if (!worker_->HasStarted())
			WorkQueues::ReportWorkerError("Failed to start thread " + worker_->Name());
	}

	ThreadedWorkQueue::~ThreadedWorkQueue()
	{
		{
			Mutex::ScopedLock lock(lock_);
			stop_.store(true, std::memory_order_release);
			// Both signals: the worker wakes whether or not it counted itself as a
			// waiter yet, and finds stop set before it waits again.
			wakeUp_.WakeAll();
		}
		worker_->Join();
		worker_.reset();
	}

	void ThreadedWorkQueue::Enqueue(const Job& job)
	{
		Mutex::ScopedLock lock(lock_);
		pending_.push_back(job);
		++pendingCount_;
		wakeUp_.WakeOne();
	}

	bool ThreadedWorkQueue::HasPendingWork() const
	{
		Mutex::ScopedLock lock(lock_);
		return pendingCount_ > 0;
	}

	void ThreadedWorkQueue::Run()
	{
		// A hardware fault in a job is reported like any crash, unless a
		// debugger wants to see it first.
		if (!IsDebuggerAttached())
			InstallFaultHandler();

		const bool yieldBeforeJobs = Thread::GetProcessorCount() < 2;
		while (!stop_.load(std::memory_order_acquire))
		{
			{
				Mutex::ScopedLock lock(lock_);
				while (pending_.empty() && !stop_.load(std::memory_order_acquire))
					wakeUp_.Wait(lock_);
				// The batch is empty here: every pass ends by clearing it.
				pending_.swap(batch_);
			}

			try
			{
				for (Job& job : batch_)
				{
					if (stop_.load(std::memory_order_acquire))
						return;
					// One processor: let the main thread run between jobs.
					if (yieldBeforeJobs)
						Thread::Sleep(0.0);
					job();
				}
			}
			catch (const FatalError& error)
			{
				// Logged where it was thrown.
				WorkQueues::ReportWorkerError(error.what());
				return;
			}
			catch (const std::exception& error)
			{
				VEK_LOG_ERROR("Uncaught exception in worker thread: " << error.what());
				WorkQueues::ReportWorkerError(error.what());
				return;
			}

			Mutex::ScopedLock lock(lock_);
			pendingCount_ -= static_cast<std::int32_t>(batch_.size());
			batch_.clear();
		}
	}

	namespace WorkQueues
	{
		namespace
		{
			// Created and destroyed on the main thread while no worker of them
			// runs; the flag is read from anywhere.
			PumpedWorkQueue* mainThreadQueue = nullptr;
			ThreadedWorkQueue* threadedQueue = nullptr;
			std::atomic<bool> exist{false};

			// The one value a worker hands the main thread directly. The flag is
			// raised after the message is written, so the main thread's cheap
			// check of the flag in every update needs no lock.
			Mutex reportLock;
			std::string reportMessage;  // guarded by reportLock
			std::atomic<bool> reported{false};
		}

		void Create()
		{
			if (mainThreadQueue == nullptr)
				mainThreadQueue = new PumpedWorkQueue();
			if (threadedQueue == nullptr)
				threadedQueue = new ThreadedWorkQueue();
			exist.store(true, std::memory_order_release);
		}

		void Destroy()
		{
			exist.store(false, std::memory_order_release);
			// The worker may still queue completions on the main-thread queue, so
			// it is stopped first.
			delete threadedQueue;
			threadedQueue = nullptr;
			delete mainThreadQueue;
			mainThreadQueue = nullptr;
		}

		bool Exist()
		{
			return exist.load(std::memory_order_acquire);
		}

		PumpedWorkQueue* GetMainThreadQueue()
		{
			return mainThreadQueue;
		}

		ThreadedWorkQueue* GetThreadedQueue()
		{
			return threadedQueue;
		}

		void RunOnWorker(const IWorkQueue::Job& job)
		{
			if (threadedQueue != nullptr)
				threadedQueue->Enqueue(job);
			else
				job();
		}

		void RunOnMainThread(const IWorkQueue::Job& job)
		{
			if (mainThreadQueue != nullptr)
				mainThreadQueue->Enqueue(job);
			else
				job();
		}

		bool TakeWorkerError(std::string& message)
		{
			if (!reported.load(std::memory_order_acquire))
				return false;
			Mutex::ScopedLock lock(reportLock);
			message = std::move(reportMessage);
			reportMessage.clear();
			reported.store(false, std::memory_order_release);
			return true;
		}

		void ReportWorkerError(const std::string& message)
		{
			Mutex::ScopedLock lock(reportLock);
			if (reported.load(std::memory_order_relaxed))
				return;
			reportMessage = message;
			reported.store(true, std::memory_order_release);
		}
	}
}
