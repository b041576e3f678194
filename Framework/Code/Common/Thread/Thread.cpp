#include "Common/Thread/Thread.h"

#include "Common/Shared/Log.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <system_error>
#include <utility>

namespace vek
{
	namespace
	{
		// Written once by Init on the main thread and read from any thread.
		std::atomic<std::thread::id> mainThreadId{};
		std::atomic<std::uint32_t> processorCount{0};

		// Linux keeps 15 characters of a thread's name.
		void NameCurrentThread(const std::string& name)
		{
			pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
		}
	}

	Thread::Thread(Body body, std::string name) : body_(std::move(body)), name_(std::move(name))
	{
		try
		{
			thread_ = std::thread([this] { RunBody(); });
			started_ = true;
			id_ = thread_.get_id();
		}
		catch (const std::system_error& error)
		{
			{
				Mutex::ScopedLock lock(lock_);
				finished_ = true;
			}
			VEK_LOG_ERROR("Failed to start thread " << name_ << ": " << error.what());
		}
	}

	Thread::~Thread()
	{
		if (IsRunning())
			std::terminate();
		Join();
	}

	bool Thread::IsRunning() const
	{
		Mutex::ScopedLock lock(lock_);
		return !finished_;
	}

	void Thread::Join()
	{
		if (thread_.joinable())
			thread_.join();
	}

	void Thread::RunBody()
	{
		NameCurrentThread(name_);
		try
		{
			body_();
		}
		catch (...)
		{
			std::terminate();
		}
		Mutex::ScopedLock lock(lock_);
		finished_ = true;
	}

	void Thread::Init()
	{
		mainThreadId.store(std::this_thread::get_id(), std::memory_order_release);
		// hardware_concurrency may not know; one processor is the cautious guess,
		// as it only makes the threads yield to each other more.
		std::uint32_t count = std::thread::hardware_concurrency();
		if (count == 0)
			count = 1;
		processorCount.store(count, std::memory_order_release);
		VEK_LOG_INFO("CPU Count: " << count);
	}

	bool Thread::IsMainThread()
	{
		return mainThreadId.load(std::memory_order_acquire) == std::this_thread::get_id();
	}

	std::thread::id Thread::GetMainThreadId()
	{
		return mainThreadId.load(std::memory_order_acquire);
	}

	std::uint32_t Thread::GetProcessorCount()
	{
		return processorCount.load(std::memory_order_acquire);
	}

	std::int64_t Thread::SleepMilliseconds(double seconds)
	{
		// Also false for NaN.
		if (!(seconds > 0.0))
			return 0;
		// Beyond this the microseconds would not fit 64 bits; nobody sleeps
		// for 290 000 years anyway.
		constexpr double maxSeconds = 9.0e12;
		if (seconds > maxSeconds)
			seconds = maxSeconds;
		const auto microseconds = static_cast<std::int64_t>(seconds * 1000000.0);
		return (microseconds + 500) / 1000;
	}

	void Thread::Sleep(double seconds)
	{
		const std::int64_t milliseconds = SleepMilliseconds(seconds);
		if (milliseconds == 0)
			std::this_thread::yield();
		else
			std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
	}

	void Condition::Wait(Mutex& locked) { Wait(locked, 0.0); }

	bool Condition::Wait(Mutex& locked, double timeoutSeconds)
	{
		std::unique_lock<std::mutex> lock(lock_);
		++waiters_;
		// Released only now that this thread counts as a waiter: whoever changes
		// the guarded state after this point sees the waiter and signals it.
		locked.Unlock();
		const bool woken = WaitSignalled(lock, timeoutSeconds);
		lock.unlock();
		locked.Lock();
		return woken;
	}

	bool Condition::Wait(double timeoutSeconds)
	{
		std::unique_lock<std::mutex> lock(lock_);
		++waiters_;
		return WaitSignalled(lock, timeoutSeconds);
	}

	bool Condition::WaitSignalled(std::unique_lock<std::mutex>& lock, double timeoutSeconds)
	{
		auto signalled = [this] { return wakeOne_ || wakeAll_; };
		bool woken = true;
		if (timeoutSeconds > 0.0)
			woken = changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), signalled);
		else
			changed_.wait(lock, signalled);

		--waiters_;
		if (woken)
		{
			// The one-waiter signal goes first, as the lower of two events does.
			if (wakeOne_)
				wakeOne_ = false;
			else if (waiters_ == 0)
				wakeAll_ = false;
		}
		return woken;
	}

	void Condition::WakeOne()
	{
		std::lock_guard<std::mutex> lock(lock_);
		if (waiters_ > 0)
		{
			wakeOne_ = true;
			changed_.notify_one();
		}
	}

	void Condition::WakeAll()
	{
		std::lock_guard<std::mutex> lock(lock_);
		wakeOne_ = true;
		wakeAll_ = true;
		changed_.notify_all();
	}

	std::int32_t Condition::Waiters() const
	{
		std::lock_guard<std::mutex> lock(lock_);
		return waiters_;
	}
}
