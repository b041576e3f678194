#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vek::test
{
	// Long enough for a loaded machine under ThreadSanitizer; a correct run
	// never comes near it.
	inline constexpr double WaitLimitSeconds = 20.0;

	// A one-shot latch whose wait gives up after a time, so a broken queue
	// fails the test instead of hanging it.
	class Signal
	{
	public:
		void Set()
		{
			std::lock_guard<std::mutex> lock(mutex_);
			set_ = true;
			changed_.notify_all();
		}

		bool IsSet() const
		{
			std::lock_guard<std::mutex> lock(mutex_);
			return set_;
		}

		bool WaitFor(double seconds = WaitLimitSeconds)
		{
			std::unique_lock<std::mutex> lock(mutex_);
			return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return set_; });
		}

	private:
		mutable std::mutex mutex_;
		std::condition_variable changed_;
		bool set_ = false;
	};

	// For states that no latch announces (a count reaching zero, a thread
	// ending): polls until the condition holds or the time runs out.
	inline bool WaitUntil(const std::function<bool()>& condition, double seconds = WaitLimitSeconds)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
		while (!condition())
		{
			if (std::chrono::steady_clock::now() > deadline)
				return false;
			std::this_thread::yield();
		}
		return true;
	}

	// Runs work on a thread of its own. A hung thread cannot be joined, so when
	// the work has not finished in time the test program ends at once with the
	// reason.
	inline void FinishesWithin(const char* what, const std::function<void()>& work,
		double seconds = WaitLimitSeconds)
	{
		auto done = std::make_shared<Signal>();
		std::thread runner([work, done] {
			work();
			done->Set();
		});
		if (!done->WaitFor(seconds))
		{
			std::fprintf(stderr, "%s did not finish within %g s\n", what, seconds);
			std::fflush(stderr);
			std::_Exit(EXIT_FAILURE);
		}
		runner.join();
	}
}
