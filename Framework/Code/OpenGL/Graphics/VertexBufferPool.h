#pragma once

#include "Common/Shared/Color.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vek
{
	// A GL vertex buffer of the pool: its name and the bytes of storage last
	// specified (0 when none).
	struct VertexBuffer
	{
		std::uint32_t glName = 0;
		std::uint32_t size = 0;
	};

	// The buffer calls of the pool and the quad batches, counted, so that tests
	// can see that the steady state creates and deletes no buffers. Main thread
	// only, like every GL call.
	namespace GLBufferCalls
	{
		struct Counts
		{
			std::uint64_t genBuffers = 0;
			std::uint64_t deleteBuffers = 0;
			std::uint64_t bufferData = 0;
			std::uint64_t bufferSubData = 0;
		};

		const Counts& GetCounts();
		void ResetCounts();

		std::uint32_t GenBuffer();
		void DeleteBuffer(std::uint32_t name);
		// On the buffer bound to target (GLenum values).
		void BufferData(std::uint32_t target, std::uint64_t size, const void* data, std::uint32_t usage);
		void BufferSubData(std::uint32_t target, std::uint64_t offset, std::uint64_t size, const void* data);
	}

	// The process-wide pool of vertex buffers in power-of-two size classes. A
	// batch acquires a buffer, fills and draws it and releases it into the list
	// of buffers in flight; FrameFlip, once per frame, returns those to their
	// classes, so a buffer is reused only after the frame that drew it was
	// handed to OpenGL. Buffers grow but are never deleted before Shutdown.
	// Main thread only, no locks.
	namespace VertexBufferPool
	{
		inline constexpr std::int32_t SizeClassCount = 18;

		// max(log2 p, 7) − 7 with p the smallest power of two not below bytes
		// (class 0 up to 128 bytes, class 17 up to 16 MiB). Anything larger is
		// beyond what the batches ask and is kept in the last class, so no
		// request indexes past the lists.
		std::int32_t GetSizeClass(std::uint64_t bytes);
		// The smallest power of two not below bytes; 0 for 0 and for counts
		// above 2^63, which have none.
		std::uint64_t RoundUpToPowerOfTwo(std::uint64_t bytes);

		// Sizes the lists. Called once after the OpenGL context exists.
		void Init();
		// The last free buffer of the class (its size may be below bytes: the
		// caller respecifies the storage then), or a new one with storage of
		// the rounded-up size (none for 0 bytes).
		VertexBuffer* Acquire(std::uint32_t bytes);
		// Into the list of buffers in flight until the next flip.
		void Release(VertexBuffer* buffer);
		// Reports the statistics when the switch is on, then returns the
		// buffers in flight to the classes of their sizes.
		void FrameFlip();
		// Deletes every buffer, in flight and free. Called at exit while the
		// context still exists; the pool may be used again after Init.
		void Shutdown();

		struct Statistics
		{
			std::uint64_t total = 0;    // in flight and free
			std::uint64_t waiting = 0;  // in flight
			std::uint64_t memory = 0;   // bytes of storage of all of them
		};
		Statistics GetStatistics();
		// "Total: ", "Waiting: " and "Memory: " with the numbers, in that order.
		std::vector<std::string> GetStatisticLines();
		// Free buffers in the class, for tests.
		std::size_t GetFreeCount(std::int32_t sizeClass);

		// The debug switch "vbpool" of the group "perf", declared by Init:
		// while set, FrameFlip hands the statistic lines in opaque white to the
		// debug text sink. Nothing in the pool sets it.
		inline constexpr const char* SwitchGroup = "perf";
		inline constexpr const char* SwitchName = "vbpool";
		extern bool StatisticsSwitch;

		// Where the statistic lines go: the system hands in the debug text of
		// the last view (System::SetDebugTextSinkHook). Without a sink they are
		// dropped.
		using DebugTextSink = std::function<void(const std::string& line, Color32 colour)>;
		void SetDebugTextSink(DebugTextSink sink);

		// Every buffer is in exactly one list and each free buffer in the class
		// of its size; for tests after each step.
		bool CheckConsistency();
	}
}
