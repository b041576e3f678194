/*
 * Checks how text formats, text items and text settings are read from XML: their fields, their
 * defaults, what a template passes on and what is logged. A small helper class writes records to a
 * temporary bundle file and loads them into a table of its own. The tests then fetch records by
 * name and compare them, with the log capture created before the table so that it sees the whole
 * load.
 */
#include "Common/Definitions/TextFormatDefinition.h"
#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Definitions/TextSettingsDefinition.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		// A table of its own per test, shaped as the program's.
		template<class T>
		class TextDefinitionTable
		{
		public:
			// table_ is built from the parameters and not from the members, because file_ is
			// declared after it and does not exist yet at that point.
			TextDefinitionTable(const char* root, const char* item, const char* file) : root_(root), table_(root, item, "@Name", file, 0), file_(file) {}

			// Writes the records inside the root element, points FileHandler at the folder and
			// loads. The returned table belongs to this object, so records taken from it must not
			// be used after the object is gone.
			const DefinitionTable<T>& Load(const std::string& records)
			{
				folder_.Write("Bundle/" + file_, "<" + root_ + ">" + records + "</" + root_ + ">");
				FileHandler::Initialize(folder_.String() + "/Bundle", folder_.String() + "/Save");
				table_.Load(file_);
				return table_;
			}

		private:
			std::string root_;
			DefinitionTable<T> table_;
			std::string file_;
			test::TempFolder folder_;
		};

		// The result refers into the caller's table, which therefore has to outlive it.
		const TextFormatDefinition& LoadFormats(TextDefinitionTable<TextFormatDefinition>& table, const std::string& records, const char* name)
		{
			return table.Load(records).Get(InternString(name));
		}

		TEST(TextFormatDefinitionTest, FieldsComeFromChildrenAndTheTemplate)
		{
			test::LogCapture log;
			TextDefinitionTable<TextFormatDefinition> table("TextFormatDefinitions", "TextFormat", "Definitions/textformats.xml");
			// "base" sets each of the fields checked below, "child" changes only the scale, and
			// "invisible" has an alpha of 0 to bring out the warning.
			const auto& formats = table.Load(R"(
				<TextFormat Name="base">
					<Font>title</Font><Color>1;0.5;0;1</Color><Scale> 1.5</Scale><OffsetY>-2</OffsetY>
					<Shake Amplitude="0.1" Frequency="4"/>
					<WaveHorizontal Frequency="2" Amplitude="0.25"/><WaveVertical Frequency="3" Amplitude="0.5"/>
					<IntroAnimation>instant</IntroAnimation><PostDialogWait>0.75</PostDialogWait>
					<SynchronizeAnimation>true</SynchronizeAnimation>
				</TextFormat>
				<TextFormat Name="child" Template="base"><Scale>2</Scale></TextFormat>
				<TextFormat Name="invisible"><Color>1;1;1;0</Color></TextFormat>)");

			const TextFormatDefinition& base = formats.Get(InternString("base"));
			EXPECT_STREQ(base.Font.c_str(), "title");
			EXPECT_EQ(base.Color, (Color4{1.0f, 0.5f, 0.0f, 1.0f}));
			EXPECT_TRUE(base.ColorGiven);
			EXPECT_EQ(base.Scale, 1.5f);
			EXPECT_EQ(base.OffsetY, -2.0f);
			// Exact comparison works here because 0.1 in the text and 0.1f in the code both round
			// to the nearest float.
			EXPECT_EQ(base.ShakeAmplitude, 0.1f);
			EXPECT_EQ(base.ShakeFrequency, 4.0f);
			EXPECT_EQ(base.WaveHorizontalFrequency, 2.0f);
			EXPECT_EQ(base.WaveHorizontalAmplitude, 0.25f);
			EXPECT_EQ(base.WaveVerticalFrequency, 3.0f);
			EXPECT_EQ(base.WaveVerticalAmplitude, 0.5f);
			EXPECT_EQ(base.IntroAnimation, FontLayoutIntroAnimation::Instant);
			EXPECT_EQ(base.PostDialogWait, 0.75f);
			EXPECT_TRUE(base.SynchronizeAnimation);

			// The inherited colour is kept but not counted as given here.
			const TextFormatDefinition& child = formats.Get(InternString("child"));
			EXPECT_EQ(child.Scale, 2.0f);
			EXPECT_EQ(child.Color, base.Color);
			EXPECT_FALSE(child.ColorGiven);
			EXPECT_EQ(child.IntroAnimation, FontLayoutIntroAnimation::Instant);

			// Only "invisible" may warn. "child" gives no colour itself, yet its inherited alpha
			// of 1 keeps it quiet, so the total stays at one problem.
			EXPECT_EQ(log.CountContaining("WARNING: Textformat name=invisible: Color not specified or alpha is zero; "
										  "text will be invisible"),
				1u);
			EXPECT_EQ(log.Problems().size(), 1u) << ::testing::PrintToString(log.Problems());
		}

		TEST(TextFormatDefinitionTest, IntroAnimationWords)
		{
			struct Case
			{
				const char* text;
				FontLayoutIntroAnimation expected;
				const char* error;  // null: no error
			};
			// The template gives "instant"; what does not read as one whole word keeps it.
			const Case cases[] = {
				{"fade", FontLayoutIntroAnimation::Fade, nullptr},
				{" no_change", FontLayoutIntroAnimation::NoChange, nullptr},
				{"Fade", FontLayoutIntroAnimation::NoChange, "ERROR: Failed to parse enum: Fade\n"},
				{"fade slowly", FontLayoutIntroAnimation::Instant, nullptr},
				{"", FontLayoutIntroAnimation::Instant, "ERROR: Failed to parse enum: \n"},
			};
			for (const Case& c : cases)
			{
				// A new log and table for each case, since the names "base" and "f" are used again
				// and the errors are counted per case.
				test::LogCapture log;
				TextDefinitionTable<TextFormatDefinition> table("TextFormatDefinitions", "TextFormat", "Definitions/textformats.xml");
				const TextFormatDefinition& format = LoadFormats(table,
					std::string(R"(<TextFormat Name="base"><IntroAnimation>instant</IntroAnimation></TextFormat>)") +
						R"(<TextFormat Name="f" Template="base"><IntroAnimation>)" + c.text + "</IntroAnimation></TextFormat>",
					"f");
				EXPECT_EQ(format.IntroAnimation, c.expected) << c.text;
				// The expected error ends with a newline, so the one for empty text matches only
				// when no word follows the colon.
				if (c.error)
					EXPECT_EQ(log.CountContaining(c.error), 1u) << c.text << ::testing::PrintToString(log.Lines());
				else
					EXPECT_TRUE(log.Problems().empty()) << c.text << ::testing::PrintToString(log.Problems());
			}
		}

		TEST(TextItemDefinitionTest, FieldsAndDefaults)
		{
			test::LogCapture log;
			TextDefinitionTable<TextItemDefinition> table("TextItemDefinitions", "TextItem", "Definitions/textitems.xml");
			// "plain" shows the defaults, "coin" sets every field checked here, with a flag
			// written as 1 and a negative offset.
			const auto& items = table.Load(R"(
				<TextItem Name="plain"/>
				<TextItem Name="coin"><Image>UI/coin</Image><CenterOffsetY>-3</CenterOffsetY><Scale>0.5</Scale><Tintable>1</Tintable></TextItem>)");
			const TextItemDefinition& plain = items.Get(InternString("plain"));
			EXPECT_STREQ(plain.Image.c_str(), "");
			EXPECT_EQ(plain.CenterOffsetY, 0);
			EXPECT_EQ(plain.Scale, 1.0f);
			EXPECT_FALSE(plain.Tintable);
			const TextItemDefinition& coin = items.Get(InternString("coin"));
			EXPECT_STREQ(coin.Image.c_str(), "UI/coin");
			EXPECT_EQ(coin.CenterOffsetY, -3);
			EXPECT_EQ(coin.Scale, 0.5f);
			EXPECT_TRUE(coin.Tintable);
		}

		TEST(TextSettingsDefinitionTest, EmptyEntryHasOneScaleAndThreeAttempts)
		{
			test::LogCapture log;
			TextDefinitionTable<TextSettingsDefinition> table("TextSettingsDefinitions", "TextSettings", "Definitions/textsettings.xml");
			// "empty" shows the defaults. Its smallest dynamic scale equals its base scale, both
			// 1.
			const auto& settings = table.Load(R"(
				<TextSettings Name="empty"/>
				<TextSettings Name="fit"><Font>small</Font><BaseScale>1.2</BaseScale><DynamicScaleMin>0.6</DynamicScaleMin><DynamicScaleAttempts>5</DynamicScaleAttempts></TextSettings>)");
			const TextSettingsDefinition& empty = settings.Get(InternString("empty"));
			EXPECT_STREQ(empty.Font.c_str(), "");
			EXPECT_EQ(empty.BaseScale, 1.0f);
			EXPECT_EQ(empty.DynamicScaleMin, 1.0f);
			EXPECT_EQ(empty.DynamicScaleAttempts, 3);
			const TextSettingsDefinition& fit = settings.Get(InternString("fit"));
			EXPECT_STREQ(fit.Font.c_str(), "small");
			// Written as 1.2f because a plain 1.2 is a double and would not compare equal to the
			// float field.
			EXPECT_EQ(fit.BaseScale, 1.2f);
			EXPECT_EQ(fit.DynamicScaleMin, 0.6f);
			EXPECT_EQ(fit.DynamicScaleAttempts, 5);
		}
	}
}
