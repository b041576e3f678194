#pragma once

#include <atomic>

namespace vek
{
	// The base of a program-wide singleton of type T. The owner creates the
	// instance with new, publishes it with SetInstance, and at shutdown deletes it
	// through this base and sets the instance back to null. Users reach it through
	// Instance().
	//
	// The pointer is atomic: the log tests it on every entry from any thread,
	// while the main thread sets and clears it. That makes publishing safe; it does
	// not make deleting an instance that another thread is still using safe, so
	// owners stop their threads first.
	template <class T>
	class AbstractSingleton
	{
	public:
		virtual ~AbstractSingleton() = default;

		AbstractSingleton(const AbstractSingleton&) = delete;
		AbstractSingleton& operator=(const AbstractSingleton&) = delete;

		static T* Instance() { return instance_.load(std::memory_order_acquire); }
		static void SetInstance(T* instance) { instance_.store(instance, std::memory_order_release); }

	protected:
		AbstractSingleton() = default;

	private:
		// Constant-initialised, so it is null before any constructor runs.
		inline static std::atomic<T*> instance_{nullptr};
	};
}
