/*
 * Draws screen fades into recording batches and checks the colour, area and view they come out
 * with. The context built by the fixture points at both recorders: the fade's colour goes through
 * the primitive batch as two triangles, and its optional picture through the quad batch on top.
 * Tests set the elapsed time by hand, since Draw works out the opacity from it without advancing
 * it. An opacity of zero, or a view that is not the fade's, must leave the recorders without a
 * pass.
 */
#include "Common/Graphics/ScreenFade.h"

#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Viewport.h"

#include "Support/RecordingPrimitiveBatch.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace vek
{
	namespace
	{
		using test::MakeTestPhysicalTexture;
		using test::RecordingPrimitiveBatch;
		using test::RecordingTextureBatch;

		class ScreenFadeTest : public ::testing::Test
		{
		protected:
			ScreenFadeTest()
			{
				// The context holds plain pointers to the fixture's own recorders, so what Draw
				// sends can be read back from them afterwards.
				context.quadBatch = &quads;
				context.primitiveBatch = &primitives;
				context.viewport.emplace();
				// Its left edge is below zero and its top above, so a fade laid out from the
				// origin would miss it. It spans x -40 to 160 and y 10 to 110.
				context.viewport->marginRect = {-40.0f, 10.0f, 200.0f, 100.0f};
			}

			// The alpha byte the fade drew its colour with, or -1 when it drew
			// nothing.
			int DrawnAlpha(const ScreenFade& fade)
			{
				// Emptied on each call, so that the counts below belong to this fade alone and one
				// test can call this for many fades.
				primitives.Reset();
				ScreenFade::Draw(fade, context);
				if (primitives.EndCount() == 0)
				{
					EXPECT_TRUE(primitives.GetVertices().empty());
					return -1;
				}
				EXPECT_EQ(primitives.EndCount(), 1u);
				EXPECT_FALSE(primitives.IsOpen());
				// Two triangles of three vertices cover the rectangle.
				EXPECT_EQ(primitives.GetVertices().size(), 6u);
				// -2 is no alpha a test expects, so a batch that ended without vertices fails the
				// comparison instead of being indexed while empty.
				return primitives.GetVertices().empty() ? -2 : primitives.GetVertices()[0].colour.a;
			}

			RecordingTextureBatch quads;
			RecordingPrimitiveBatch primitives;
			DrawContext context;
		};

		// The cast cuts the fraction off: 0.25 gives 63.75 and so 63, 0.5 gives 127. Rounding here
		// would put the expected bytes one off.
		std::uint8_t AlphaByte(float alpha) { return static_cast<std::uint8_t>(alpha * 255.0f); }
	}

	TEST_F(ScreenFadeTest, OpacityFollowsTheModeAndTheEasing)
	{
		const float nan = std::numeric_limits<float>::quiet_NaN();
		struct Case
		{
			const char* what;
			std::int32_t mode;
			float duration;
			float elapsed;
			std::int32_t easing;
			int alpha;  // -1: nothing drawn
		};
		// Mode 2 doubles the progress up to the middle and falls after it, so 0.25 and 0.75 both
		// give 0.5. Mode 0 runs backwards: 0.5 of 2 seconds is 0.25, leaving 0.75. Mode 1 takes
		// the eased progress as it is, and the quadratic curve makes 0.5 into 0.25.
		const Case cases[] = {
			{"rise and fall, rising", 2, 1.0f, 0.25f, 0, AlphaByte(0.5f)},
			{"rise and fall, falling", 2, 1.0f, 0.75f, 0, AlphaByte(0.5f)},
			{"rise and fall, peak", 2, 1.0f, 0.5f, 0, 255},
			{"rise and fall, done", 2, 1.0f, 1.0f, 0, -1},
			{"from the colour", 0, 2.0f, 0.5f, 0, AlphaByte(0.75f)},
			{"from the colour, done", 0, 2.0f, 2.0f, 0, -1},
			{"to the colour", 1, 2.0f, 0.5f, 0, AlphaByte(0.25f)},
			{"to the colour, not started", 1, 2.0f, 0.0f, 0, -1},
			{"to the colour, before the start", 1, 2.0f, -1.0f, 0, -1},
			{"to the colour, past the end", 1, 2.0f, 5.0f, 0, 255},
			{"unknown mode as to the colour", 9, 2.0f, 0.5f, 0, AlphaByte(0.25f)},
			{"quadratic", 1, 1.0f, 0.5f, MathTools::Quadratic, AlphaByte(0.25f)},
			{"one", 1, 1.0f, 0.5f, MathTools::One, 255},
			{"zero", 1, 1.0f, 0.5f, MathTools::Zero, -1},
			{"easing past the curves", 1, 1.0f, 0.5f, 12, -1},
			{"negative easing", 1, 1.0f, 0.5f, -1, -1},
			// elapsed / 0 is infinite, or no number at elapsed 0: counted as done.
			{"no duration, to the colour", 1, 0.0f, 0.3f, 0, 255},
			{"no duration at the start, to the colour", 1, 0.0f, 0.0f, 0, 255},
			{"no duration, from the colour", 0, 0.0f, 0.3f, 0, -1},
			{"no duration at the start, from the colour", 0, 0.0f, 0.0f, 0, -1},
			{"elapsed no number", 1, 1.0f, nan, 0, 255},
		};
		for (const Case& c : cases)
		{
			// The easing passes through a cast, which lets the table hold numbers such as 12 and
			// -1 that name no curve.
			ScreenFade fade({0.2f, 0.4f, 0.6f, 1.0f}, c.duration,  c.mode,
				static_cast<MathTools::InterpolationMethodEnum>(c.easing));
			fade.elapsed = c.elapsed;
			EXPECT_EQ(DrawnAlpha(fade), c.alpha) << c.what;
		}
	}

	TEST_F(ScreenFadeTest, ColourCoversTheMarginRectangleWithItsAlphaScaled)
	{
		ScreenFade fade({1.0f, 0.5f, 0.25f, 0.5f}, 1.0f, ScreenFade::RiseAndFall, MathTools::Linear);
		fade.elapsed = 0.25f;
		// Kept to show at the end that drawing leaves the fade's time and colour as they were.
		const ScreenFade before = fade;
		// A quarter of the way is halfway up the rise, so the opacity is 0.5; times the colour's
		// own alpha of 0.5 that is 0.25.
		ASSERT_EQ(DrawnAlpha(fade), AlphaByte(0.25f));

		EXPECT_EQ(primitives.GetBlendMode(), 5);
		EXPECT_EQ(primitives.GetTransform(), fpMatrix4::Identity());
		ASSERT_EQ(primitives.GetCommands().size(), 1u);
		EXPECT_EQ(primitives.GetCommands()[0].kind, PrimitiveTriangles);
		// Starting values far outside the rectangle, so the first vertex replaces all four.
		float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
		for (const PrimitiveVertex& vertex : primitives.GetVertices())
		{
			left = std::min(left, vertex.x);
			top = std::min(top, vertex.y);
			right = std::max(right, vertex.x);
			bottom = std::max(bottom, vertex.y);
			// Straight colour: not premultiplied.
			EXPECT_EQ(vertex.colour.r, 255);
			// 0.5 and 0.25 of 255, cut to whole bytes. Multiplied by the alpha of 0.25 as well,
			// green would be 31.
			EXPECT_EQ(vertex.colour.g, 127);
			EXPECT_EQ(vertex.colour.b, 63);
		}
		EXPECT_EQ(left, -40.0f);
		EXPECT_EQ(top, 10.0f);
		EXPECT_EQ(right, 160.0f);
		EXPECT_EQ(bottom, 110.0f);
		// Without a picture the quad batch is left alone.
		EXPECT_TRUE(quads.Passes().empty());

		EXPECT_EQ(fade.elapsed, before.elapsed);
		EXPECT_EQ(fade.color, before.color);
	}

	TEST_F(ScreenFadeTest, PictureIsCentredOnTheViewInWhiteWithTheFadesAlpha)
	{
		ScreenFade fade({0.0f, 0.0f, 0.0f, 0.5f}, 1.0f, ScreenFade::FadeToColor, MathTools::Linear);
		// Half of the linear fade times the colour's alpha of 0.5 gives the 0.25 expected below.
		fade.elapsed = 0.5f;
		fade.texture = Texture(MakeTestPhysicalTexture(7, {64.0f, 32.0f}));
		// The picture takes its depth from the batch: this value comes back as the vertices' z.
		quads.SetDepth(0.25f);
		ScreenFade::Draw(fade, context);

		ASSERT_EQ(quads.Passes().size(), 1u);
		const RecordingTextureBatch::Pass& pass = quads.Passes()[0];
		EXPECT_EQ(pass.transform, fpMatrix4::Identity());
		EXPECT_EQ(pass.blendMode, 5);
		EXPECT_EQ(pass.effect, nullptr);
		EXPECT_TRUE(pass.ended);
		EXPECT_EQ(pass.draws, 1u);

		ASSERT_EQ(quads.DrawCount(), 1u);
		const RecordingTextureBatch::Draw& draw = quads.GetDraw(0);
		EXPECT_EQ(draw.texture.physical, fade.texture.physical);
		// The fade's colour is black, but the picture must not be tinted with it; it takes over
		// the alpha alone.
		EXPECT_EQ(draw.record.colour.ToUInt32(), (Color32{255, 255, 255, AlphaByte(0.25f)}.ToUInt32()));
		EXPECT_EQ(draw.record.flags, 0u);
		// The centre of the margin rectangle is (60, 60).
		const CommonBatchQuad& quad = draw.quad;
		// Half the picture's 64 by 32 to each side of the centre: 60 - 32 = 28 and 60 - 16 = 44,
		// up to 92 and 76. Vertex 0 is the top left corner and vertex 3 the bottom right.
		EXPECT_FLOAT_EQ(quad.vertices[0].x, 28.0f);
		EXPECT_FLOAT_EQ(quad.vertices[0].y, 44.0f);
		EXPECT_FLOAT_EQ(quad.vertices[3].x, 92.0f);
		EXPECT_FLOAT_EQ(quad.vertices[3].y, 76.0f);
		EXPECT_FLOAT_EQ(quad.vertices[0].z, 0.25f);
		EXPECT_FLOAT_EQ(quad.vertices[3].u, 1.0f);
		EXPECT_FLOAT_EQ(quad.vertices[3].v, 1.0f);
		// The colour is drawn first, under the picture.
		EXPECT_EQ(primitives.EndCount(), 1u);
	}

	TEST_F(ScreenFadeTest, FadeDrawsOnlyInItsView)
	{
		struct Case
		{
			std::int32_t fadeView;
			std::int32_t contextView;
			bool drawn;
		};
		// A view index of -1 draws in whichever view the context has; another index must equal the
		// context's.
		const Case cases[] = {
			{1, 0, false},
			{1, 1, true},
			{0, 1, false},
			{-1, 0, true},
			{-1, 3, true},
		};
		for (const Case& c : cases)
		{
			ScreenFade fade({1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, ScreenFade::FadeToColor, MathTools::Linear);
			// The fade is at its end and so fully opaque, which leaves the view as the one reason
			// for not drawing.
			fade.elapsed = 1.0f;
			fade.viewIndex = c.fadeView;
			fade.texture = Texture(MakeTestPhysicalTexture(7, {8.0f, 8.0f}));
			context.viewIndex = c.contextView;
			// DrawnAlpha empties just the primitive recorder, so without this the picture passes
			// of earlier cases would be counted again.
			quads.Reset();
			const std::string what = std::to_string(c.fadeView) + " in " + std::to_string(c.contextView);
			EXPECT_EQ(DrawnAlpha(fade), c.drawn ? 255 : -1) << what;
			EXPECT_EQ(quads.Passes().size(), c.drawn ? 1u : 0u) << what;
		}
	}

	TEST_F(ScreenFadeTest, ConstructorStartsAtTheBeginningForEveryView)
	{
		const ScreenFade fade({0.1f, 0.2f, 0.3f, 0.4f}, 2.5f, ScreenFade::RiseAndFall, MathTools::Cubic);
		EXPECT_EQ(fade.color, (Color4{0.1f, 0.2f, 0.3f, 0.4f}));
		EXPECT_EQ(fade.duration, 2.5f);
		EXPECT_EQ(fade.elapsed, 0.0f);
		EXPECT_EQ(fade.mode, 2);
		// The value that draws in every view, as the table of the test before shows.
		EXPECT_EQ(fade.viewIndex, -1);
		EXPECT_EQ(fade.easing, MathTools::Cubic);
		EXPECT_TRUE(fade.texture.IsEmpty());
	}
}
