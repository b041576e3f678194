#pragma once

#include "Common/Shared/Mutex.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vek
{
	// One OS thread running one callable. The thread starts in the constructor
	// and marks itself finished as its very last action, so IsRunning tells an
	// owner when joining will not block for long. An exception that leaves the
	// body terminates the program: bodies that can fail catch their own errors.
	class Thread
	{
	public:
		using Body = std::function<void()>;

		// Starts the thread at once. When the system cannot start it, the error
		// is logged and the Thread is finished from the start: its body never runs.
		Thread(Body body, std::string name);
		// Terminates the program when the thread still runs: the owner stops its
		// body and joins first. A finished thread is joined here.
		~Thread();
		Thread(const Thread&) = delete;
		Thread& operator=(const Thread&) = delete;

		bool IsRunning() const;
		// False when the system refused to start the thread.
		bool HasStarted() const { return started_; }
		// Waits without a time-out for the thread to end; returns at once when it
		// never started or was joined before. Never call it from the thread itself.
		void Join();

		const std::string& Name() const { return name_; }
		// What a profiler or debugger would show for this thread.
		std::string ProfilingName() const { return "Thread:" + name_; }
		std::thread::id Id() const { return id_; }

		// Run once on the main thread at start-up: records the calling thread as
		// the main thread and the processor count, and logs "CPU Count: ".
		static void Init();
		// True only on the thread that ran Init (so false everywhere before it).
		static bool IsMainThread();
		static std::thread::id GetMainThreadId();
		// The number of processors found by Init; 0 before it.
		static std::uint32_t GetProcessorCount();

		// Sleeps for SleepMilliseconds(seconds); 0 ms gives up the rest of the
		// time slice instead.
		static void Sleep(double seconds);
		// The sleep's whole milliseconds: the seconds truncated to whole
		// microseconds, then rounded to the nearest millisecond with halves going
		// up (1/61 s gives 16, 0.0005 s gives 1, 0.0004 s gives 0). Negative and
		// NaN times give 0.
		static std::int64_t SleepMilliseconds(double seconds);

	private:
		void RunBody();

		Body body_;
		std::string name_;
		mutable Mutex lock_;
		bool finished_ = false;  // guarded by lock_
		bool started_ = false;
		std::thread::id id_;
		std::thread thread_;
	};

	// The wake-up signal of a waiting thread, modelled on a pair of events: an
	// auto-reset signal that wakes one waiter and is consumed by it, and a
	// manual-reset signal that wakes every waiter and is cleared by the last
	// one it woke. A signal set while nobody waits stays set, so the next Wait
	// returns at once. Its own lock guards only the waiter count and the
	// signals; when a caller's Mutex is involved, that Mutex is always taken
	// first.
	class Condition
	{
	public:
		Condition() = default;
		Condition(const Condition&) = delete;
		Condition& operator=(const Condition&) = delete;

		// locked is held by the caller: counts the caller as a waiter, releases
		// locked, waits without a time-out and takes locked again. The caller
		// re-checks what it waits for, as a stale signal may end a wait early.
		void Wait(Mutex& locked);
		// The same for at most the time (0 or less: without a time-out); locked
		// is taken again either way. False when the time ran out first.
		bool Wait(Mutex& locked, double timeoutSeconds);
		// The same without a mutex; 0 or less waits without a time-out. False
		// when the time ran out before a signal.
		bool Wait(double timeoutSeconds);

		// Wakes one waiter when there is one; with nobody waiting it does
		// nothing, so the caller's state, checked under its Mutex, is what a
		// later waiter relies on.
		void WakeOne();
		// Sets both signals whoever waits: every current waiter wakes, and so
		// does the next Wait when there is none.
		void WakeAll();

		std::int32_t Waiters() const;

	private:
		// Waits on lock (held) until a signal; returns whether one came.
		bool WaitSignalled(std::unique_lock<std::mutex>& lock, double timeoutSeconds);

		mutable std::mutex lock_;
		std::condition_variable changed_;
		std::int32_t waiters_ = 0;
		bool wakeOne_ = false;
		bool wakeAll_ = false;
	};
}
