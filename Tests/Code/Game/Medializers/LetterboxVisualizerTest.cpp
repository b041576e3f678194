/*
 * Tests the bars that cut a view down to a wider picture. The fixture installs its own constants
 * and settings as the process-wide ones and eases the bars fully in. A test then changes the bars'
 * public fields, draws into a 1280 by 720 frame and reads back what the two recording batches
 * received. Textured bars arrive as quads, untextured ones as primitives.
 */
#include "Game/Medializers/LetterboxVisualizer.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Shared/Variant.h"
#include "Game/Definitions/Constants.h"
#include "Support/RecordingPrimitiveBatch.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek
{
	namespace
	{
		class LetterboxVisualizerTest : public testing::Test
		{
		protected:
			// The constants and settings must be in place before the bars are updated. One second
			// is longer than the ease time of 0.5, so time stops at 0.5.
			LetterboxVisualizerTest()
			{
				constants_.letterboxing.aspectRatio = 2.0f;
				constants_.letterboxing.easeTime = 0.5f;
				Constants::Current = &constants_;
				SettingsHandler::SetInstance(&settings_);
				settings_.Register("Screen.SafeAreaScale", "", Variant(0.0f), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				bars_.on = true;
				bars_.Update(1.0f);
			}
			~LetterboxVisualizerTest() override
			{
				// Both globals point at members of this fixture, so they are cleared before those
				// members are destroyed.
				SettingsHandler::SetInstance(nullptr);
				Constants::Current = nullptr;
			}

			DrawContext Frame(int32_t viewIndex = 0)
			{
				Viewport viewport;
				viewport.fillRect = {0.0f, 0.0f, 1280.0f, 720.0f};
				viewport.fillSize = {1280.0f, 720.0f};
				DrawContext frame;
				frame.viewIndex = viewIndex;
				frame.viewport = viewport;
				frame.quadBatch = &quads_;
				frame.primitiveBatch = &primitives_;
				return frame;
			}

			Constants constants_;
			SettingsHandler settings_;
			LetterboxVisualizer bars_;
			test::RecordingTextureBatch quads_{8};
			test::RecordingPrimitiveBatch primitives_;
		};

		TEST_F(LetterboxVisualizerTest, EasedInBarsLeaveThePictureOfTheAspect)
		{
			EXPECT_FLOAT_EQ(bars_.time, 0.5f);
			EXPECT_FLOAT_EQ(bars_.aspect, 2.0f);
			bars_.texture = Texture(test::MakeTestPhysicalTexture(3, {64.0f, 64.0f}));
			DrawContext frame = Frame();
			bars_.Draw(frame);
			const std::vector<CommonBatchQuad> quads = quads_.Quads();
			ASSERT_EQ(quads.size(), 2u);
			// (720 − 1280 / 2) / 2 = 40 each.
			EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 0.0f);
			EXPECT_FLOAT_EQ(quads[0].vertices[3].y, 40.0f);
			EXPECT_FLOAT_EQ(quads[1].vertices[0].y, 680.0f);
			EXPECT_FLOAT_EQ(quads[1].vertices[3].y, 720.0f);
			// One texel a unit across, the top rows above and the bottom rows below.
			EXPECT_FLOAT_EQ(quads[0].vertices[3].u, 1280.0f / 64.0f);
			EXPECT_FLOAT_EQ(quads[0].vertices[3].v, 40.0f / 64.0f);
			// The bottom bar's v is counted back from the texture's lower edge: 1 - 0.625 = 0.375
			// down to 1.
			EXPECT_FLOAT_EQ(quads[1].vertices[0].v, 1.0f - 40.0f / 64.0f);
			EXPECT_FLOAT_EQ(quads[1].vertices[3].v, 1.0f);
		}

		TEST_F(LetterboxVisualizerTest, WithoutATextureTheBarsAreOpaqueBlack)
		{
			DrawContext frame = Frame();
			bars_.Draw(frame);
			ASSERT_EQ(primitives_.Passes().size(), 1u);
			const auto& vertices = primitives_.GetVertices();
			ASSERT_FALSE(vertices.empty());
			for (const auto& v : vertices)
				EXPECT_EQ(v.colour, Color32::Black());
		}

		// With aspect 1.5 the picture would be 1280 / 1.5 = 853 high, more than the view's 720,
		// which leaves a negative bar height. Zero and negative aspects must draw nothing either.
		TEST_F(LetterboxVisualizerTest, NothingOnOtherViewsBeforeEasingOrWithoutHeight)
		{
			struct Case
			{
				const char* name;
				int32_t view;
				float time;
				float aspect;
			};
			const Case cases[] = {
				{"view 1", 1, 0.5f, 2.0f},
				{"not eased in", 0, 0.0f, 2.0f},
				{"view wider than the picture", 0, 0.5f, 1.5f},
				{"aspect 0", 0, 0.5f, 0.0f},
				{"negative aspect", 0, 0.5f, -2.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				bars_.time = c.time;
				bars_.aspect = c.aspect;
				DrawContext frame = Frame(c.view);
				bars_.Draw(frame);
				EXPECT_TRUE(primitives_.Passes().empty());
				EXPECT_TRUE(quads_.Quads().empty());
			}
		}

		TEST_F(LetterboxVisualizerTest, AFullBatchTakesTheBarsIntoItsSpareQuad)
		{
			bars_.texture = Texture(test::MakeTestPhysicalTexture(3, {64.0f, 64.0f}));
			quads_.Begin();
			// Fills the batch to its capacity of 8, so neither bar finds a free slot. Both are
			// written to index 8, the second over the first, and the count stays at 8.
			quads_.AdvanceCount(8);
			DrawContext frame = Frame();
			bars_.Draw(frame);
			EXPECT_EQ(quads_.GetCount(), 8u);
			// The spare slot holds the last bar, never drawn.
			EXPECT_FLOAT_EQ(quads_.GetQuads()[8].vertices[3].y, 720.0f);
			quads_.End();
		}

		TEST_F(LetterboxVisualizerTest, BarsEaseOutWhenSwitchedOff)
		{
			bars_.on = false;
			bars_.Update(0.2f);
			EXPECT_FLOAT_EQ(bars_.time, 0.3f);
			// Only 0.3 is left to ease out, so a full second must stop at 0 and not go negative.
			bars_.Update(1.0f);
			EXPECT_FLOAT_EQ(bars_.time, 0.0f);
		}
	}
}
