/*
 * Checks how vertex buffers are pooled by power-of-two size class and when a released one may be
 * used again. The pool is a set of static functions over shared state, so the tests compare its
 * answers with the counters of GLBufferCalls and with GL itself. A buffer travels from Acquire
 * through Release and FrameFlip back to Acquire, and a test gives back what it took before it
 * ends.
 */
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/VertexBufferPool.h"

#include "BatchTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::BatchTest;

		GLint StorageOf(const VertexBuffer& buffer)
		{
			GLint size = -1;
			glBindBuffer(GL_ARRAY_BUFFER, buffer.glName);
			glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
			glBindBuffer(GL_ARRAY_BUFFER, 0);
			return size;
		}

		TEST(VertexBufferPoolSizeClassTest, PowersOfTwoFrom128BytesUpTo16MiB)
		{
			struct Case
			{
				std::uint64_t bytes;
				std::int32_t sizeClass;
			};
			// Class n holds up to 128 << n bytes: 129 no longer fits class 0 and moves to class 1,
			// and 96 * 16383 = 1572768 lies between 1 MiB and 2 MiB, hence class 14. Anything
			// above 16 MiB stays in the last class, 17, even the largest 64-bit value.
			const Case cases[] = {{0, 0}, {1, 0}, {100, 0}, {128, 0}, {129, 1}, {200, 1}, {256, 1}, {257, 2},
				{96 * 16383, 14}, {16u << 20, 17}, {(16u << 20) + 1, 17}, {std::uint64_t{1} << 40, 17},
				{~std::uint64_t{0}, 17}};
			for (const Case& c : cases)
				EXPECT_EQ(VertexBufferPool::GetSizeClass(c.bytes), c.sizeClass) << c.bytes;
		}

		class VertexBufferPoolTest : public BatchTest
		{
		};

		TEST_F(VertexBufferPoolTest, NewBufferGetsTheRoundedUpStorage)
		{
			VertexBuffer* buffer = VertexBufferPool::Acquire(100);
			EXPECT_EQ(buffer->size, 128u);
			EXPECT_EQ(StorageOf(*buffer), 128);
			// A request for nothing still yields a usable GL name, but its size stays 0 instead of
			// being rounded up to 128.
			VertexBuffer* empty = VertexBufferPool::Acquire(0);
			EXPECT_EQ(empty->size, 0u);
			EXPECT_NE(empty->glName, 0u);
			VertexBufferPool::Release(buffer);
			VertexBufferPool::Release(empty);
		}

		TEST_F(VertexBufferPoolTest, ReleasedBufferComesBackOnlyAfterTheFlip)
		{
			VertexBuffer* first = VertexBufferPool::Acquire(100);
			VertexBufferPool::Release(first);
			// 1 and 100 bytes share class 0, so the first buffer would be returned here if release
			// alone made it available.
			VertexBuffer* second = VertexBufferPool::Acquire(1);
			EXPECT_NE(second, first) << "still in flight in this frame";
			VertexBufferPool::Release(second);
			EXPECT_TRUE(VertexBufferPool::CheckConsistency());

			VertexBufferPool::FrameFlip();
			EXPECT_EQ(VertexBufferPool::GetFreeCount(0), 2u);
			// 1, 100 and 128 bytes all take from class 0, last in first out.
			EXPECT_EQ(VertexBufferPool::Acquire(128), second);
			EXPECT_EQ(VertexBufferPool::Acquire(1), first);
			// Four calls to Acquire, but only the two before the flip had to create a buffer.
			EXPECT_EQ(GLBufferCalls::GetCounts().genBuffers, 2u);
			VertexBufferPool::Release(first);
			VertexBufferPool::Release(second);
		}

		TEST_F(VertexBufferPoolTest, GrownBufferReturnsToTheClassOfItsNewSize)
		{
			VertexBuffer* buffer = VertexBufferPool::Acquire(100);
			glBindBuffer(GL_ARRAY_BUFFER, buffer->glName);
			GLBufferCalls::BufferData(GL_ARRAY_BUFFER, 200, nullptr, GL_DYNAMIC_DRAW);
			glBindBuffer(GL_ARRAY_BUFFER, 0);
			// Whoever grows the storage records the new size as well. 200 lies between 129 and
			// 256, so the buffer now belongs to class 1, not class 0 where it began.
			buffer->size = 200;
			VertexBufferPool::Release(buffer);
			VertexBufferPool::FrameFlip();
			EXPECT_EQ(VertexBufferPool::GetFreeCount(0), 0u);
			EXPECT_EQ(VertexBufferPool::GetFreeCount(1), 1u);
			EXPECT_EQ(VertexBufferPool::Acquire(256), buffer);
			VertexBufferPool::Release(buffer);
		}

		TEST_F(VertexBufferPoolTest, SteadyStateCreatesAndDeletesNoBuffers)
		{
			const Texture texture = MakeWhiteTexture();
			QuadBatch batch(64);
			batch.view = test::PixelProjection();
			auto frame = [&](std::uint32_t quads) {
				// The flip comes first, so the buffers released by the previous frame are free for
				// this one.
				VertexBufferPool::FrameFlip();
				// Two batches a frame, as the views and the window pass do.
				for (const std::uint32_t count : {quads, 2u})
				{
					batch.Begin();
					for (std::uint32_t i = 0; i < count; ++i)
						batch.AddQuad({0, 0, 4, 4}, texture, {0, 0, 1, 1}, Color32::White(), 0.0f);
					batch.End();
				}
			};
			frame(30);
			// The warm-up frame may create buffers; this copy is the baseline for the five frames
			// that follow.
			const GLBufferCalls::Counts warm = GLBufferCalls::GetCounts();
			for (const std::uint32_t quads : {30u, 25u, 40u, 22u, 30u})
				frame(quads);
			const GLBufferCalls::Counts& now = GLBufferCalls::GetCounts();
			EXPECT_EQ(now.genBuffers, warm.genBuffers);
			EXPECT_EQ(now.deleteBuffers, 0u);
			EXPECT_EQ(now.bufferData, warm.bufferData) << "data is replaced in place";
			// Five frames of two batches make ten uploads. The frame of 40 quads is larger than
			// the warm-up's 30 and still must not reallocate.
			EXPECT_EQ(now.bufferSubData, warm.bufferSubData + 10);
			EXPECT_EQ(VertexBufferPool::GetStatistics().total, 2u);
		}

		TEST_F(VertexBufferPoolTest, ShutdownDeletesFreeAndInFlightBuffers)
		{
			std::vector<std::uint32_t> names;
			VertexBuffer* a = VertexBufferPool::Acquire(100);
			VertexBuffer* b = VertexBufferPool::Acquire(1000);
			VertexBuffer* c = VertexBufferPool::Acquire(5000);
			// The names are copied out so that nothing is read through the pointers after
			// Shutdown.
			for (const VertexBuffer* buffer : {a, b, c})
				names.push_back(buffer->glName);
			VertexBufferPool::Release(a);
			VertexBufferPool::FrameFlip();
			VertexBufferPool::Release(b);
			// No flip follows, so b and c are still in flight at Shutdown while a is already free.
			VertexBufferPool::Release(c);
			VertexBufferPool::Shutdown();
			EXPECT_EQ(GLBufferCalls::GetCounts().deleteBuffers, 3u);
			for (const std::uint32_t name : names)
				EXPECT_FALSE(glIsBuffer(name)) << name;
			EXPECT_EQ(VertexBufferPool::GetStatistics().total, 0u);
			VertexBufferPool::Init();
		}

		TEST_F(VertexBufferPoolTest, SwitchReportsTotalWaitingAndMemoryInWhite)
		{
			std::vector<std::string> lines;
			std::vector<Color32> colours;
			VertexBufferPool::SetDebugTextSink([&](const std::string& line, Color32 colour) {
				lines.push_back(line);
				colours.push_back(colour);
			});
			VertexBuffer* small = VertexBufferPool::Acquire(100);
			VertexBuffer* large = VertexBufferPool::Acquire(300);
			VertexBufferPool::Release(small);
			VertexBufferPool::Release(large);
			VertexBufferPool::FrameFlip();
			EXPECT_TRUE(lines.empty()) << "off until switched on";

			// Puts one buffer back in flight. The report then says one is waiting, so it is taken
			// before the flip frees that buffer; the memory is 128 + 512 = 640 bytes.
			VertexBufferPool::Release(VertexBufferPool::Acquire(100));
			VertexBufferPool::StatisticsSwitch = true;
			VertexBufferPool::FrameFlip();
			VertexBufferPool::StatisticsSwitch = false;
			// The sink captures local vectors by reference, so it must be removed before they go
			// out of scope.
			VertexBufferPool::SetDebugTextSink({});
			EXPECT_EQ(lines, (std::vector<std::string>{"Total: 2", "Waiting: 1", "Memory: 640"}));
			for (const Color32& colour : colours)
				EXPECT_EQ(colour, Color32::White());
		}
	}
}
