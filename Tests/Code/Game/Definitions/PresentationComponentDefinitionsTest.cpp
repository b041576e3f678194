/*
 * Checks how the definitions of presentation components, such as animation, audio, light, text and
 * texture, are read from XML. A test either parses an element on its own, which shows the
 * defaults, or parses it over a prepared definition, which shows what is inherited, replaced or
 * reset. Many tests are tables of XML snippets with the expected value and log messages, run in a
 * loop with a new LogCapture for each snippet. The rules differ between components, for instance
 * in what an absent or unreadable enum word leaves behind, so each is pinned separately.
 */
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/AudioComponentDefinition.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/DropShadowComponentDefinition.h"
#include "Game/Definitions/EffectComponentDefinition.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/MinimapComponentDefinition.h"
#include "Game/Definitions/RigidCharacterComponentDefinition.h"
#include "Game/Definitions/TextComponentDefinition.h"
#include "Game/Definitions/TextureComponentDefinition.h"
#include "Game/Definitions/TextureOverlayComponentDefinition.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Builds the list that Problems() is compared with. It serves for warnings as well as
		// errors, and an empty list means that nothing may be logged.
		std::vector<std::string> Errors(std::initializer_list<const char*> lines)
		{
			return std::vector<std::string>(lines.begin(), lines.end());
		}

		TEST(AnimationComponentDefinitionTest, AnimationsReplaceTheInheritedListAndTheForcedUpdateIsNotInherited)
		{
			// The parent turns on the values that a child could inherit, so each one found in the
			// child must have come from here.
			const auto parent = test::ParseDefinition<AnimationComponentDefinition>(R"(<Animation>
				<Animation Name="body"/><Animation Name="face"/>
				<ForceUpdateOnAnimationInput>1</ForceUpdateOnAnimationInput>
				<EnableFootstepEffects InLiquids="1">1</EnableFootstepEffects><RightFootBone>foot_r</RightFootBone>
				</Animation>)");
			EXPECT_EQ(test::Texts(parent.animations), (std::vector<std::string>{"body", "face"}));
			EXPECT_TRUE(parent.forceUpdateOnAnimationInput);
			// The flag itself comes from the element's text and the liquid flag from its InLiquids
			// attribute.
			EXPECT_TRUE(parent.enableFootstepEffects && parent.footstepEffectsInLiquids);

			const auto child = test::ParseDefinitionOver(parent, "<Animation/>");
			// An empty child element turns the forced update off again, while the animation list
			// and the foot bone below are kept from the parent.
			EXPECT_FALSE(child.forceUpdateOnAnimationInput);
			EXPECT_EQ(test::Texts(child.animations), (std::vector<std::string>{"body", "face"}));
			EXPECT_EQ(child.rightFootBone, InternString("foot_r"));
			const auto replaced = test::ParseDefinitionOver(parent, R"(<Animation><Animation/></Animation>)");
			// One Animation element is enough to replace both inherited names, even without a
			// Name, which then reads as an empty entry. The lists are never merged.
			EXPECT_EQ(test::Texts(replaced.animations), (std::vector<std::string>{""}));
		}

		TEST(AnimationComponentDefinitionTest, AnAttackMarkerWithoutLocatorOrWeaponIsReported)
		{
			struct Case
			{
				const char* xml;
				// The warning depends on the marker text first: with the text "hit", both Locator
				// and Weapon are needed, while the last case has a Locator but no text and stays
				// silent.
				bool warned;
			};
			const std::vector<Case> cases = {
				{"<A/>", false},
				{R"(<A><AttackEffectFrameMarker Locator="hand" Weapon="claw">hit</AttackEffectFrameMarker></A>)", false},
				{R"(<A><AttackEffectFrameMarker Locator="hand">hit</AttackEffectFrameMarker></A>)", true},
				{R"(<A><AttackEffectFrameMarker Weapon="claw">hit</AttackEffectFrameMarker></A>)", true},
				{R"(<A><AttackEffectFrameMarker Locator="hand"/></A>)", false},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const auto animation = test::ParseDefinition<AnimationComponentDefinition>(c.xml);
				const std::vector<std::string> expected = c.warned
					? Errors({"WARNING: AttackEffectFrameMarker is set for animation, but missing either Locator or Weapon.\n"})
					: Errors({});
				EXPECT_EQ(log.Problems(), expected) << c.xml;
			}
			// The incomplete marker is parsed once more, without a capture, to show that the
			// warning does not discard the marker or its locator.
			const auto kept = test::ParseDefinition<AnimationComponentDefinition>(
				R"(<A><AttackEffectFrameMarker Locator="hand">hit</AttackEffectFrameMarker></A>)");
			EXPECT_EQ(kept.attackEffectFrameMarker, InternString("hit"));
			EXPECT_EQ(kept.attackEffectLocator, InternString("hand"));
		}

		TEST(AudioComponentDefinitionTest, LoopsTakeTheirNameAsCueAndFindLoopIsExact)
		{
			const auto audio = test::ParseDefinition<AudioComponentDefinition>(R"(<Audio><Loops>
				<Loop Name="Hum" Range="300" FadeIn="0.5" FadeOut="1"/>
				<Loop Cue="wind"/>
				</Loops><NearbyLoop>drip</NearbyLoop><UniqueAmbient Cue="cave" Range="800"/></Audio>)");
			ASSERT_EQ(audio.loops.size(), 2u);
			// Without a Cue attribute the cue is taken from Name, with its capital letter intact.
			EXPECT_EQ(audio.loops[0].cue, "Hum");
			EXPECT_EQ(audio.loops[0].range, 300.0f);
			EXPECT_EQ(audio.loops[0].fadeIn, 0.5f);
			EXPECT_EQ(audio.loops[0].fadeOut, 1.0f);
			// It does not work the other way round: a loop that gives only Cue keeps an empty
			// name.
			EXPECT_EQ(audio.loops[1].name, "");
			EXPECT_EQ(audio.loops[1].cue, "wind");
			// A loop without a Range gets 1000, the same range that the fallback loop has below.
			EXPECT_EQ(audio.loops[1].range, 1000.0f);
			EXPECT_EQ(audio.nearbyLoop, InternString("drip"));
			EXPECT_EQ(audio.uniqueAmbientCue, InternString("cave"));
			EXPECT_EQ(audio.uniqueAmbientRange, 800.0f);

			// Comparing addresses shows that FindLoop returns a reference to the stored loop and
			// not to a copy.
			EXPECT_EQ(&audio.FindLoop("Hum"), &audio.loops[0]);
			// The search is case-sensitive, so "hum" misses "Hum" and yields an empty loop with
			// the default range.
			const auto& none = audio.FindLoop("hum");
			EXPECT_TRUE(none.name.empty() && none.cue.empty());
			EXPECT_EQ(none.range, 1000.0f);
			// A prefix is no match either. Both misses give the same address, so the fallback is
			// one shared object.
			EXPECT_EQ(&audio.FindLoop("Hu"), &none);

			// Loops add to the inherited list, unlike animations: two from the template and one
			// new make three.
			EXPECT_EQ(test::ParseDefinitionOver(audio, R"(<Audio><Loops><Loop Name="x"/></Loops></Audio>)").loops.size(), 3u);
			// Inherit="false" clears the list even when no new loop follows.
			EXPECT_TRUE(test::ParseDefinitionOver(audio, R"(<Audio><Loops Inherit="false"/></Audio>)").loops.empty());
		}

		TEST(AudioComponentDefinitionTest, TheMusicCurveIsReadEveryTime)
		{
			AudioComponentDefinition cubic;
			// Cubic and 50 are set beforehand so that a value reset by the parse can be told from
			// one that is kept.
			cubic.music.interpolationMethod = MathTools::Cubic;
			cubic.music.innerRange = 50.0f;
			struct Case
			{
				const char* xml;
				// The curve does not come from the template: without the Music element or its
				// attribute it goes back to Linear. A word that cannot be read gives Zero, not
				// Linear.
				MathTools::InterpolationMethodEnum curve;
				// The whole text is quoted in the error, so "Cubic x" is reported here, although
				// extra words are passed over silently for the combine modes further down.
				std::vector<std::string> problems;
			};
			const std::vector<Case> cases = {
				{"<Audio/>", MathTools::Linear, Errors({})},
				{R"(<Audio><Music Cue="theme"/></Audio>)", MathTools::Linear, Errors({})},
				{R"(<Audio><Music InterpolationMethod="Cubic"/></Audio>)", MathTools::Cubic, Errors({})},
				{R"(<Audio><Music InterpolationMethod="Cubix"/></Audio>)", MathTools::Zero,
					Errors({"ERROR: Failed to parse enum: Cubix\n"})},
				{R"(<Audio><Music InterpolationMethod="Cubic x"/></Audio>)", MathTools::Zero,
					Errors({"ERROR: Failed to parse enum: Cubic x\n"})},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const auto audio = test::ParseDefinitionOver(cubic, c.xml);
				EXPECT_EQ(audio.music.interpolationMethod, c.curve) << c.xml;
				// Only the curve is reset. The inner range stays at the template's 50 in every
				// case, even when the curve fails to parse.
				EXPECT_EQ(audio.music.innerRange, 50.0f) << c.xml;
				EXPECT_EQ(log.Problems(), c.problems) << c.xml;
			}
			// The music member is copied out of the temporary definition, so it remains valid
			// after this statement.
			const auto music = test::ParseDefinition<AudioComponentDefinition>(
				R"(<Audio><Music Cue="theme" InnerAmount="0.5" InnerRange="100" OuterRange="900"/></Audio>)").music;
			EXPECT_EQ(music.cue, InternString("theme"));
			EXPECT_EQ(music.innerAmount, 0.5f);
			EXPECT_EQ(music.innerRange, 100.0f);
			EXPECT_EQ(music.outerRange, 900.0f);
		}

		TEST(DropShadowComponentDefinitionTest, FieldsAndTheCurveThatIsNotInherited)
		{
			DropShadowComponentDefinition cubic;
			cubic.interpolationMethod = MathTools::Cubic;
			// As with the music curve, an absent element gives Linear instead of the template's
			// Cubic.
			EXPECT_EQ(test::ParseDefinitionOver(cubic, "<D/>").interpolationMethod, MathTools::Linear);
			const auto shadow = test::ParseDefinition<DropShadowComponentDefinition>(R"(<D><Texture>blob</Texture>
				<Offset>0 10</Offset><SideCollisionMultiplier>0.5</SideCollisionMultiplier>
				<InterpolationMethod>InvCubic</InterpolationMethod><OnlyInAir>1</OnlyInAir></D>)");
			EXPECT_EQ(shadow.texture, InternString("blob"));
			EXPECT_EQ(shadow.offset, (fpVector2{0.0f, 10.0f}));
			// The element gives no scale, so this is the default.
			EXPECT_EQ(shadow.scale, (fpVector2{1.0f, 1.0f}));
			EXPECT_EQ(shadow.sideCollisionMultiplier, 0.5f);
			EXPECT_EQ(shadow.interpolationMethod, MathTools::InvCubic);
			EXPECT_TRUE(shadow.onlyInAir);
		}

		TEST(CombineComponentDefinitionTest, ModesAreOneWordOfTheirNames)
		{
			using Rendering = CombineComponentDefinition::RenderingModeType;
			CombineComponentDefinition conveyor;
			// Conveyor differs from the None that a failed read gives, so the first case can tell
			// a kept mode from a failed one.
			conveyor.renderingMode = Rendering::Conveyor;
			struct Case
			{
				const char* xml;
				// An absent element keeps Conveyor, but a present one that is not exactly one
				// known word gives None. "liquid x" does so without a message, since its first
				// word is a valid name, while "Liquid" logs an error for its capital letter.
				Rendering mode;
				std::vector<std::string> problems;
			};
			const std::vector<Case> cases = {
				{"<C/>", Rendering::Conveyor, Errors({})},
				{"<C><RenderingMode>liquid</RenderingMode></C>", Rendering::Liquid, Errors({})},
				{"<C><RenderingMode>liquid x</RenderingMode></C>", Rendering::None, Errors({})},
				{"<C><RenderingMode>Liquid</RenderingMode></C>", Rendering::None,
					Errors({"ERROR: Failed to parse enum: Liquid\n"})},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				EXPECT_EQ(test::ParseDefinitionOver(conveyor, c.xml).renderingMode, c.mode) << c.xml;
				EXPECT_EQ(log.Problems(), c.problems) << c.xml;
			}
			const auto combine = test::ParseDefinition<CombineComponentDefinition>(R"(<C><Group>rails</Group>
				<Texture>Textures/rail</Texture><ExpandMode>vertical</ExpandMode><TextureMovementSpeed>5 0</TextureMovementSpeed></C>)");
			EXPECT_EQ(combine.group, InternString("rails"));
			EXPECT_EQ(combine.texture, "Textures/rail");
			EXPECT_EQ(combine.expandMode, CombineComponentDefinition::ExpandModeType::Vertical);
			EXPECT_EQ(combine.textureMovementSpeed, (fpVector2{5.0f, 0.0f}));
		}

		// The effect list itself is resolved against the loaded particle table;
		// see the entity tests.
		TEST(EffectComponentDefinitionTest, AlwaysVisibleForcesAlwaysUpdate)
		{
			const auto defaults = test::ParseDefinition<EffectComponentDefinition>("<E/>");
			EXPECT_TRUE(defaults.destroyEntityOnEnd);
			EXPECT_FALSE(defaults.particlesAlwaysUpdate);
			// ParticlesAlwaysUpdate is given as 0 on purpose, after the visible flag, to show that
			// the explicit value does not win.
			const auto visible = test::ParseDefinition<EffectComponentDefinition>(
				"<E><ParticlesAlwaysVisible>1</ParticlesAlwaysVisible><ParticlesAlwaysUpdate>0</ParticlesAlwaysUpdate></E>");
			EXPECT_TRUE(visible.particlesAlwaysVisible && visible.particlesAlwaysUpdate);

			EffectComponentDefinition rotating;
			rotating.directionMode = DirectionMode::Rotate;
			// An empty element counts as no value here and keeps the template's Rotate, unlike the
			// enum readers above that fall back to a fixed value.
			EXPECT_EQ(test::ParseDefinitionOver(rotating, "<E><DirectionMode/></E>").directionMode, DirectionMode::Rotate);
			EXPECT_EQ(test::ParseDefinitionOver(rotating, "<E><DirectionMode>flip</DirectionMode></E>").directionMode,
				DirectionMode::Flip);
		}

		TEST(LightComponentDefinitionTest, ColourTextureAndDefaults)
		{
			struct Case
			{
				const char* xml;
				// Absent and empty differ: without the element the light is white, 1 1 1, while an
				// empty Color reads as 0 0 0.
				Color3 color;
			};
			const std::vector<Case> cases = {
				{"<L/>", {1.0f, 1.0f, 1.0f}},
				{"<L><Color/></L>", {0.0f, 0.0f, 0.0f}},
				{"<L><Color>0.5 0.25 1</Color></L>", {0.5f, 0.25f, 1.0f}},
			};
			for (const Case& c : cases)
			{
				const Color3 color = test::ParseDefinition<LightComponentDefinition>(c.xml).color;
				// The components are compared one by one, so a failure shows which channel is off.
				EXPECT_EQ(color.r, c.color.r) << c.xml;
				EXPECT_EQ(color.g, c.color.g) << c.xml;
				EXPECT_EQ(color.b, c.color.b) << c.xml;
			}
			const auto defaults = test::ParseDefinition<LightComponentDefinition>("<L/>");
			EXPECT_EQ(defaults.texture, InternString("Textures/Lights/lightblob_linear"));
			// An empty Texture element clears the default path, whereas leaving the element out
			// keeps it.
			EXPECT_TRUE(test::ParseDefinition<LightComponentDefinition>("<L><Texture/></L>").texture.empty());
			EXPECT_EQ(defaults.size, (fpVector2{500.0f, 500.0f}));
			EXPECT_EQ(defaults.noiseFrequency, 1.0f);
			const auto light = test::ParseDefinition<LightComponentDefinition>(
				R"(<L><Texture Origin="0.5 1">Textures/glow</Texture><Noise Amplitude="0.2" Frequency="3"/></L>)");
			EXPECT_EQ(light.texture, InternString("Textures/glow"));
			EXPECT_EQ(light.textureOrigin, (fpVector2{0.5f, 1.0f}));
			EXPECT_EQ(light.noiseAmplitude, 0.2f);
			EXPECT_EQ(light.noiseFrequency, 3.0f);
		}

		TEST(MinimapComponentDefinitionTest, FillColourIsPresentOnlyWithItsElement)
		{
			// The fill colour is optional, so a definition without the element can be told from
			// one whose colour is all zeros.
			EXPECT_FALSE(test::ParseDefinition<MinimapComponentDefinition>("<M/>").fillColor.has_value());
			const auto minimap = test::ParseDefinition<MinimapComponentDefinition>(
				"<M><FillColor>1 0.5 0</FillColor><Texture>icon</Texture><BlockPath>1</BlockPath></M>");
			ASSERT_TRUE(minimap.fillColor.has_value());
			// Only three numbers are given, and the fourth component reads as 0, not 1.
			EXPECT_EQ(*minimap.fillColor, (Color4{1.0f, 0.5f, 0.0f, 0.0f}));
			EXPECT_EQ(minimap.texture, InternString("icon"));
			EXPECT_TRUE(minimap.blockPath);
			// Presence is inherited as well: a child without the element still has the template's
			// colour.
			EXPECT_TRUE(test::ParseDefinitionOver(minimap, "<M/>").fillColor.has_value());
		}

		TEST(PresentationComponentDefinitionsTest, SmallRecordsReadTheirFields)
		{
			const auto character = test::ParseDefinition<RigidCharacterComponentDefinition>(
				R"(<R><File>miner</File><Blink Enabled="1"/><Offset>0 -20</Offset></R>)");
			EXPECT_EQ(character.file, InternString("miner"));
			EXPECT_TRUE(character.blinkEnabled);
			// The Blink element is present but gives only Enabled, so the prefix keeps its
			// default.
			EXPECT_EQ(character.blinkPartPrefix, InternString("Eye"));
			EXPECT_EQ(character.scale, 120.0f);
			EXPECT_EQ(character.offset, (fpVector2{0.0f, -20.0f}));

			const auto text = test::ParseDefinition<TextComponentDefinition>(
				"<T><Font>title</Font><Color>1 0 0 1</Color><Unclump>0</Unclump></T>");
			EXPECT_EQ(text.font, "title");
			EXPECT_EQ(text.color, (Color4{1.0f, 0.0f, 0.0f, 1.0f}));
			EXPECT_FALSE(text.unclump);
			// Not given in the XML, so this is the default, and turning off Unclump leaves it
			// alone.
			EXPECT_TRUE(text.animate);
			// The default font is read from a separate empty element, because the one above sets
			// its own.
			EXPECT_EQ(test::ParseDefinition<TextComponentDefinition>("<T/>").font, "body_medium");

			const auto texture = test::ParseDefinition<TextureComponentDefinition>(
				"<T><File>sign</File><Origin>0 1</Origin><Priority>2</Priority><Depth>0.5</Depth></T>");
			EXPECT_EQ(texture.file, InternString("sign"));
			EXPECT_EQ(texture.origin, (fpVector2{0.0f, 1.0f}));
			// File, origin, priority and depth come from the XML, while the scale is left at its
			// default of one.
			EXPECT_EQ(texture.scale, (fpVector2{1.0f, 1.0f}));
			EXPECT_EQ(texture.priority, 2);
			EXPECT_EQ(texture.depth, 0.5f);

			const auto overlay = test::ParseDefinition<TextureOverlayComponentDefinition>(
				"<O><Texture>haze</Texture><Scale>2</Scale><Worldspace>1</Worldspace></O>");
			EXPECT_EQ(overlay.texture, InternString("haze"));
			// The overlay's scale is a single number, unlike the two-component scale of the
			// texture above.
			EXPECT_EQ(overlay.scale, 2.0f);
			EXPECT_TRUE(overlay.worldspace);
		}

		TEST(VisualEffectComponentDefinitionTest, AFadeTimeOfZeroOrLessIsReportedAndKept)
		{
			struct Case
			{
				const char* xml;
				// Zero and negative times are reported but not corrected: -2 is stored as -2, and
				// the message quotes the same number. An absent element gives 1 without a warning.
				float fadeTime;
				std::vector<std::string> problems;
			};
			const std::vector<Case> cases = {
				{"<V/>", 1.0f, Errors({})},
				{"<V><FadeTime>0.5</FadeTime></V>", 0.5f, Errors({})},
				{"<V><FadeTime>0</FadeTime></V>", 0.0f, Errors({"WARNING: Invalid VisualEffectComponent FadeTime: 0\n"})},
				{"<V><FadeTime>-2</FadeTime></V>", -2.0f, Errors({"WARNING: Invalid VisualEffectComponent FadeTime: -2\n"})},
			};
			for (const Case& c : cases)
			{
				// Declared ahead of the parse in the next statement, so that its warning is
				// caught.
				test::LogCapture log;
				EXPECT_EQ(test::ParseDefinition<VisualEffectComponentDefinition>(c.xml).fadeTime, c.fadeTime) << c.xml;
				EXPECT_EQ(log.Problems(), c.problems) << c.xml;
			}
		}
	}
}
