/*
 * Checks how a cutscene's XML becomes its settings and its list of entries, and what a second read
 * does to values that are already there. ReadCutscene runs the parser on a short piece of content
 * over a start definition, which is a default one or, for a template, the result of an earlier
 * read. The text line tests also depend on the current line lookup: with one in place, missing
 * keys are reported at parse time, without one they are not.
 */
#include "Game/Definitions/CutsceneDefinition.h"

#include "Common/Shared/LineLookup.h"
#include "Support/DefinitionParsing.h"
#include "Support/FakeLineLookup.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The wrapper element carries no name, so a test that needs one in a message has to set it
		// on start.
		CutsceneDefinition ReadCutscene(const std::string& content, const CutsceneDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<CutsceneDefinition>" + content + "</CutsceneDefinition>");
		}

		std::vector<std::string> EntryNames(const CutsceneDefinition& cutscene)
		{
			std::vector<std::string> names;
			for (const CutsceneEntry& entry : cutscene.entries)
				names.push_back(entry.name);
			return names;
		}

		TEST(CutsceneDefinition, ReadsTheRecordsFieldsAndKeepsDefaultsForMissingOnes)
		{
			const CutsceneDefinition cutscene = ReadCutscene(
				"<SpriteSet>Cutscenes/intro</SpriteSet><Sprite>movie</Sprite>"
				"<Music Volume=\" 0.5\" Looping=\"true\">intro_theme</Music><SkipToTag>skip</SkipToTag>"
				"<Credits Music=\"credits\" StartTag=\"cs\" EndTag=\"ce\" MusicVolume=\"0.25\"/>"
				"<Ranking StartTag=\"rs\" EndTag=\"re\"/>"
				"<Bloom Enabled=\"1\" Power=\"4\"/>");
			EXPECT_TRUE(cutscene.spriteSet.Equals("Cutscenes/intro"));
			EXPECT_TRUE(cutscene.sprite.Equals("movie"));
			EXPECT_TRUE(cutscene.music.Equals("intro_theme"));
			// 0.5 and 0.25 are exact in binary, so plain equality holds for these floats.
			EXPECT_EQ(cutscene.volume, 0.5f);
			EXPECT_TRUE(cutscene.looping);
			EXPECT_EQ(cutscene.skipToTag, "skip");
			EXPECT_EQ(cutscene.credits.music, "credits");
			EXPECT_EQ(cutscene.credits.startTag, "cs");
			EXPECT_EQ(cutscene.credits.endTag, "ce");
			EXPECT_EQ(cutscene.credits.musicVolume, 0.25f);
			// A segment without a volume plays its music at full volume.
			EXPECT_EQ(cutscene.ranking.musicVolume, 1.0f);
			EXPECT_EQ(cutscene.loop.musicVolume, 1.0f);
			EXPECT_TRUE(cutscene.bloomEnabled);
			EXPECT_EQ(cutscene.bloom.power, 4.0f);
			// The Bloom element gave a Power but no blur size, so the default of 30 stays beside
			// the new value.
			EXPECT_EQ(cutscene.bloom.blurSize, 30.0f);
			EXPECT_TRUE(cutscene.subtitlesBlackBar);
			EXPECT_TRUE(cutscene.skippable);
			EXPECT_TRUE(cutscene.entries.empty());

			// A value-less Enabled turns a template's bloom off.
			EXPECT_FALSE(ReadCutscene("<Bloom Enabled=\"\"/>", cutscene).bloomEnabled);
			// Without the attribute the template's true is kept, so absent and empty are two
			// different things for Enabled.
			EXPECT_TRUE(ReadCutscene("<Bloom Power=\"2\"/>", cutscene).bloomEnabled);
			// An empty element clears the name; an empty SkipToTag leaves the tag.
			const CutsceneDefinition cleared = ReadCutscene("<Music/><SkipToTag/>", cutscene);
			EXPECT_TRUE(cleared.music.Equals(""));
			EXPECT_EQ(cleared.skipToTag, "skip");
		}

		TEST(CutsceneDefinition, FlagsReadTheirTextsFirstCharacter)
		{
			// A missing element keeps the default of true, while an empty one counts as false.
			// "true" and "1" switch the flag on, "no" and "0" off, and a blank before the 1 is
			// skipped.
			struct Case
			{
				const char* content;
				bool blackBar;
				bool skippable;
			} cases[] = {
				{"", true, true},
				{"<SubtitlesBlackBar>no</SubtitlesBlackBar>", false, true},
				{"<SubtitlesBlackBar>true</SubtitlesBlackBar>", true, true},
				{"<Skippable/>", true, false},
				{"<Skippable>0</Skippable>", true, false},
				{"<Skippable> 1</Skippable>", true, true},
			};
			for (const Case& c : cases)
			{
				const CutsceneDefinition cutscene = ReadCutscene(c.content);
				EXPECT_EQ(cutscene.subtitlesBlackBar, c.blackBar) << c.content;
				EXPECT_EQ(cutscene.skippable, c.skippable) << c.content;
			}
		}

		TEST(CutsceneDefinition, TemplateEntriesComeFirstAndAreFoundFirst)
		{
			const CutsceneDefinition base = ReadCutscene(
				"<Entries><Entry Name=\"a\" Audio=\"base_a\"/><Entry Name=\"b\"/></Entries>");
			const CutsceneDefinition derived = ReadCutscene(
				"<Entries><Entry Name=\"a\" Audio=\"derived_a\"/><Entry Name=\"\" Audio=\"untagged\"/></Entries>", base);
			// New entries are appended to the template's and not merged by name, so "a" occurs
			// twice. FindEntry returns the first match, which is why a derived entry cannot
			// override one of the same name: "a" still gives base_a.
			EXPECT_EQ(EntryNames(derived), (std::vector<std::string>{"a", "b", "a", ""}));
			ASSERT_NE(derived.FindEntry("a"), nullptr);
			EXPECT_EQ(derived.FindEntry("a")->audio, "base_a");
			// An entry with an empty name can be looked up like the others; base has none, so the
			// same search there gives null.
			ASSERT_NE(derived.FindEntry(""), nullptr);
			EXPECT_EQ(derived.FindEntry("")->audio, "untagged");
			// Byte for byte: a prefix or a longer name is another name.
			EXPECT_EQ(derived.FindEntry("ab"), nullptr);
			EXPECT_EQ(base.FindEntry(""), nullptr);

			EXPECT_TRUE(ReadCutscene("<Entries/>").entries.empty());
		}

		TEST(CutsceneDefinition, BackgroundValuesCountOnlyWithAPicture)
		{
			// Scale names are matched with their case: "Fit" falls back to Stretch. With a missing
			// or empty Background the other attributes are ignored, so the last two cases end with
			// the defaults Stretch, NoAnimation, speed 0 and circle rate 1, although they ask for
			// fit.
			struct Case
			{
				const char* attributes;
				BackgroundScaleMode scale;
				BackgroundAnimateMode animate;
				fpVector2 speed;
				float circleRate;
			} cases[] = {
				{"Background=\"sky\" BackgroundScale=\"fit\"", BackgroundScaleMode::Fit, BackgroundAnimateMode::NoAnimation,
					{0.0f, 0.0f}, 1.0f},
				{"Background=\"sky\" BackgroundScale=\"Fit\"", BackgroundScaleMode::Stretch,
					BackgroundAnimateMode::NoAnimation, {0.0f, 0.0f}, 1.0f},
				{"Background=\"sky\" BackgroundScale=\"repeat_height\" BackgroundAnimate=\"uv\" "
				 "BackgroundAnimateSpeed=\"2,3\"",
					BackgroundScaleMode::RepeatHeight, BackgroundAnimateMode::Uv, {2.0f, 3.0f}, 1.0f},
				{"Background=\"sky\" BackgroundScale=\"repeat\" BackgroundAnimate=\"circle\" BackgroundAnimateCircle=\"0.5\"",
					BackgroundScaleMode::Repeat, BackgroundAnimateMode::Circle, {0.0f, 0.0f}, 0.5f},
				{"BackgroundScale=\"fit\" BackgroundAnimate=\"uv\" BackgroundAnimateSpeed=\"2,3\" "
				 "BackgroundAnimateCircle=\"4\"",
					BackgroundScaleMode::Stretch, BackgroundAnimateMode::NoAnimation, {0.0f, 0.0f}, 1.0f},
				{"Background=\"\" BackgroundScale=\"fit\" BackgroundAnimateCircle=\"4\"", BackgroundScaleMode::Stretch,
					BackgroundAnimateMode::NoAnimation, {0.0f, 0.0f}, 1.0f},
			};
			for (const Case& c : cases)
			{
				const CutsceneDefinition cutscene =
					ReadCutscene(std::string("<Entries><Entry Name=\"t\" ") + c.attributes + "/></Entries>");
				// Stops the test before entries[0] is read from an empty list.
				ASSERT_EQ(cutscene.entries.size(), 1u) << c.attributes;
				const CutsceneBackground& background = cutscene.entries[0].background;
				EXPECT_EQ(background.scaleMode, c.scale) << c.attributes;
				EXPECT_EQ(background.animateMode, c.animate) << c.attributes;
				EXPECT_EQ(background.animateSpeed.x, c.speed.x) << c.attributes;
				EXPECT_EQ(background.animateSpeed.y, c.speed.y) << c.attributes;
				EXPECT_EQ(background.animateCircleRate, c.circleRate) << c.attributes;
			}
		}

		TEST(CutsceneDefinition, TextLinesKeepTheirOrderAndAMissingKeyOnlyWarns)
		{
			// The lookup has to be in place while parsing, so it is declared before the read. It
			// knows intro.one alone, so of the three texts the second and the nameless third are
			// reported.
			test::FakeLines lines(std::map<std::string, std::string>{{"intro.one", "One"}});
			test::LogCapture log;
			CutsceneDefinition start;
			start.name = InternString("intro");
			const CutsceneDefinition cutscene = ReadCutscene(
				"<Entries><Entry Name=\"t\"><Texts StartOffset=\"1\">"
				"<Text Name=\"intro.one\" Duration=\"2\"/><Text Name=\"intro.two\" Duration=\"3\"/><Text/>"
				"</Texts></Entry><Entry Name=\"u\"/></Entries>",
				start);
			ASSERT_EQ(cutscene.entries.size(), 2u);
			const CutsceneEntry& entry = cutscene.entries[0];
			EXPECT_EQ(entry.startOffset, 1.0f);
			ASSERT_EQ(entry.texts.size(), 3u);
			EXPECT_EQ(entry.texts[0].key, "intro.one");
			EXPECT_EQ(entry.texts[0].duration, 2.0f);
			EXPECT_EQ(entry.texts[1].key, "intro.two");
			EXPECT_EQ(entry.texts[1].duration, 3.0f);
			// A Text without attributes is kept as well, with an empty key and a duration of 0, so
			// positions in texts match the elements in the XML.
			EXPECT_EQ(entry.texts[2].key, "");
			EXPECT_EQ(entry.texts[2].duration, 0.0f);
			EXPECT_EQ(cutscene.entries[1].startOffset, 0.0f);
			EXPECT_EQ(log.Problems(), (std::vector<std::string>{
										  "WARNING: Missing line \"intro.two\" in movie definition: intro\n\n",
										  "WARNING: Missing line \"\" in movie definition: intro\n\n",
									  }));
		}

		// The start-up reads the movies before any language is loaded: their
		// lines are kept without a warning each, to be looked up when shown.
		TEST(CutsceneDefinition, TextLinesReadBeforeAnyLanguageAreKeptWithoutAWarning)
		{
			// A lookup left behind by another test would make the read below warn, so the test
			// stops here in that case.
			ASSERT_EQ(GetLineLookup(), nullptr);
			test::LogCapture log;
			const CutsceneDefinition cutscene = ReadCutscene(
				"<Entries><Entry Name=\"dawn\"><Texts><Text Name=\"dawn.one\" Duration=\"4\"/>"
				"<Text Name=\"dawn.two\" Duration=\"4\"/></Texts></Entry></Entries>");
			ASSERT_EQ(cutscene.entries.size(), 1u);
			ASSERT_EQ(cutscene.entries[0].texts.size(), 2u);
			EXPECT_EQ(cutscene.entries[0].texts[1].key, "dawn.two");
			EXPECT_EQ(log.Problems(), std::vector<std::string>{});
		}
	}
}
