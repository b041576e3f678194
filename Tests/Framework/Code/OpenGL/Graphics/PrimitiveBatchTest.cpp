#include "OpenGL/Graphics/PrimitiveBatch.h"

#include "Common/Graphics/GenericBatch.h"

#include "BatchTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek
{
	namespace
	{
		using test::Rgba;
		using test::ToRgba;

		class PrimitiveBatchTest : public test::BatchTest
		{
		protected:
			void SetUp() override
			{
				BatchTest::SetUp();
				batch_ = std::make_unique<PrimitiveBatch>();
				batch_->view = test::PixelProjection();
			}

			void TearDown() override
			{
				glDepthMask(GL_TRUE);
				glDisable(GL_BLEND);
				glUseProgram(0);
				batch_.reset();  // its effect holds a program
				BatchTest::TearDown();
			}

			std::unique_ptr<PrimitiveBatch> batch_;
		};

		TEST_F(PrimitiveBatchTest, EndWithoutVerticesTouchesNoGlState)
		{
			glUseProgram(0);
			glDisable(GL_BLEND);
			glEnable(GL_DEPTH_TEST);
			glDepthMask(GL_TRUE);
			glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
			batch_->Begin(10, fpMatrix4::Identity());
			batch_->End();
			EXPECT_FALSE(batch_->IsOpen());
			GLint program = -1;
			glGetIntegerv(GL_CURRENT_PROGRAM, &program);
			EXPECT_EQ(program, 0);
			EXPECT_FALSE(glIsEnabled(GL_BLEND));
			EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
			GLboolean depthMask = GL_FALSE;
			glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
			EXPECT_TRUE(depthMask);
			GLboolean colourMask[4] = {};
			glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
			EXPECT_FALSE(colourMask[1]);
			glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
			glDisable(GL_DEPTH_TEST);
		}

		TEST_F(PrimitiveBatchTest, TransformMovesTheDrawingButNotTheStoredVertices)
		{
			const Rgba clear{0, 0, 0, 0};
			context_.Clear(clear);
			glEnable(GL_DEPTH_TEST);
			batch_->Begin(0, GenericBatch::RotationScaleTranslation(0.0f, {1, 1}, {16, 16}, 0.0f));
			batch_->AddRect({0, 0, 8, 8}, Color32::Red());
			batch_->End();
			EXPECT_EQ(context_.ReadPixel(20, 20), ToRgba(Color32::Red()));
			EXPECT_EQ(context_.ReadPixel(4, 4), clear);
			EXPECT_EQ(batch_->GetVertices()[0].x, 0.0f);
			EXPECT_EQ(batch_->GetVertices()[0].y, 0.0f);
			EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
			GLboolean depthMask = GL_TRUE;
			glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
			EXPECT_FALSE(depthMask);
		}

		TEST_F(PrimitiveBatchTest, LinesTrianglesAndCirclesDrawInOneEnd)
		{
			const Rgba clear{0, 0, 0, 0};
			context_.Clear(clear);
			batch_->Begin(0, fpMatrix4::Identity());
			batch_->AddRect({0, 0, 16, 16}, Color32::Green());
			batch_->AddSegment(0.0f, 40.5f, 64.0f, 40.5f, Color32::Blue());
			batch_->AddCircle(48.0f, 16.0f, 10.0f);
			EXPECT_EQ(batch_->GetCommands().size(), 3u);
			batch_->End();
			EXPECT_EQ(context_.ReadPixel(8, 8), ToRgba(Color32::Green()));
			EXPECT_EQ(context_.ReadPixel(10, 40), ToRgba(Color32::Blue()));
			EXPECT_EQ(context_.ReadPixel(10, 38), clear);
			EXPECT_EQ(context_.ReadPixel(48, 16), (Rgba{99, 217, 195, 255}));
			EXPECT_EQ(context_.ReadPixel(48, 4), clear) << "outside the twelve-sided disc";
			EXPECT_FALSE(batch_->IsOpen());
		}

		TEST_F(PrimitiveBatchTest, BlendModeAppliesToPrimitives)
		{
			context_.Clear({0, 0, 200, 255});
			batch_->Begin(2, fpMatrix4::Identity());
			batch_->AddRect({0, 0, 64, 64}, {100, 0, 0, 255});
			batch_->End();
			EXPECT_EQ(context_.ReadPixel(32, 32), (Rgba{100, 0, 200, 255}));
		}
	}
}
