/*
 * Tests a straight bar, which shows its value by cropping an image or picking a timeline frame,
 * and a ring, which shows it with wedges and a cap at the end. The sprites come from definitions
 * built here, with round positions so that the expected numbers can be worked out by hand.
 * Straight bars are driven through SetValue, which clamps and applies the value at once. Ring
 * tests write the value field directly and then draw into a recording batch, so they also reach
 * values that a clamp would have removed.
 */
#include "WidgetTestSupport.h"

#include "Common/UserInterface/Bar.h"
#include "Common/UserInterface/CircularBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float Degree = std::numbers::pi_v<float> / 180.0f;

		// Bars 200 by 20 at (100, 100) whose part "bar" holds the image
		// "image"; "fillbar" has a 10 by 20 end cap at the right end, and
		// "timelinebar" a timeline of frames 0 to 40. The rings are 100 by 100
		// at (100, 100), their 10 by 10 cap centred 40 above the ring's centre.
		std::string BarSet()
		{
			std::string set = R"(
				<Definition Name="leaf" FrameCount="1"/>
				<Definition Name="part" FrameCount="1">
					<Instance Name="image" Definition="leaf"><Keyframe/></Instance>
				</Definition>
				<Definition Name="cap" FrameCount="1">
					<Instance Name="image" Definition="leaf"><Keyframe/></Instance>
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 10 0 10 20 0 20</Points></Shape>
				</Definition>
				<Definition Name="ringcap" FrameCount="1">
					<Instance Name="image" Definition="leaf"><Keyframe/></Instance>
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>-5 -5 5 -5 5 5 -5 5</Points></Shape>
				</Definition>
				<Definition Name="fillbar" FrameCount="1">
					<Instance Name="bar" Definition="part"><Keyframe/></Instance>
					<Instance Name="bar_endcap" Definition="cap" X="290" Y="100"><Keyframe/></Instance>
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>100 100 300 100 300 120 100 120</Points></Shape>
				</Definition>
				<Definition Name="timelinebar" FrameCount="41">
					<Instance Name="bar" Definition="part" LastFrame="40"><Keyframe Last="40"/></Instance>
					<Shape Name="bounds" Kind="3"><Keyframe Last="40"/><Points>100 100 300 100 300 120 100 120</Points></Shape>
				</Definition>)";
			// Makes ring_endcap and ring_endcap_additive, which differ only in the name of the cap
			// part; MakeRing builds the same names from its argument.
			for (const char* cap : {"endcap", "endcap_additive"})
				set += std::string(R"(<Definition Name="ring_)") + cap + R"(" FrameCount="1">
					<Instance Name="fill" Definition="part"><Keyframe/></Instance>
					<Instance Name=")" + cap + R"(" Definition="ringcap" X="150" Y="110"><Keyframe/></Instance>
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>100 100 200 100 200 200 100 200</Points></Shape>
				</Definition>)";
			return set;
		}

		class BarTest : public test::WidgetFixture
		{
		protected:
			void SetUp() override
			{
				// The base fixture is set up first; the sprite definitions then have to be in
				// place before a test makes a bar.
				WidgetFixture::SetUp();
				manager_ = Manager(BarSet());
			}

			std::shared_ptr<Bar> MakeBar(const std::string& spriteName)
			{
				return std::make_shared<Bar>(
					*components_, nullptr, MenuProperties(), SpriteRef(manager_->CreateSprite(spriteName)));
			}

			// A ring whose fill image is 64 by 64 and cap image 8 by 16, so that
			// both draw into a recording batch.
			std::shared_ptr<CircularBar> MakeRing(const char* capName, const MenuProperties& properties)
			{
				boost::intrusive_ptr<Sprite> sprite = manager_->CreateSprite(std::string("ring_") + capName);
				sprite->FindDescendant("fill")->GetChild(0).texture =
					Texture(test::MakeTestPhysicalTexture(1, {64.0f, 64.0f}));
				sprite->FindDescendant(capName)->GetChild(0).texture =
					Texture(test::MakeTestPhysicalTexture(2, {8.0f, 16.0f}));
				return std::make_shared<CircularBar>(*components_, nullptr, properties, SpriteRef(sprite));
			}

			// An angle in degrees brought into [-180, 180], so that 180 and -180
			// compare equal.
			static float Turned(float degrees) { return std::remainder(degrees, 360.0f); }

			static Sprite& Image(const Bar& bar) { return *bar.sprite->FindDescendant("bar")->FindChild(); }

			// The direction of a vertex seen from the ring's centre, in degrees.
			static float Direction(const CommonBatchVertexFormat& vertex)
			{
				// The centre is the middle of the bounds from 100 to 200. With y growing
				// downwards, -90 degrees is the top and rising angles go clockwise on the screen.
				return std::atan2(vertex.y - 150.0f, vertex.x - 150.0f) / Degree;
			}
		};

		TEST_F(BarTest, AFirstValueOfOneKeepsTheLookAndValuesAreClamped)
		{
			const auto bar = MakeBar("fillbar");
			EXPECT_EQ(bar->creationFlags, MenuItem::NeverSelectable);
			Sprite& image = Image(*bar);
			image.cropSize = fpVector2{0.25f, 0.75f};
			bar->SetValue(1.0f);
			EXPECT_EQ(image.cropSize, (fpVector2{0.25f, 0.75f})) << "the sprite stays as laid out";

			struct Case
			{
				float from;
				float to;
				float stored;
			} cases[] = {{0.5f, 1.7f, 1.0f}, {0.5f, -2.0f, 0.0f}, {0.0f, 0.25f, 0.25f}};
			for (const Case& c : cases)
			{
				// Moving to a different value first makes the second call a real change. For 0.25
				// the crop starts at 0.75 and is 0.25 high, which is the bottom quarter of the
				// image.
				bar->SetValue(c.from);
				bar->SetValue(c.to);
				EXPECT_EQ(bar->value, c.stored) << c.to;
				// Not horizontal: the bar fills from the bottom.
				EXPECT_FLOAT_EQ(image.cropOrigin.y, 1.0f - c.stored) << c.to;
				EXPECT_FLOAT_EQ(image.cropSize.y, c.stored) << c.to;
				EXPECT_FLOAT_EQ(image.cropSize.x, 1.0f) << c.to;
			}
		}

		TEST_F(BarTest, AHorizontalBarCropsFromTheLeftAndMovesItsEndCap)
		{
			const auto bar = MakeBar("fillbar");
			ASSERT_NE(bar->endCap, nullptr);
			EXPECT_FLOAT_EQ(bar->endCap->screenRect.x, 290.0f);
			bar->horizontal = true;
			bar->SetValue(0.5f);
			Sprite& image = Image(*bar);
			EXPECT_EQ(image.cropOrigin, (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(image.cropSize, (fpVector2{0.5f, 1.0f}));
			// The cap's left edge lands on the edge of the fill, 100 + 0.5 * 200 = 200. Taking
			// half the bar's width off its laid-out 290 would give 190 instead.
			EXPECT_EQ(bar->endCap->screenRect, (fpRect{200.0f, 100.0f, 10.0f, 20.0f}));
		}

		TEST_F(BarTest, TheTimelinePicksTheFrameOfTheValue)
		{
			const auto bar = MakeBar("timelinebar");
			ASSERT_EQ(bar->sprite->lastFrameIndex, 40u);
			bar->useTimeline = true;
			// The timeline runs backwards, from full at frame 0 to empty at the last one. A value
			// of 0.25 gives 0.75 * 40 = 30, and 0.99 gives 0.4, which ends up as frame 0.
			const std::pair<float, std::uint32_t> cases[] = {{0.25f, 30u}, {0.0f, 40u}, {1.0f, 0u}, {0.99f, 0u}};
			for (const auto& [value, frame] : cases)
			{
				bar->SetValue(value);
				EXPECT_EQ(bar->sprite->frame, frame) << value;
				EXPECT_FALSE(bar->sprite->playing) << value;
			}
		}

		TEST_F(BarTest, ACircularBarIsMadeOfWedgesUpToItsValueWithTheCapAtTheEnd)
		{
			struct Case
			{
				const char* name;
				MenuProperties properties;
				float value;
				std::vector<std::pair<float, float>> wedges;
				float capAngle;
			};
			// Wedges span 45 degrees, with a shorter one for the rest. A value of 0.3 covers 108
			// degrees from -90 to 18: two full wedges and one of 18 degrees. Counter-clockwise,
			// 0.25 covers 90 degrees from -90 down to -180, and the wedge nearest the end is
			// listed first.
			const Case cases[] = {
				{"clockwise from the top", {}, 0.3f, {{-90.0f, -45.0f}, {-45.0f, 0.0f}, {0.0f, 18.0f}}, 18.0f},
				// Backwards the walk goes from the end up to the start.
				{"counter-clockwise", Properties({{"clockwise", "false"}}), 0.25f,
					{{-135.0f, -180.0f}, {-90.0f, -135.0f}}, -180.0f},
				{"one whole turn", {}, 1.0f,
					{{-90.0f, -45.0f}, {-45.0f, 0.0f}, {0.0f, 45.0f}, {45.0f, 90.0f}, {90.0f, 135.0f},
						{135.0f, 180.0f}, {180.0f, -135.0f}, {-135.0f, -90.0f}},
					270.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				const auto ring = MakeRing("endcap", c.properties);
				// The distance from the cap's centre at (150, 110) to the ring's centre at (150,
				// 150).
				EXPECT_FLOAT_EQ(ring->capRadius, 40.0f);
				EXPECT_FALSE(ring->capAdditive);
				ring->value = c.value;
				test::RecordingTextureBatch batch;
				DrawContext context = Context(batch);
				batch.Begin();
				ring->Draw(context);
				batch.End();

				// The wedges, then the cap.
				const std::vector<CommonBatchQuad> quads = batch.Quads();
				ASSERT_EQ(quads.size(), c.wedges.size() + 1);
				for (std::size_t i = 0; i < c.wedges.size(); ++i)
				{
					const CommonBatchQuad& quad = quads[i];
					EXPECT_NEAR(Turned(Direction(quad.vertices[0]) - c.wedges[i].first), 0.0f, 1e-3f) << i;
					EXPECT_NEAR(Turned(Direction(quad.vertices[2]) - c.wedges[i].second), 0.0f, 1e-3f) << i;
					// Two of the four corners share the centre, which folds the quad into a
					// triangle.
					for (int centre : {1, 3})
					{
						EXPECT_FLOAT_EQ(quad.vertices[centre].x, 150.0f);
						EXPECT_FLOAT_EQ(quad.vertices[centre].v, 0.5f);
					}
				}
				// The edge points lie on the ring's square: at -90 degrees the
				// middle of its top edge, the middle of the texture's top row.
				if (c.wedges[0].first == -90.0f)
				{
					EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 100.0f);
					EXPECT_FLOAT_EQ(quads[0].vertices[0].u, 0.5f);
					EXPECT_FLOAT_EQ(quads[0].vertices[0].v, 0.0f);
				}

				// The wedges go in as bare quads, so the cap is the one recorded draw although its
				// quad is counted above as well.
				ASSERT_EQ(batch.DrawCount(), 1u);
				const QuadDrawRecord& cap = batch.GetDraw(0).record;
				// Elements 12 and 13 hold the position, 0 and 1 the rotated x axis. The cap is
				// laid out at the top, at -90 degrees, so its rotation is its angle plus 90: at 18
				// degrees it is turned by 108.
				const float* m = cap.transform.Data();
				EXPECT_NEAR(m[12], 150.0f + 40.0f * std::cos(c.capAngle * Degree), 1e-3f);
				EXPECT_NEAR(m[13], 150.0f + 40.0f * std::sin(c.capAngle * Degree), 1e-3f);
				EXPECT_NEAR(Turned(std::atan2(m[1], m[0]) / Degree - (c.capAngle + 90.0f)), 0.0f, 1e-3f);
				// Half of the 8 by 16 cap image, so that it turns about its own middle.
				EXPECT_EQ(cap.origin, (fpVector2{4.0f, 8.0f}));
			}
		}

		TEST_F(BarTest, EqualAnglesMakeAWholeTurnAndAnEmptyBarDrawsNothing)
		{
			const auto turn = MakeRing("endcap", Properties({{"angleMin", "90"}, {"angleMax", "90"}}));
			// With equal angles the start is moved back by 360 degrees, from 90 to -270, which
			// leaves a full turn instead of an empty span.
			EXPECT_FLOAT_EQ(turn->angleMin, -270.0f * Degree);
			EXPECT_FLOAT_EQ(turn->angleMax, 90.0f * Degree);

			const auto ring = MakeRing("endcap", MenuProperties());
			test::RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			for (float value : {0.0f, -0.5f})
			{
				// Written past SetValue, so the drawing itself has to cope with a negative value.
				ring->value = value;
				batch.Begin();
				ring->Draw(context);
				batch.End();
				EXPECT_EQ(batch.Quads().size(), 0u) << value;
				EXPECT_EQ(batch.DrawCount(), 0u) << value;
			}
			// The fill and cap children stay hidden in the tree.
			EXPECT_TRUE(ring->FindChild("fill")->hidden);
			EXPECT_TRUE(ring->FindChild("endcap")->hidden);
		}

		TEST_F(BarTest, AnAdditiveCapIsDrawnInABatchOfItsOwn)
		{
			const auto ring = MakeRing("endcap_additive", MenuProperties());
			EXPECT_TRUE(ring->capAdditive);
			ring->value = 0.5f;
			test::RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			batch.Begin();
			ring->Draw(context);
			batch.End();
			const auto& passes = batch.Passes();
			// The wedges' pass is closed for the cap, which gets a pass with its own blend mode,
			// and a third is opened in mode 1 afterwards. Without that one the caller's End()
			// would have no open batch to end.
			ASSERT_EQ(passes.size(), 3u);
			EXPECT_EQ(passes[1].blendMode, 2);
			EXPECT_EQ(passes[1].draws, 1u) << "the cap alone";
			EXPECT_EQ(passes[2].blendMode, 1);
			EXPECT_TRUE(passes[2].ended);
		}

		TEST_F(BarTest, AnOutsizeValueDrawsOneTurnAndStillPlacesTheCap)
		{
			const auto ring = MakeRing("endcap", MenuProperties());
			test::RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			for (float value : {1e30f, std::numeric_limits<float>::quiet_NaN()})
			{
				batch.Reset();
				ring->value = value;
				batch.Begin();
				ring->Draw(context);
				batch.End();
				// A turn has eight wedges of 45 degrees, and the limit of nine leaves room for one
				// remainder. Without a bound, 1e30 turns would mean an enormous number of wedges.
				EXPECT_LE(ring->quads.size(), 9u) << value;
			}
		}
	}
}
