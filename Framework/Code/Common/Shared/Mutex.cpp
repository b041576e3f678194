/*
 * Pairs a std::mutex with its holder's id and a busy flag, both written only while the mutex is
 * held.
 */
#include "Common/Shared/Mutex.h"

#include <cstdio>
#include <cstdlib>

namespace vek
{
	void Mutex::Lock()
	{
		// Relaxed order is enough: only this thread stores its own id.
		if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id())
		{
			std::fputs("Mutex locked twice by the same thread\n", stderr);
			std::abort();
		}
		section_.lock();
		owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
		busy_.store(true, std::memory_order_release);
	}

	void Mutex::Unlock()
	{
		// Cleared before unlocking, or the next holder's values could be wiped.
		busy_.store(false, std::memory_order_release);
		owner_.store(std::thread::id(), std::memory_order_relaxed);
		section_.unlock();
	}
}
