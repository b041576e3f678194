/*
 * Feeds short XML strings to the material and liquid definition readers and checks the lookups and
 * fields that come out. Most tests parse a record from nothing, or lay a second element over a
 * parsed record to see what a template hands down. The load test takes the longer way: it writes a
 * bundle to a temporary folder, points FileHandler at it and loads the shared table, so that the
 * logged text can be checked with its file name and node path.
 */
#include "Game/Definitions/ForegroundLiquidDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Definitions/MaterialDefinition.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Interns the text, so that an expected name can be compared with the interned names the
		// definitions return.
		mapped_const_string_ref N(const char* text) { return InternString(text); }
		// As an argument this stands for the default theme, as a result for no effect, cue or
		// rumble at all.
		const mapped_const_string_ref None;

		// The ice theme has an empty DestroyEffect and no RegenEffect, while the base has both;
		// that tells a theme's own empty value from a fallback. Metal is a HitEffect in the base
		// but a HitFeedback in ice, so the two kinds of entry meet under one key.
		const char* const Rock = R"(<Material>
			<WalkEffect OtherMaterial="flesh" Effect="step"/>
			<LandEffect OtherMaterial="flesh" Effect="thud"/>
			<HardLandEffect OtherMaterial="flesh" Effect="crash"/>
			<SlideEffect OtherMaterial="flesh" Effect="scrape"/>
			<HitEffect DamageMaterialType="metal" Effect="sparks"/>
			<HitFeedback DamageMaterialType="fist"><Effect>dust</Effect><Cue>knock</Cue></HitFeedback>
			<DestroyEffect>crumble</DestroyEffect><RegenEffect>grow</RegenEffect><DestroyRumble>shake</DestroyRumble>
			<Theme Id="ice">
				<DestroyEffect/>
				<HitFeedback DamageMaterialType="metal"><Effect>shards</Effect><WeakEffect>chips</WeakEffect>
					<Cue>clink</Cue><WeakCue>tick</WeakCue></HitFeedback>
			</Theme>
			<Theme Id="frost"><WalkEffect OtherMaterial="stone" Effect="crunch"/></Theme>
			</Material>)";

		// A keyed lookup takes the theme's entry if it has that key and otherwise the base entry.
		// A name that no theme has therefore answers like the default theme.
		TEST(MaterialDefinitionTest, KeyedLookupsFallBackToTheDefaultTheme)
		{
			const auto rock = test::ParseDefinition<MaterialDefinition>(Rock);
			for (const char* theme : {"", "ice", "frost", "unknown"})
			{
				const mapped_const_string_ref t = N(theme);
				EXPECT_EQ(rock.GetWalkEffect(t, N("flesh")), N("step")) << theme;
				EXPECT_EQ(rock.GetLandEffect(t, N("flesh"), false), N("thud")) << theme;
				EXPECT_EQ(rock.GetLandEffect(t, N("flesh"), true), N("crash")) << theme;
				EXPECT_EQ(rock.GetSlideEffect(t, N("flesh")), N("scrape")) << theme;
				EXPECT_EQ(rock.GetHitEffect(t, N("fist"), false), N("dust")) << theme;
				EXPECT_EQ(rock.GetHitEffect(t, N("fist"), true), N("dust")) << "weak = effect without WeakEffect";
				EXPECT_EQ(rock.GetHitCue(t, N("fist"), false), N("knock")) << theme;
				EXPECT_EQ(rock.GetHitCue(t, N("fist"), true), None) << "the weak cue never defaults to the cue";
				EXPECT_EQ(rock.GetWalkEffect(t, N("wood")), None) << theme;
			}
			// Fallback runs one way: the stone entry belongs to frost and is not found from the
			// default theme.
			EXPECT_EQ(rock.GetWalkEffect(N("frost"), N("stone")), N("crunch"));
			EXPECT_EQ(rock.GetWalkEffect(N(""), N("stone")), None);

			// A HitEffect's weak effect is the effect.
			EXPECT_EQ(rock.GetHitEffect(None, N("metal"), false), N("sparks"));
			EXPECT_EQ(rock.GetHitEffect(None, N("metal"), true), N("sparks"));
			// Ice has its own metal entry, which wins over the base's sparks and gives separate
			// weak values: shards and chips for the effect, clink and tick for the cue.
			EXPECT_EQ(rock.GetHitEffect(N("ice"), N("metal"), false), N("shards"));
			EXPECT_EQ(rock.GetHitEffect(N("ice"), N("metal"), true), N("chips"));
			EXPECT_EQ(rock.GetHitCue(N("ice"), N("metal"), false), N("clink"));
			EXPECT_EQ(rock.GetHitCue(N("ice"), N("metal"), true), N("tick"));
			EXPECT_EQ(rock.GetHitCue(None, N("metal"), false), None) << "a HitEffect gives no cue";
		}

		TEST(MaterialDefinitionTest, ThemeValuesAreTheThemesEvenWhenEmpty)
		{
			const auto rock = test::ParseDefinition<MaterialDefinition>(Rock);
			// Plain values don't fall back as the keyed ones do. Once a theme exists its value
			// counts, so ice gives nothing although the base says crumble; an unknown theme still
			// gets crumble.
			EXPECT_EQ(rock.GetDestroyEffect(N("ice")), None);
			EXPECT_EQ(rock.GetRegenEffect(N("ice")), None) << "a new theme starts empty";
			EXPECT_EQ(rock.GetDestroyRumble(N("ice")), None);
			EXPECT_EQ(rock.GetDestroyEffect(N("unknown")), N("crumble"));
			EXPECT_EQ(rock.GetRegenEffect(N("unknown")), N("grow"));
			EXPECT_EQ(rock.GetDestroyRumble(None), N("shake"));
			// A record that nothing was parsed into has to answer too, here with the empty name.
			EXPECT_EQ(MaterialDefinition().GetDestroyEffect(None), None);

			// A derived material keeps the template's entries and replaces those given again.
			const auto derived = test::ParseDefinitionOver(rock, R"(<Material>
				<WalkEffect OtherMaterial="flesh" Effect="squish"/><Theme Id="ice"><RegenEffect>frost</RegenEffect></Theme>
				</Material>)");
			// Parsing over a template merges by key: flesh is replaced for walking, and the slide
			// entry, which the new element doesn't mention, stays.
			EXPECT_EQ(derived.GetWalkEffect(None, N("flesh")), N("squish"));
			EXPECT_EQ(derived.GetSlideEffect(None, N("flesh")), N("scrape"));
			// The second ice element is added to the template's ice theme and doesn't start a new
			// one, so the inherited chips are still found beside the new regen effect.
			EXPECT_EQ(derived.GetRegenEffect(N("ice")), N("frost"));
			EXPECT_EQ(derived.GetHitEffect(N("ice"), N("metal"), true), N("chips"));
		}

		TEST(MaterialDefinitionTest, DamageTextureIndexIsClampedToTheList)
		{
			// The list is split evenly over 0 to 1. With four textures 0.24 * 4 = 0.96 gives t0,
			// 0.25 * 4 = 1 gives t1 and 0.99 * 4 = 3.96 gives t3. At 1.0 the product is 4, one
			// past the end, so the index has to be held at 3.
			const auto rock = test::ParseDefinition<MaterialDefinition>(R"(<Material><DamageTextures>
				<Texture>t0</Texture><Texture>t1</Texture><Texture>t2</Texture><Texture>t3</Texture>
				</DamageTextures><Theme Id="bare"/></Material>)");
			const float nan = std::numeric_limits<float>::quiet_NaN();
			const float inf = std::numeric_limits<float>::infinity();
			struct Case
			{
				float fraction;
				const char* texture;
			};
			// Converting a float that is NaN or outside the integer's range is undefined behaviour
			// in C++, so the clamp has to come before the conversion. NaN is expected to give the
			// first texture.
			const std::vector<Case> cases = {{0.0f, "t0"}, {0.24f, "t0"}, {0.25f, "t1"}, {0.99f, "t3"}, {1.0f, "t3"},
				{7.0f, "t3"}, {-0.5f, "t0"}, {nan, "t0"}, {1e30f, "t3"}, {-1e30f, "t0"}, {inf, "t3"}, {-inf, "t0"}};
			for (const Case& c : cases)
			{
				EXPECT_EQ(rock.GetDamageTexture(None, c.fraction), N(c.texture)) << c.fraction;
				EXPECT_EQ(rock.GetDamageTexture(N("unknown"), c.fraction), N(c.texture)) << c.fraction;
			}
			// At 0.5 the base list would give t2, but a declared theme answers from its own list
			// even if that is empty, and an empty list gives the error texture.
			EXPECT_EQ(rock.GetDamageTexture(N("bare"), 0.5f), N("Textures/error")) << "the theme's own empty list";
			EXPECT_EQ(MaterialDefinition().GetDamageTexture(None, 0.5f), N("Textures/error"));

			// By default textures are appended to the template's list: t4 becomes the fifth, so
			// 1.0 now ends there and not at t3.
			const auto appended = test::ParseDefinitionOver(
				rock, "<Material><DamageTextures><Texture>t4</Texture></DamageTextures></Material>");
			EXPECT_EQ(appended.GetDamageTexture(None, 1.0f), N("t4"));
			// With Inherit="false" the template's four textures are dropped first, so the single
			// new one already answers at 0.
			const auto replaced = test::ParseDefinitionOver(
				rock, R"(<Material><DamageTextures Inherit="false"><Texture>only</Texture></DamageTextures></Material>)");
			EXPECT_EQ(replaced.GetDamageTexture(None, 0.0f), N("only"));
		}

		// A missing required item is not skipped: Load throws, and the same reason is logged once
		// as a warning and once as fatal.
		TEST(MaterialDefinitionTest, MissingRequiredItemEndsTheLoad)
		{
			struct Case
			{
				// Distinct for each case, as the cases load into one shared table.
				const char* name;
				const char* body;
				const char* reason;
			};
			// The reason gives the full path from the file's root element, with @ before an
			// attribute. In the feedback case a Cue alone is not enough, since Effect is required.
			const std::vector<Case> cases = {
				{"mdt_theme", "<Theme/>", "Missing attribute: /MaterialDefinitions/Material/Theme/@Id"},
				{"mdt_feedback", R"(<HitFeedback DamageMaterialType="fist"><Cue>c</Cue></HitFeedback>)",
					"Missing node: /MaterialDefinitions/Material/HitFeedback/Effect"},
				{"mdt_walk", R"(<WalkEffect Effect="e"/>)",
					"Missing attribute: /MaterialDefinitions/Material/WalkEffect/@OtherMaterial"},
				{"mdt_hit", R"(<HitEffect DamageMaterialType="fist"/>)",
					"Missing attribute: /MaterialDefinitions/Material/HitEffect/@Effect"},
			};
			for (const Case& c : cases)
			{
				// The file has to be written before Load reads it, and the capture has to exist
				// before Load logs. FileHandler is set up again in each case because each has its
				// own folder.
				test::TempFolder root;
				root.Write("Bundle/Definitions/materials.xml", std::string("<MaterialDefinitions><Material Name=\"") +
																   c.name + "\">" + c.body +
																   "</Material></MaterialDefinitions>");
				test::LogCapture log;
				FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
				auto& table = DefinitionTable<MaterialDefinition>::Instance();
				EXPECT_THROW(table.Load(table.GetFileName()), FatalError) << c.name;
				const std::string reason = std::string("definition '") + c.name +
										   "' in file 'Definitions/materials.xml', reason: " + c.reason + "\n";
				EXPECT_TRUE(log.Contains("WARNING: Could not read Material " + reason)) << c.name;
				EXPECT_TRUE(log.Contains("FATAL: Could not read Material " + reason)) << c.name;
			}
		}

		TEST(LiquidDefinitionTest, FieldsAndPeriodicDamage)
		{
			const auto plain = test::ParseDefinition<LiquidDefinition>("<Liquid/>");
			// Without any child elements the cooldown and the multipliers are 1, not 0.
			EXPECT_EQ(plain.periodicDamageCooldown, 1.0f);
			EXPECT_EQ(plain.periodicDamage, DamageParameters());
			EXPECT_EQ(plain.gravityMultiplier, 1.0f);
			EXPECT_EQ(plain.airResistanceMultiplier, 1.0f);

			const auto lava = test::ParseDefinition<LiquidDefinition>(R"(<Liquid>
				<GravityMultiplier>0.5</GravityMultiplier><RefillsPlayerWater>true</RefillsPlayerWater>
				<EnterEffect>splash</EnterEffect><FadeOffset>3</FadeOffset>
				<PeriodicDamage Cooldown="0.25"><Amount>7</Amount></PeriodicDamage></Liquid>)");
			EXPECT_EQ(lava.gravityMultiplier, 0.5f);
			EXPECT_TRUE(lava.refillsPlayerWater);
			EXPECT_EQ(lava.enterEffect, N("splash"));
			EXPECT_EQ(lava.fadeOffset, 3.0f);
			EXPECT_EQ(lava.periodicDamageCooldown, 0.25f);
			// Only the amount is changed from the defaults, so comparing whole records also shows
			// that reading Amount left the other compared fields alone.
			DamageParameters expected;
			expected.amount = 7.0f;
			EXPECT_EQ(lava.periodicDamage, expected);

			// A PeriodicDamage element that gives neither Amount nor Cooldown changes nothing: 7
			// and 0.25 stay, and the cooldown doesn't return to its default of 1.
			const auto derived = test::ParseDefinitionOver(lava, "<Liquid><PeriodicDamage/></Liquid>");
			EXPECT_EQ(derived.periodicDamage, expected) << "the template's damage stays";
			EXPECT_EQ(derived.periodicDamageCooldown, 0.25f);
		}

		TEST(ForegroundLiquidDefinitionTest, DirectionIsMadeAUnitVector)
		{
			struct Case
			{
				const char* direction;
				fpVector2 expected;
			};
			// The vector 3 4 has length 5 and becomes 0.6, 0.8. A zero vector has no direction and
			// stays zero, where dividing by its length would give NaN. A space and a semicolon
			// both separate the components, and empty text reads as zero.
			const std::vector<Case> cases = {
				{"3 4", {0.6f, 0.8f}}, {"0 0", {0.0f, 0.0f}}, {"0;-2", {0.0f, -1.0f}}, {"", {0.0f, 0.0f}}};
			for (const Case& c : cases)
			{
				// The temporary string lives until the end of the full expression, so the pointer
				// from c_str() is valid while the parser reads it.
				const auto liquid = test::ParseDefinition<ForegroundLiquidDefinition>(
					(std::string("<ForegroundLiquid><Entity>drip</Entity><Direction>") + c.direction +
						"</Direction></ForegroundLiquid>")
						.c_str());
				// Normalising rounds, so the components are compared within a tolerance.
				EXPECT_NEAR(liquid.direction.x, c.expected.x, 1e-6f) << c.direction;
				EXPECT_NEAR(liquid.direction.y, c.expected.y, 1e-6f) << c.direction;
				EXPECT_EQ(liquid.entity, N("drip"));
			}
			EXPECT_EQ(test::ParseDefinition<ForegroundLiquidDefinition>("<ForegroundLiquid/>").direction,
				(fpVector2{0.0f, 0.0f}));
		}
	}
}
