#pragma once

#include "Desktop/Graphics/PhysicalTexture.h"
#include "Desktop/Graphics/Texture.h"
#include "OpenGL/Graphics/VertexBufferPool.h"

#include "GraphicsTestSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek::test
{
	// The drawing tests of the batches: the GL test set-up with an empty
	// vertex-buffer pool and zeroed buffer call counts, and the pool emptied
	// again afterwards, so no test sees another's buffers.
	class BatchTest : public GraphicsTest
	{
	protected:
		void SetUp() override
		{
			GraphicsTest::SetUp();
			VertexBufferPool::Shutdown();
			VertexBufferPool::Init();
			GLBufferCalls::ResetCounts();
		}

		void TearDown() override
		{
			EXPECT_TRUE(VertexBufferPool::CheckConsistency());
			VertexBufferPool::Shutdown();
			glBindTexture(GL_TEXTURE_2D, 0);
			GraphicsTest::TearDown();
		}

		// An uploaded RGBA texture of the pixels (first row at the top),
		// sampled nearest.
		static Texture MakeTexture(int width, int height, const std::vector<Rgba>& pixels)
		{
			TextureSampling sampling;
			sampling.filter = 0;
			return Texture(PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {width, height}, sampling, 0,
				pixels.data()));
		}

		static Texture MakeWhiteTexture() { return MakeTexture(1, 1, {{255, 255, 255, 255}}); }
	};
}
