/*
 * Recycles GL vertex buffers through free lists indexed by size class. Acquire pops a free buffer
 * or creates one, Release parks it in the in-flight list, and FrameFlip moves parked buffers to
 * the free list that fits their current size. The lists own what they hold; between Acquire and
 * Release the caller does, and Shutdown does not reach such a buffer. Creation, deletion and
 * storage go through the counting wrappers.
 */
#include "OpenGL/Graphics/VertexBufferPool.h"

#include "Common/Shared/DebugSwitchKey.h"

#include <GL/glew.h>

#include <array>
#include <utility>

namespace vek
{
	namespace GLBufferCalls
	{
		namespace
		{
			Counts counts;
		}

		const Counts& GetCounts()
		{
			return counts;
		}

		void ResetCounts()
		{
			counts = {};
		}

		std::uint32_t GenBuffer()
		{
			++counts.genBuffers;
			GLuint name = 0;
			glGenBuffers(1, &name);
			return name;
		}

		void DeleteBuffer(std::uint32_t name)
		{
			++counts.deleteBuffers;
			const GLuint glName = name;
			glDeleteBuffers(1, &glName);
		}

		void BufferData(std::uint32_t target, std::uint64_t size, const void* data, std::uint32_t usage)
		{
			++counts.bufferData;
			glBufferData(target, static_cast<GLsizeiptr>(size), data, usage);
		}

		void BufferSubData(std::uint32_t target, std::uint64_t offset, std::uint64_t size, const void* data)
		{
			++counts.bufferSubData;
			glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
		}
	}

	namespace VertexBufferPool
	{
		bool StatisticsSwitch = false;

		namespace
		{
			using BufferList = std::vector<VertexBuffer*>;

			// Free buffers by size class, last in, first out.
			std::array<BufferList, SizeClassCount> freeLists;
			// Buffers used since the last flip: the last list receives, the first
			// is returned at the flip. One list in this program.
			std::vector<BufferList> inFlight;
			DebugTextSink debugTextSink;

			BufferList& ReceivingList()
			{
				// A release before Init still has somewhere to go.
				if (inFlight.empty())
					inFlight.resize(1);
				return inFlight.back();
			}

			void DeleteAll(BufferList& list)
			{
				for (VertexBuffer*& buffer : list)
				{
					GLBufferCalls::DeleteBuffer(buffer->glName);
					delete buffer;
					buffer = nullptr;
				}
				list.clear();
			}
		}

		std::uint64_t RoundUpToPowerOfTwo(std::uint64_t bytes)
		{
			if (bytes == 0)
				return 0;
			if (bytes > (std::uint64_t{1} << 63))
				return 0;  // no such power in 64 bits
			// The bound above keeps this loop finite: past 2^63 the shift would turn p into 0,
			// which stays below bytes forever. 100 gives 128, and 128 stays 128.
			std::uint64_t p = 1;
			while (p < bytes)
				p <<= 1;
			return p;
		}

		std::int32_t GetSizeClass(std::uint64_t bytes)
		{
			// Here RoundUpToPowerOfTwo answers 0, which would otherwise count as log 0 and land in
			// the smallest class.
			if (bytes > (std::uint64_t{1} << 63))
				return SizeClassCount - 1;
			std::int32_t log = 0;
			for (std::uint64_t p = RoundUpToPowerOfTwo(bytes); p > 1; p >>= 1)
				++log;
			// 300 bytes round up to 512, so log is 9 and the class 2.
			const std::int32_t sizeClass = (log > 7 ? log : 7) - 7;
			return sizeClass < SizeClassCount ? sizeClass : SizeClassCount - 1;
		}

		void Init()
		{
			if (inFlight.empty())
				inFlight.resize(1);
			const DebugSwitchKey key(DebugSwitchKey::Toggle, SwitchName, SwitchGroup);
			static_cast<void>(key);
		}

		VertexBuffer* Acquire(std::uint32_t bytes)
		{
			// A class spans a range of sizes: class 2 covers 257 to 512 bytes, so a buffer whose
			// size is 300 may answer a request for 500.
			BufferList& list = freeLists[static_cast<std::size_t>(GetSizeClass(bytes))];
			if (!list.empty())
			{
				VertexBuffer* buffer = list.back();
				list.pop_back();
				return buffer;
			}
			auto* buffer = new VertexBuffer;
			buffer->glName = GLBufferCalls::GenBuffer();
			if (bytes >= 1)
			{
				// A request above 2 GiB has no power of two within the size field;
				// such a buffer gets exactly what was asked.
				const std::uint64_t rounded = RoundUpToPowerOfTwo(bytes);
				// 3 GiB would round to 2^32, one more than the 32-bit size field can hold.
				const std::uint64_t size = rounded <= 0xFFFFFFFFu ? rounded : bytes;
				glBindBuffer(GL_ARRAY_BUFFER, buffer->glName);
				GLBufferCalls::BufferData(GL_ARRAY_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
				// Leaves no array buffer bound, so the caller has to bind the returned one before
				// filling it.
				glBindBuffer(GL_ARRAY_BUFFER, 0);
				buffer->size = static_cast<std::uint32_t>(size);
			}
			return buffer;
		}

		void Release(VertexBuffer* buffer)
		{
			// Null is ignored. A buffer must not be released twice: two entries would let two
			// Acquire calls share it and make Shutdown delete it twice.
			if (buffer)
				ReceivingList().push_back(buffer);
		}

		void FrameFlip()
		{
			// Reported before the buffers go back, so that Waiting shows what was released since
			// the last flip; with one list it would read 0 afterwards.
			if (StatisticsSwitch && debugTextSink)
			{
				for (const std::string& line : GetStatisticLines())
					debugTextSink(line, Color32::White());
			}
			if (inFlight.empty())
				return;
			BufferList& returned = inFlight.front();
			// The class is worked out from the size at this moment, not from the original request,
			// because the storage may have been respecified since Acquire.
			for (VertexBuffer* buffer : returned)
				freeLists[static_cast<std::size_t>(GetSizeClass(buffer->size))].push_back(buffer);
			returned.clear();
			// Each list moves one place towards the front; the emptied one
			// becomes the last.
			for (std::size_t i = 1; i < inFlight.size(); ++i)
				std::swap(inFlight[i - 1], inFlight[i]);
		}

		void Shutdown()
		{
			for (BufferList& list : inFlight)
				DeleteAll(list);
			for (BufferList& list : freeLists)
				DeleteAll(list);
		}

		Statistics GetStatistics()
		{
			Statistics statistics;
			for (const BufferList& list : inFlight)
			{
				statistics.waiting += list.size();
				for (const VertexBuffer* buffer : list)
					statistics.memory += buffer->size;
			}
			statistics.total = statistics.waiting;
			for (const BufferList& list : freeLists)
			{
				statistics.total += list.size();
				for (const VertexBuffer* buffer : list)
					statistics.memory += buffer->size;
			}
			return statistics;
		}

		std::vector<std::string> GetStatisticLines()
		{
			const Statistics statistics = GetStatistics();
			return {"Total: " + std::to_string(statistics.total), "Waiting: " + std::to_string(statistics.waiting),
				"Memory: " + std::to_string(statistics.memory)};
		}

		std::size_t GetFreeCount(std::int32_t sizeClass)
		{
			if (sizeClass < 0 || sizeClass >= SizeClassCount)
				return 0;
			return freeLists[static_cast<std::size_t>(sizeClass)].size();
		}

		void SetDebugTextSink(DebugTextSink sink)
		{
			debugTextSink = std::move(sink);
		}

		bool CheckConsistency()
		{
			// Each buffer is compared with those already seen, so the cost grows with the square
			// of the pool's size.
			std::vector<const VertexBuffer*> seen;
			auto once = [&seen](const VertexBuffer* buffer) {
				if (!buffer)
					return false;
				for (const VertexBuffer* other : seen)
					if (other == buffer)
						return false;
				seen.push_back(buffer);
				return true;
			};
			for (const BufferList& list : inFlight)
				for (const VertexBuffer* buffer : list)
					if (!once(buffer))
						return false;
			for (std::size_t sizeClass = 0; sizeClass < freeLists.size(); ++sizeClass)
			{
				for (const VertexBuffer* buffer : freeLists[sizeClass])
				{
					if (!once(buffer))
						return false;
					if (static_cast<std::size_t>(GetSizeClass(buffer->size)) != sizeClass)
						return false;
				}
			}
			return true;
		}
	}
}
