#include "Game/Definitions/EnvironmentDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		using Light = EnvironmentDefinition::Light;
		using Backdrop = EnvironmentDefinition::Backdrop;

		fpVector2 V(float x, float y) { return {x, y}; }

		void ExpectLight(const Light& light, float depth, Color3 ambient, float factor)
		{
			EXPECT_FLOAT_EQ(light.depth, depth);
			EXPECT_FLOAT_EQ(light.ambient.r, ambient.r);
			EXPECT_FLOAT_EQ(light.ambient.g, ambient.g);
			EXPECT_FLOAT_EQ(light.ambient.b, ambient.b);
			EXPECT_FLOAT_EQ(light.lightMapFactor, factor);
		}

		TEST(EnvironmentDefinition, WithoutLightsEveryDepthHasTheFullAmbient)
		{
			const auto environment = test::ParseDefinition<EnvironmentDefinition>("<Environment/>");
			ASSERT_EQ(environment.lights.size(), 1u);
			for (const float depth : {-500.0f, 0.0f, 25.0f, 1.0e6f})
			{
				SCOPED_TRACE(depth);
				ExpectLight(environment.GetLightAtDepth(depth), 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f);
			}
		}

		TEST(EnvironmentDefinition, LightBetweenTwoDepthsIsInterpolatedAndClampedOutside)
		{
			const auto environment = test::ParseDefinition<EnvironmentDefinition>(R"(<Environment>
				<Light Depth="100" Ambient="1 1 1" LightMapFactor="4"/>
				<Light Depth="0" Ambient="0 0 0"/>
				</Environment>)");
			ASSERT_EQ(environment.lights.size(), 2u);
			EXPECT_FLOAT_EQ(environment.lights[0].depth, 100.0f);
			ExpectLight(environment.GetLightAtDepth(25.0f), 25.0f, {0.25f, 0.25f, 0.25f}, 1.0f);
			ExpectLight(environment.GetLightAtDepth(150.0f), 100.0f, {1.0f, 1.0f, 1.0f}, 4.0f);
			ExpectLight(environment.GetLightAtDepth(100.0f), 100.0f, {1.0f, 1.0f, 1.0f}, 4.0f);
			ExpectLight(environment.GetLightAtDepth(-10.0f), 0.0f, {0.0f, 0.0f, 0.0f}, 0.0f);
		}

		TEST(EnvironmentDefinition, LightsOfOneDepthMergeAndTheListStaysSortedDeepestFirst)
		{
			const auto environment = test::ParseDefinition<EnvironmentDefinition>(R"(<Environment>
				<Light Depth="50" Ambient="0.1 0.1 0.1" LightMapFactor="2"/>
				<Light Depth="200"/>
				<Light Depth="50" Ambient="0.5,0.5,0.5"/>
				</Environment>)");
			ASSERT_EQ(environment.lights.size(), 3u);
			EXPECT_FLOAT_EQ(environment.lights[0].depth, 200.0f);
			// The later element's ambient, the earlier one's factor it did not set.
			ExpectLight(environment.lights[1], 50.0f, {0.5f, 0.5f, 0.5f}, 2.0f);
			EXPECT_FLOAT_EQ(environment.lights[2].depth, 0.0f);
		}

		TEST(EnvironmentDefinition, AmbientNeedsExactlyThreeNumbers)
		{
			struct Case
			{
				const char* text;
				Color3 expected;
			} cases[] = {
				{"0.2,0.3,0.4", {0.2f, 0.3f, 0.4f}},
				{"0.2 0.3 0.4", {0.2f, 0.3f, 0.4f}},
				{"0.2, 0.3, 0.4", {0.2f, 0.3f, 0.4f}},
				{"0.2 0.3", {0.0f, 0.0f, 0.0f}},
				{"0.2 0.3 0.4 0.5", {0.0f, 0.0f, 0.0f}},
				{"", {0.0f, 0.0f, 0.0f}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.text);
				const std::string xml = std::string(R"(<Environment><Light Depth="0" Ambient=")") + c.text + "\"/></Environment>";
				const auto environment = test::ParseDefinition<EnvironmentDefinition>(xml.c_str());
				ASSERT_EQ(environment.lights.size(), 1u);
				ExpectLight(environment.lights[0], 0.0f, c.expected, 0.0f);
			}
		}

		TEST(EnvironmentDefinition, ParallaxTextGivesAModeOrAFactorPerAxis)
		{
			struct Case
			{
				const char* text;
				ParallaxMode modeX;
				float x;
				ParallaxMode modeY;
				float y;
			} cases[] = {
				{"0.5", ParallaxMode::Value, 0.5f, ParallaxMode::Value, 0.5f},
				{"auto;0.2", ParallaxMode::Auto, 1.0f, ParallaxMode::Value, 0.2f},
				{"level_size , foreground", ParallaxMode::Auto, 1.0f, ParallaxMode::Foreground, 1.0f},
				{"0.3,\t0.7\n", ParallaxMode::Value, 0.3f, ParallaxMode::Value, 0.7f},
				{"foreground", ParallaxMode::Foreground, 1.0f, ParallaxMode::Foreground, 1.0f},
				{"Auto", ParallaxMode::Value, 0.0f, ParallaxMode::Value, 0.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.text);
				const std::string xml =
					std::string(R"(<Environment><Backdrop Parallax=")") + c.text + "\">sky</Backdrop></Environment>";
				const auto environment = test::ParseDefinition<EnvironmentDefinition>(xml.c_str());
				ASSERT_EQ(environment.backdrops.size(), 1u);
				const Backdrop& backdrop = environment.backdrops[0];
				EXPECT_EQ(backdrop.parallaxModeX, c.modeX);
				EXPECT_FLOAT_EQ(backdrop.parallax.x, c.x);
				EXPECT_EQ(backdrop.parallaxModeY, c.modeY);
				EXPECT_FLOAT_EQ(backdrop.parallax.y, c.y);
			}
		}

		TEST(EnvironmentDefinition, BackdropsReplaceTheTemplatesAndStartFromTheirDefaults)
		{
			EnvironmentDefinition environment;
			test::ParseInto(environment, R"(<Environment><Backdrop>old</Backdrop><Backdrop>older</Backdrop></Environment>)");
			test::ParseInto(environment, R"(<Environment>
				<Backdrop/>
				<Backdrop Depth="50" Scale="2;3" Offset="4 5" QualityLevel="low">hills</Backdrop>
				</Environment>)");
			ASSERT_EQ(environment.backdrops.size(), 2u);
			const Backdrop& bare = environment.backdrops[0];
			EXPECT_EQ(bare.texture, "");
			EXPECT_EQ(bare.depth, 300.0f);
			EXPECT_EQ(bare.scale, V(1.0f, 1.0f));
			EXPECT_EQ(bare.offset, V(0.0f, 0.0f));
			EXPECT_EQ(bare.parallax, V(1.0f, 1.0f));
			EXPECT_EQ(bare.parallaxModeX, ParallaxMode::Value);
			EXPECT_EQ(bare.parallaxModeY, ParallaxMode::Value);
			EXPECT_EQ(bare.quality, BackdropQuality::Both);
			const Backdrop& hills = environment.backdrops[1];
			EXPECT_EQ(hills.texture, "hills");
			EXPECT_EQ(hills.depth, 50.0f);
			EXPECT_EQ(hills.scale, V(2.0f, 3.0f));
			EXPECT_EQ(hills.offset, V(4.0f, 5.0f));
			EXPECT_EQ(hills.quality, BackdropQuality::Low);

			// Without any "Backdrop" the list stays.
			test::ParseInto(environment, "<Environment><LightFactor>2</LightFactor></Environment>");
			EXPECT_EQ(environment.backdrops.size(), 2u);
		}

		TEST(EnvironmentDefinition, UnknownQualityLevelWarnsAndDrawsAtBoth)
		{
			test::LogCapture log;
			const auto environment =
				test::ParseDefinition<EnvironmentDefinition>(R"(<Environment><Backdrop QualityLevel="HI"/></Environment>)");
			ASSERT_EQ(environment.backdrops.size(), 1u);
			EXPECT_EQ(environment.backdrops[0].quality, BackdropQuality::Both);
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"WARNING: Unknown quality level HI in backdrop.\n"});
		}

		TEST(EnvironmentDefinition, BackdropsEqualIgnoresOffsetAndFactorOfAxesNotInModeValue)
		{
			Backdrop a;
			a.texture = "sky";
			Backdrop b = a;
			b.offset.x = 40.0f;
			b.parallax.x = 0.5f;
			EXPECT_FALSE(BackdropsEqual(a, b));
			a.parallaxModeX = b.parallaxModeX = ParallaxMode::Auto;
			EXPECT_TRUE(BackdropsEqual(a, b));

			// The y axis is still compared, and so are the texture and the modes.
			Backdrop c = b;
			c.offset.y = 1.0f;
			EXPECT_FALSE(BackdropsEqual(b, c));
			c = b;
			c.texture = "cave";
			EXPECT_FALSE(BackdropsEqual(b, c));
			c = b;
			c.parallaxModeX = ParallaxMode::Foreground;
			EXPECT_FALSE(BackdropsEqual(b, c));
		}

		TEST(EnvironmentDefinition, BloomChangesOnlyTheValuesItNames)
		{
			EnvironmentDefinition environment;
			test::ParseInto(environment, R"(<Environment><Bloom PreThreshold="0.5" BlurSize="12"
				TargetInverseSourceFactor="0.25"/></Environment>)");
			test::ParseInto(environment, R"(<Environment><Bloom Power="4"/></Environment>)");
			const BloomParameters& bloom = environment.bloom;
			EXPECT_EQ(bloom.preThreshold, 0.5f);
			EXPECT_EQ(bloom.power, 4.0f);
			EXPECT_EQ(bloom.postThreshold, 0.0f);
			EXPECT_EQ(bloom.blurSize, 12.0f);
			EXPECT_EQ(bloom.sourceFactor, 1.0f);
			EXPECT_EQ(bloom.sourceOverBurn, 0.0f);
			EXPECT_EQ(bloom.targetConstantFactor, 0.0f);
			EXPECT_EQ(bloom.targetInverseSourceFactor, 0.25f);

			// A caller without an element keeps its values.
			BloomParameters kept = bloom;
			ReadBloomParameters(pugi::xml_node(), kept);
			EXPECT_EQ(kept.power, 4.0f);
		}

		TEST(EnvironmentDefinition, ScalarsOcclusionAndAnimationReadTheirItems)
		{
			const auto environment = test::ParseDefinition<EnvironmentDefinition>(R"(<Environment>
				<DisableLight>true</DisableLight><LightFactor>0.5</LightFactor>
				<AO KernelSize="3" Offset="1;2"/>
				<Animate Environment="storm" PhotosensitivityHazard="1" FlashDuration="0.2" FlashCue="thunder"/>
				</Environment>)");
			EXPECT_TRUE(environment.disableLight);
			EXPECT_FALSE(environment.disableLightFoW);
			EXPECT_EQ(environment.lightFactor, 0.5f);
			EXPECT_EQ(environment.overrideTransitionTime, -1.0f);
			EXPECT_EQ(environment.aoMaxOcclusionDistance, 90.0f);
			EXPECT_EQ(environment.aoKernelSize, 3.0f);
			EXPECT_EQ(environment.aoOffset, V(1.0f, 2.0f));
			EXPECT_TRUE(environment.animateEnvironment.Equals("storm"));
			EXPECT_TRUE(environment.animatePhotosensitivityHazard);
			EXPECT_EQ(environment.animateFlashDuration, 0.2f);
			EXPECT_EQ(environment.animateCycleLength, 0.0f);
			EXPECT_TRUE(environment.animateFlashCue.Equals("thunder"));
		}
	}
}
