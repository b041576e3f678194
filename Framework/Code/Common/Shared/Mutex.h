#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace vek
{
	// The program's one lock type. Locking is never nested: a thread that locks a
	// Mutex it already holds is a programming error, reported and aborted at once
	// rather than left to hang. Code that must call out while holding a lock
	// queues those calls and makes them after unlocking.
	class Mutex
	{
	public:
		Mutex() = default;
		Mutex(const Mutex&) = delete;
		Mutex& operator=(const Mutex&) = delete;

		void Lock();
		void Unlock();

		// True while some thread holds the mutex.
		bool IsBusy() const { return busy_.load(std::memory_order_acquire); }

		class ScopedLock
		{
		public:
			explicit ScopedLock(Mutex& mutex) : mutex_(&mutex) { mutex_->Lock(); }
			~ScopedLock() { mutex_->Unlock(); }
			ScopedLock(const ScopedLock&) = delete;
			ScopedLock& operator=(const ScopedLock&) = delete;

		private:
			Mutex* mutex_;
		};

	private:
		std::mutex section_;
		std::atomic<bool> busy_{false};
		std::atomic<std::thread::id> owner_{};
	};
}
