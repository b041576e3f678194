#include "Game/Definitions/EarthquakeDefinition.h"
#include "Game/Definitions/GameAudioCueDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"
#include "Game/Definitions/ScreenFlashDefinition.h"
#include "Game/Definitions/TimeEffectDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		std::vector<std::string> NoProblems() { return {}; }

		TEST(EarthquakeDefinitionTest, FieldsAndTheirDefaults)
		{
			const auto defaults = test::ParseDefinition<EarthquakeDefinition>("<Earthquake/>");
			EXPECT_EQ(defaults.directionMask, (fpVector2{1.0f, 1.0f}));
			EXPECT_EQ(defaults.volume, 1.0f);
			EXPECT_EQ(defaults.rumbleStrength, 1.0f);

			// A rumble element without text still carries its attributes.
			const auto quake = test::ParseDefinition<EarthquakeDefinition>(R"(<Earthquake>
				<ShakeAmplitude>12</ShakeAmplitude><ShakeSpeed>30</ShakeSpeed><Duration>2</Duration>
				<SoundId>rumble_loop</SoundId><Volume>0.5</Volume><Pitch>0.8</Pitch>
				<SoundFadeIn>0.1</SoundFadeIn><SoundFadeOut>0.3</SoundFadeOut>
				<Rumble Strength="0.4" Cooldown="0.25"/>
				<Stagger Slowdown="0.5" Amount="2" MinAmount="0.1"/>
				<Falloff Range="600" Clamp="100" Cutoff="900"/>
				<DirectionMask>0 1</DirectionMask></Earthquake>)");
			EXPECT_EQ(quake.shakeAmplitude, 12.0f);
			EXPECT_EQ(quake.shakeSpeed, 30.0f);
			EXPECT_EQ(quake.duration, 2.0f);
			EXPECT_EQ(quake.soundId, InternString("rumble_loop"));
			EXPECT_EQ(quake.volume, 0.5f);
			EXPECT_EQ(quake.pitch, 0.8f);
			EXPECT_EQ(quake.soundFadeIn, 0.1f);
			EXPECT_EQ(quake.soundFadeOut, 0.3f);
			EXPECT_TRUE(quake.rumble.empty());
			EXPECT_EQ(quake.rumbleStrength, 0.4f);
			EXPECT_EQ(quake.rumbleCooldown, 0.25f);
			EXPECT_EQ(quake.staggerSlowdown, 0.5f);
			EXPECT_EQ(quake.staggerAmount, 2.0f);
			EXPECT_EQ(quake.staggerMinAmount, 0.1f);
			EXPECT_EQ(quake.falloffRange, 600.0f);
			EXPECT_EQ(quake.falloffClamp, 100.0f);
			EXPECT_EQ(quake.falloffCutoff, 900.0f);
			EXPECT_EQ(quake.directionMask, (fpVector2{0.0f, 1.0f}));
		}

		TEST(ScreenFlashDefinitionTest, ColourTimeAndFlags)
		{
			const auto flash = test::ParseDefinition<ScreenFlashDefinition>(R"(<ScreenFlash><Color>1 0.5 0</Color>
				<Time>0.2</Time><AfterUI>1</AfterUI><PhotosensitivityHazard>true</PhotosensitivityHazard></ScreenFlash>)");
			EXPECT_EQ(flash.color, (Color4{1.0f, 0.5f, 0.0f, 0.0f}));
			EXPECT_EQ(flash.time, 0.2f);
			EXPECT_TRUE(flash.afterUI);
			EXPECT_TRUE(flash.photosensitivityHazard);
		}

		TEST(TimeEffectDefinitionTest, CurvesAreReadEveryTimeAndABadNameGivesZero)
		{
			TimeEffectDefinition cubic;
			cubic.inEasing = MathTools::Cubic;
			cubic.outEasing = MathTools::Cubic;
			cubic.factor = 0.25f;
			struct Case
			{
				const char* xml;
				MathTools::InterpolationMethodEnum in;
				MathTools::InterpolationMethodEnum out;
				std::vector<std::string> problems;
			};
			const std::vector<Case> cases = {
				{"<TimeEffect/>", MathTools::Linear, MathTools::Linear, NoProblems()},
				{R"(<TimeEffect><InTransitionTime Easing="SmoothStep">0.5</InTransitionTime>
					<OutTransitionTime>1</OutTransitionTime></TimeEffect>)",
					MathTools::SmoothStep, MathTools::Linear, NoProblems()},
				{R"(<TimeEffect><InTransitionTime Easing="smoothstep"/><OutTransitionTime Easing=""/></TimeEffect>)",
					MathTools::Zero, MathTools::Zero,
					{"ERROR: Failed to parse enum: smoothstep\n", "ERROR: Failed to parse enum: \n"}},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const auto effect = test::ParseDefinitionOver(cubic, c.xml);
				EXPECT_EQ(effect.inEasing, c.in) << c.xml;
				EXPECT_EQ(effect.outEasing, c.out) << c.xml;
				EXPECT_EQ(effect.factor, 0.25f) << c.xml;
				EXPECT_EQ(log.Problems(), c.problems) << c.xml;
			}
			const auto effect = test::ParseDefinition<TimeEffectDefinition>(R"(<TimeEffect><Factor>0.1</Factor>
				<Prio>3</Prio><InTransitionTime>0.5</InTransitionTime><Duration>2</Duration>
				<OutTransitionTime>1</OutTransitionTime><RequireSignalToEnd>1</RequireSignalToEnd></TimeEffect>)");
			EXPECT_EQ(effect.factor, 0.1f);
			EXPECT_EQ(effect.prio, 3);
			EXPECT_EQ(effect.inTransitionTime, 0.5f);
			EXPECT_EQ(effect.duration, 2.0f);
			EXPECT_EQ(effect.outTransitionTime, 1.0f);
			EXPECT_TRUE(effect.requireSignalToEnd);
		}

		TEST(ParticleEffectDefinitionTest, OrderingIsOneExactWordAndTheEffectDefaultsToTheOwnName)
		{
			ParticleEffectDefinition middle;
			middle.ordering = ParticleEffectDefinition::Ordering::Middle;
			using Ordering = ParticleEffectDefinition::Ordering;
			struct Case
			{
				const char* xml;
				Ordering ordering;
			};
			const std::vector<Case> cases = {
				{"<P/>", Ordering::Middle},
				{"<P><Ordering>behind</Ordering></P>", Ordering::Behind},
				{"<P><Ordering>front</Ordering></P>", Ordering::Front},
				{"<P><Ordering>Behind</Ordering></P>", Ordering::Middle},
				{"<P><Ordering> behind</Ordering></P>", Ordering::Middle},
			};
			for (const Case& c : cases)
				EXPECT_EQ(test::ParseDefinitionOver(middle, c.xml).ordering, c.ordering) << c.xml;

			ParticleEffectDefinition own;
			own.name = InternString("torch_flame");
			test::ParseInto(own, "<P><IsLit>1</IsLit><HideInFoW>1</HideInFoW><CustomRenderingPriority>-4</CustomRenderingPriority></P>");
			EXPECT_EQ(own.GetParticleEffect(), InternString("torch_flame"));
			EXPECT_TRUE(own.isLit && own.hideInFoW);
			EXPECT_FALSE(own.isLight || own.cutsceneFreeze || own.manualColorHandling);
			EXPECT_EQ(own.customRenderingPriority, -4);
			test::ParseInto(own, "<P><ParticleEffect>flame_big</ParticleEffect></P>");
			EXPECT_EQ(own.GetParticleEffect(), InternString("flame_big"));
		}

		TEST(GameAudioCueDefinitionTest, DistanceMultiplierNeverFallsBelowItsFloor)
		{
			struct Case
			{
				const char* xml;
				float multiplier;
				bool warned;
			};
			const std::vector<Case> cases = {
				{"<AudioCue/>", 1.0f, false},
				{R"(<AudioCue DistanceMultiplier="2.5"/>)", 2.5f, false},
				{R"(<AudioCue DistanceMultiplier="0"/>)", 0.00001f, true},
				{R"(<AudioCue DistanceMultiplier="-2"/>)", 0.00001f, true},
				{R"(<AudioCue DistanceMultiplier="0.000001"/>)", 0.00001f, false},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				GameAudioCueDefinition cue;
				cue.name = InternString("door_slam");
				test::ParseInto(cue, c.xml);
				EXPECT_EQ(cue.distanceMultiplier, c.multiplier) << c.xml;
				const std::vector<std::string> expected = c.warned
					? std::vector<std::string>{"WARNING: DistanceMultiplier <= 0 for AudioCue door_slam\n"}
					: NoProblems();
				EXPECT_EQ(log.Problems(), expected) << c.xml;
			}
		}

		// The sound files also hold the audio system's own sections, some with
		// elements of the same name.
		TEST(GameAudioCueDefinitionTest, CuesAreReadOnlyFromTheirSection)
		{
			auto& table = DefinitionTable<GameAudioCueDefinition>::Instance();
			const std::vector<std::string> problems = test::LoadTableFromText(table, R"(<Sounds>
				<AudioCues>
					<AudioCue Name="gacd_hit" DecayFactor="0.5" DecayRefreshRate="2" DistanceMultiplier="0"/>
					<AudioCue Name="gacd_step"><Sample File="step.ogg"/></AudioCue>
				</AudioCues>
				<Music><AudioCue Name="gacd_music"/></Music>
				<AudioCue Name="gacd_loose"/></Sounds>)");
			EXPECT_EQ(problems, (std::vector<std::string>{"WARNING: DistanceMultiplier <= 0 for AudioCue gacd_hit\n"}));
			EXPECT_EQ(table.Size(), 2u);
			const GameAudioCueDefinition* hit = table.Find(InternString("gacd_hit"));
			ASSERT_NE(hit, nullptr);
			EXPECT_EQ(hit->decayFactor, 0.5f);
			EXPECT_EQ(hit->decayRefreshRate, 2.0f);
			EXPECT_EQ(hit->distanceMultiplier, GameAudioCueDefinition::MinDistanceMultiplier);
			ASSERT_NE(table.Find(InternString("gacd_step")), nullptr);
			EXPECT_EQ(table.Find(InternString("gacd_step"))->distanceMultiplier, 1.0f);
			EXPECT_EQ(table.Find(InternString("gacd_music")), nullptr);
			EXPECT_EQ(table.Find(InternString("gacd_loose")), nullptr);
		}
	}
}
