/*
 * Checks how speaking styles are read and what their table gives when it has no default style. The
 * first three tests parse text in memory through ReadStyle, over the defaults or over a base
 * style, and compare the fields. The last one writes a file, points FileHandler at it and fills a
 * table of its own before asking for the default. Inheritance works per attribute and not per
 * element, so an element that is present can still leave part of the template's values in place.
 */
#include "Game/Definitions/SpeakingStyleDefinition.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The content is wrapped in a complete element; start holds the values that remain where
		// the content says nothing.
		SpeakingStyleDefinition ReadStyle(const std::string& content, const SpeakingStyleDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<SpeakingStyle Name=\"s\">" + content + "</SpeakingStyle>");
		}

		// Alpha is 0 as well, so an unset color differs from opaque black.
		const Color4 Clear{0.0f, 0.0f, 0.0f, 0.0f};

		TEST(SpeakingStyleDefinition, AStyleWithOnlyAVoiceCueHasTheDefaults)
		{
			const SpeakingStyleDefinition style = ReadStyle("<Voice Cue=\"hum\"/>");
			EXPECT_STREQ(style.voiceCue.c_str(), "hum");
			EXPECT_FLOAT_EQ(style.voiceSpeed, 1.0f);
			EXPECT_FLOAT_EQ(style.maximumTextWidth, 1000.0f);
			EXPECT_FLOAT_EQ(style.minimumTextWidth, 0.0f);
			EXPECT_EQ(style.textColor, Clear);
			EXPECT_EQ(style.nameColor, Clear);
			EXPECT_EQ(style.readMoreColor, Clear);
			EXPECT_TRUE(style.backgroundFrame.empty());
			EXPECT_TRUE(style.backgroundInset.IsZero());
		}

		TEST(SpeakingStyleDefinition, ReadsEveryFieldFromItsElementOrAttribute)
		{
			// Rectangles and colors are written with different separators on purpose of coverage:
			// semicolons, commas and spaces split the numbers alike. The numbers " 9" and " 500"
			// start with a space and still read as 9 and 500.
			const SpeakingStyleDefinition style = ReadStyle(
				"<Background Frame=\"box\" Inset=\"1;2;3;4\"/>"
				"<NameTag Frame=\"tag\" Inset=\"5,6,7,8\" OffsetTop=\" 9\" OffsetBottom=\"10\"/>"
				"<Pointer Texture=\"arrow\" Offset=\"11\"/><Voice Cue=\"hum\" Speed=\"1.5\"/>"
				"<TextColor>1;0;0;1</TextColor><NameColor>0 1 0 1</NameColor><ReadMoreColor>0,0,1</ReadMoreColor>"
				"<MinimumTextWidth>100</MinimumTextWidth><MaximumTextWidth> 500</MaximumTextWidth>");
			EXPECT_STREQ(style.backgroundFrame.c_str(), "box");
			EXPECT_EQ(style.backgroundInset, (fpRect{1, 2, 3, 4}));
			EXPECT_STREQ(style.nameTagFrame.c_str(), "tag");
			EXPECT_EQ(style.nameTagInset, (fpRect{5, 6, 7, 8}));
			EXPECT_FLOAT_EQ(style.nameTagOffsetTop, 9.0f);
			EXPECT_FLOAT_EQ(style.nameTagOffsetBottom, 10.0f);
			EXPECT_STREQ(style.pointerTexture.c_str(), "arrow");
			EXPECT_FLOAT_EQ(style.pointerOffset, 11.0f);
			EXPECT_FLOAT_EQ(style.voiceSpeed, 1.5f);
			EXPECT_EQ(style.textColor, (Color4{1, 0, 0, 1}));
			EXPECT_EQ(style.nameColor, (Color4{0, 1, 0, 1}));
			// Three numbers fill the first three channels, and the fourth stays 0 rather than
			// becoming 1.
			EXPECT_EQ(style.readMoreColor, (Color4{0, 0, 1, 0}));
			EXPECT_FLOAT_EQ(style.minimumTextWidth, 100.0f);
			EXPECT_FLOAT_EQ(style.maximumTextWidth, 500.0f);
		}

		TEST(SpeakingStyleDefinition, AbsentElementsAndAttributesKeepTheTemplatesValues)
		{
			const SpeakingStyleDefinition base = ReadStyle(
				"<Background Frame=\"box\" Inset=\"1;2;3;4\"/><Voice Cue=\"hum\" Speed=\"2\"/>"
				"<TextColor>1;1;1;1</TextColor><MaximumTextWidth>400</MaximumTextWidth>");
			// Background and Voice are both present here, but without Inset and Speed. Those two
			// keep 1;2;3;4 and 2 from the base, while Frame and Cue change.
			const SpeakingStyleDefinition style =
				ReadStyle("<Background Frame=\"other\"/><Voice Cue=\"buzz\"/>", base);
			EXPECT_STREQ(style.backgroundFrame.c_str(), "other");
			EXPECT_EQ(style.backgroundInset, (fpRect{1, 2, 3, 4}));
			EXPECT_STREQ(style.voiceCue.c_str(), "buzz");
			EXPECT_FLOAT_EQ(style.voiceSpeed, 2.0f);
			EXPECT_EQ(style.textColor, (Color4{1, 1, 1, 1}));
			EXPECT_FLOAT_EQ(style.maximumTextWidth, 400.0f);
		}

		TEST(SpeakingStyleDefinition, WithoutADefaultStyleEveryGetDefaultReportsAndGivesTheSameRecord)
		{
			test::TempFolder root;
			root.Write("Bundle/Definitions/speaking_styles.xml",
				"<SpeakingStyleDefinitions><SpeakingStyle Name=\"robot\"><Voice Cue=\"beep\"/></SpeakingStyle>"
				"</SpeakingStyleDefinitions>");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			// A local table keeps the "robot" record out of the one the program shares.
			DefinitionTable<SpeakingStyleDefinition> table(
				"SpeakingStyleDefinitions", "SpeakingStyle", "@Name", "Definitions/speaking_styles.xml", 3);
			table.ParseFile("Definitions/speaking_styles.xml");
			ASSERT_EQ(table.Size(), 1u);

			// Created after ParseFile, so the list below holds what the two GetDefault calls
			// report.
			test::LogCapture log;
			const SpeakingStyleDefinition& first = table.GetDefault();
			const SpeakingStyleDefinition& second = table.GetDefault();
			EXPECT_EQ(&first, &second);
			// The message appears twice, once per call: the first miss does not silence the
			// second.
			EXPECT_EQ(log.Problems(), (std::vector<std::string>(2, "ERROR: SpeakingStyleDefinitions 'default' not found.\n")));
			EXPECT_TRUE(first.voiceCue.empty());
			EXPECT_FLOAT_EQ(first.voiceSpeed, 1.0f);
			EXPECT_FLOAT_EQ(first.maximumTextWidth, 1000.0f);
		}
	}
}
