#include "OpenGL/Graphics/OGLTextureEffect.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/VertexBufferPool.h"

#include "Support/RecordingTextureBatch.h"

#include "BatchTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	namespace
	{
		using test::BatchTest;
		using test::Rgba;
		using test::PixelNear;
		using test::ToRgba;

		constexpr Rgba Background{100, 50, 200, 128};
		constexpr Color32 Source{60, 120, 30, 200};

		class QuadBatchTest : public BatchTest
		{
		protected:
			void SetUp() override
			{
				BatchTest::SetUp();
				batch_ = std::make_unique<QuadBatch>(64);
				batch_->view = test::PixelProjection();
			}

			void TearDown() override
			{
				// What the batches leave on is for the next test to set itself.
				glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
				glDepthMask(GL_TRUE);
				glDisable(GL_DEPTH_TEST);
				glDisable(GL_ALPHA_TEST);
				glDisable(GL_BLEND);
				glUseProgram(0);
				// Its default effect holds a program, which must go before the
				// cache is checked.
				batch_.reset();
				BatchTest::TearDown();
			}

			// The colour over the whole target through a white texture.
			void Fill(Color32 colour)
			{
				batch_->AddQuad({0, 0, test::TargetSize, test::TargetSize}, white_, {0, 0, 1, 1}, colour, 0.0f);
			}

			Texture white_ = MakeWhiteTexture();
			std::unique_ptr<QuadBatch> batch_;
		};

		TEST_F(QuadBatchTest, CapacityIsCutToWhatSixteenBitIndicesReach)
		{
			QuadBatch large(20000);
			EXPECT_EQ(large.GetCapacity(), MaxQuadBatchCapacity);
			EXPECT_EQ(large.GetIndexBufferSize(), 12u * (MaxQuadBatchCapacity + 1));
		}

		TEST_F(QuadBatchTest, QuadsBeyondTheCapacityAreNotDrawn)
		{
			QuadBatch batch(8192);
			batch.view = test::PixelProjection();
			context_.Clear({0, 0, 0, 0});
			batch.Begin(fpMatrix4::Identity(), 0);
			for (int i = 0; i < 8192; ++i)
				batch.AddQuad({0, 0, 32, 64}, white_, {0, 0, 1, 1}, Color32::Red(), 0.0f);
			batch.AddQuad({32, 0, 32, 64}, white_, {0, 0, 1, 1}, Color32::Green(), 0.0f);
			EXPECT_EQ(batch.GetCount(), 8192u);
			batch.End();
			EXPECT_EQ(context_.ReadPixel(16, 32), ToRgba(Color32::Red()));
			EXPECT_EQ(context_.ReadPixel(48, 32), (Rgba{0, 0, 0, 0})) << "the 8193rd quad was drawn";
		}

		TEST_F(QuadBatchTest, MirrorFlagsFlipThePictureInPlace)
		{
			// Red green over blue white.
			const Texture texture = MakeTexture(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
				{255, 255, 255, 255}});
			const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
			struct Case
			{
				std::uint32_t flags;
				Rgba topLeft, bottomRight;
			};
			const Case cases[] = {{0, red, white}, {1, green, blue}, {2, blue, green}, {3, white, red}};
			const Rgba clear{0, 0, 0, 0};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.flags);
				context_.Clear(clear);
				batch_->Begin(fpMatrix4::Identity(), 0);
				batch_->DrawRegion(texture, {16, 16}, texture.region, Color32::White(), {}, 0.0f, {}, {8, 8}, c.flags,
					0.0f);
				batch_->End();
				EXPECT_EQ(context_.ReadPixel(20, 20), c.topLeft);
				EXPECT_EQ(context_.ReadPixel(28, 28), c.bottomRight);
				// Still exactly over (16, 16) to (32, 32).
				EXPECT_EQ(context_.ReadPixel(15, 20), clear);
				EXPECT_EQ(context_.ReadPixel(32, 20), clear);
				EXPECT_EQ(context_.ReadPixel(20, 32), clear);
				EXPECT_NE(context_.ReadPixel(31, 31), clear);
			}
		}

		TEST_F(QuadBatchTest, BlendModesCombineSourceAndDestination)
		{
			struct Case
			{
				std::int32_t mode;
				Rgba expected;
			};
			const Case cases[] = {
				{0, {60, 120, 30, 200}},
				{1, {82, 131, 73, 228}},
				{6, {82, 131, 73, 228}},
				{2, {160, 170, 230, 255}},
				{3, {160, 170, 230, 255}},
				{4, {40, 0, 170, 0}},
				{5, {69, 105, 67, 184}},
				{7, {24, 24, 24, 100}},
				{8, {47, 47, 47, 201}},
				{9, {100, 120, 200, 200}},
				{10, {100, 50, 200, 200}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.mode);
				context_.Clear(Background);
				batch_->Begin(fpMatrix4::Identity(), c.mode);
				Fill(Source);
				batch_->End();
				EXPECT_TRUE(PixelNear(context_.ReadPixel(32, 32), c.expected, 2));
			}
		}

		TEST_F(QuadBatchTest, WriteMaskLimitsChannelsExceptInAlphaOnlyMode)
		{
			struct Case
			{
				std::int32_t mode;
				std::uint32_t writeMask;
				Rgba expected;
				GLboolean colourMask[4];
				GLboolean depthMask;
			};
			const Case cases[] = {
				{0, 1, {60, 50, 200, 128}, {1, 0, 0, 0}, 0},
				{0, 15 | 16, {60, 120, 30, 200}, {1, 1, 1, 1}, 1},
				// Maximum into alpha whatever bits 0 to 3 say; depth writes follow bit 4.
				{10, 0, {100, 50, 200, 200}, {0, 0, 0, 1}, 0},
				{10, 15, {100, 50, 200, 200}, {0, 0, 0, 1}, 0},
				{10, 16, {100, 50, 200, 200}, {0, 0, 0, 1}, 1},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(testing::Message() << "mode " << c.mode << " mask " << c.writeMask);
				context_.Clear(Background);
				batch_->writeMask = c.writeMask;
				batch_->Begin(fpMatrix4::Identity(), c.mode);
				Fill(Source);
				batch_->End();
				EXPECT_TRUE(PixelNear(context_.ReadPixel(32, 32), c.expected, 2));
				GLboolean colourMask[4] = {};
				glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
				for (int i = 0; i < 4; ++i)
					EXPECT_EQ(colourMask[i], c.colourMask[i]) << "channel " << i;
				GLboolean depthMask = 2;
				glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
				EXPECT_EQ(depthMask, c.depthMask);
				glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
			}
		}

		TEST_F(QuadBatchTest, DepthAndAlphaFunctionsSetTheirTests)
		{
			struct Case
			{
				std::int32_t function;
				GLenum expected;  // 0: the test is off
			};
			const Case cases[] = {{0, GL_NEVER}, {1, GL_LESS}, {2, GL_EQUAL}, {3, GL_LEQUAL}, {4, GL_GREATER},
				{5, GL_NOTEQUAL}, {6, GL_GEQUAL}, {7, 0}, {8, GL_ALWAYS}, {42, GL_ALWAYS}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.function);
				batch_->depthFunc = c.function;
				batch_->alphaFunc = c.function;
				batch_->alphaRef = 0.25f;
				batch_->Begin();
				Fill(Color32::White());
				batch_->End();
				EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.expected != 0);
				EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.expected != 0);
				if (c.expected == 0)
					continue;
				GLint depthFunc = 0, alphaFunc = 0;
				GLfloat alphaRef = 0;
				glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
				glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
				glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
				EXPECT_EQ(static_cast<GLenum>(depthFunc), c.expected);
				EXPECT_EQ(static_cast<GLenum>(alphaFunc), c.expected);
				EXPECT_FLOAT_EQ(alphaRef, 0.25f);
			}
		}

		TEST_F(QuadBatchTest, AlphaTestDiscardsFragments)
		{
			context_.Clear(Background);
			batch_->alphaFunc = 1;  // less than
			batch_->alphaRef = 0.5f;
			batch_->Begin(fpMatrix4::Identity(), 0);
			Fill(Source);  // alpha 200 / 255
			batch_->End();
			EXPECT_EQ(context_.ReadPixel(32, 32), Background);
		}

		TEST_F(QuadBatchTest, EndWithoutQuadsOnlyResetsTheBatch)
		{
			glDisable(GL_BLEND);
			glEnable(GL_DEPTH_TEST);
			GLBufferCalls::ResetCounts();
			ColorTextureEffect effect;
			batch_->Begin(fpMatrix4::Identity(), 2, &effect);
			EXPECT_EQ(batch_->GetEffect(), &effect);
			EXPECT_TRUE(batch_->IsOpen());
			batch_->SetTexture(white_);  // a run without quads
			batch_->End();
			EXPECT_FALSE(batch_->IsOpen());
			EXPECT_EQ(batch_->GetEffect(), nullptr);
			EXPECT_TRUE(batch_->GetRuns().empty());
			EXPECT_EQ(batch_->GetCount(), 0u);
			EXPECT_FALSE(glIsEnabled(GL_BLEND));
			EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
			const GLBufferCalls::Counts& counts = GLBufferCalls::GetCounts();
			EXPECT_EQ(counts.genBuffers + counts.bufferData + counts.bufferSubData, 0u);
			EXPECT_EQ(VertexBufferPool::GetStatistics().total, 0u);
		}

		TEST_F(QuadBatchTest, PremultipliedTextureBlendsOverTheBackground)
		{
			std::vector<Rgba> pixels(4, Rgba{255, 0, 0, 128});
			PremultiplyAlpha(&pixels[0].r, pixels.size());
			ASSERT_EQ(pixels[0], (Rgba{128, 0, 0, 128}));
			const Texture texture = MakeTexture(2, 2, pixels);
			context_.Clear({0, 0, 255, 255});
			batch_->Begin();
			batch_->DrawRegion(texture, {0, 0}, texture.region, Color32::White(), {}, 0.0f, {}, {32, 32}, 0, 0.0f);
			batch_->End();
			EXPECT_TRUE(PixelNear(context_.ReadPixel(32, 32), {128, 0, 127, 255}, 1));
		}

		TEST_F(QuadBatchTest, TexturesOfOneRunDrawInOneCallAndTheBatchTransformMovesThem)
		{
			const Texture texture = MakeTexture(2, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}});
			const Texture left(texture.physical, {0, 0, 1, 1}, {});
			const Texture right(texture.physical, {1, 0, 1, 1}, {});
			context_.Clear({0, 0, 0, 0});
			batch_->Begin(GenericBatch::RotationScaleTranslation(0.0f, {1, 1}, {32, 0}, 0.0f), 0);
			batch_->DrawRegion(left, {0, 0}, left.region, Color32::White(), {}, 0.0f, {}, {16, 16}, 0, 0.0f);
			batch_->DrawRegion(right, {16, 0}, right.region, Color32::White(), {}, 0.0f, {}, {16, 16}, 0, 0.0f);
			EXPECT_EQ(batch_->GetRuns().size(), 1u);
			batch_->End();
			EXPECT_EQ(context_.ReadPixel(8, 8), (Rgba{0, 0, 0, 0}));
			EXPECT_EQ(context_.ReadPixel(40, 8), (Rgba{255, 0, 0, 255}));
			EXPECT_EQ(context_.ReadPixel(56, 8), (Rgba{0, 255, 0, 255}));
		}

		TEST_F(QuadBatchTest, RunOfATextureWaitingForUploadIsSkipped)
		{
			const auto waiting = test::MakeTestPhysicalTexture(0, {4, 4});
			const Texture pending(waiting);
			const Texture red = MakeTexture(1, 1, {{255, 0, 0, 255}});
			const Rgba clear{0, 0, 100, 255};
			context_.Clear(clear);
			batch_->Begin(fpMatrix4::Identity(), 0);
			batch_->AddQuad({0, 0, 16, 16}, pending, {0, 0, 4, 4}, Color32::White(), 0.0f);  // no run yet
			batch_->AddQuad({16, 0, 16, 16}, red, {0, 0, 1, 1}, Color32::White(), 0.0f);
			batch_->AddQuad({32, 0, 16, 16}, pending, {0, 0, 4, 4}, Color32::White(), 0.0f);  // a run of its own
			batch_->AddQuad({48, 0, 16, 16}, red, {0, 0, 1, 1}, Color32::White(), 0.0f);
			EXPECT_EQ(batch_->GetRuns().size(), 3u);
			batch_->End();
			EXPECT_EQ(context_.ReadPixel(8, 8), clear);
			EXPECT_EQ(context_.ReadPixel(24, 8), (Rgba{255, 0, 0, 255}));
			EXPECT_EQ(context_.ReadPixel(40, 8), clear) << "drawn as an untextured quad";
			EXPECT_EQ(context_.ReadPixel(56, 8), (Rgba{255, 0, 0, 255}));
		}

		TEST_F(QuadBatchTest, EndLeavesNoArraysOrBuffersBound)
		{
			batch_->Begin();
			Fill(Color32::White());
			batch_->End();
			GLint arrayBuffer = -1, elementBuffer = -1;
			glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
			glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
			EXPECT_EQ(arrayBuffer, 0);
			EXPECT_EQ(elementBuffer, 0);
			GLint count = 0;
			glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
			for (GLint i = 0; i < count; ++i)
			{
				GLint on = 0;
				glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
				EXPECT_EQ(on, 0) << "array " << i;
			}
			EXPECT_EQ(VertexBufferPool::GetStatistics().waiting, 1u) << "the buffer is in flight";
		}
	}
}
