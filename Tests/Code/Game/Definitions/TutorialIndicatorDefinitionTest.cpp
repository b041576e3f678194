/*
 * Checks how tutorial indicators are grouped into sets by input flavor, how a set is selected and
 * how a broken record ends a load. ReadIndicators parses text in memory, optionally over a
 * template, and Selected names the first indicator that a flavor leads to. The order of the sets
 * matters throughout, because it decides both which set wins and which one serves as the fallback.
 * The last test loads from a file and compares the reason in the exception with the one in the
 * log.
 */
#include "Game/Definitions/TutorialIndicatorDefinition.h"

#include "Common/Shared/Log.h"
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
		TutorialIndicatorDefinition ReadIndicators(const std::string& content,
			const TutorialIndicatorDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<Tutorial Name=\"t\">" + content + "</Tutorial>");
		}

		// The action of the first indicator the flavor selects, "" for none.
		std::string Selected(const TutorialIndicatorDefinition& tutorial, InputFlavor flavor)
		{
			// A tutorial without sets gives an empty list, so it has to be tested before front()
			// is called.
			const std::vector<TutorialIndicator>& indicators = tutorial.SelectIndicators(flavor);
			return indicators.empty() ? std::string() : indicators.front().action;
		}

		TEST(TutorialIndicatorDefinition, SelectsTheSetOfTheFlavorOrTheFirst)
		{
			const TutorialIndicatorDefinition two = ReadIndicators(R"(
				<Indicators InputFlavor="gamepad_xbox"><Indicator Action="pad" Text="t"/></Indicators>
				<Indicators InputFlavor="mouse_and_keyboard"><Indicator Action="keys" Text="t"/></Indicators>)");
			const TutorialIndicatorDefinition one = ReadIndicators(
				R"(<Indicators InputFlavor="gamepad_xbox"><Indicator Action="only" Text="t"/></Indicators>)");
			const TutorialIndicatorDefinition none = ReadIndicators("");
			// The touchscreen has no set in "two", so its first set answers with "pad". With a
			// single set that one serves all flavors tried, including None, and without sets
			// nothing is selected. The cases hold references, so the three tutorials have to
			// outlive the array.
			struct Case
			{
				const TutorialIndicatorDefinition& tutorial;
				InputFlavor flavor;
				const char* action;
			} cases[] = {
				{two, InputFlavor_Touchscreen, "pad"},
				{two, InputFlavor_MouseAndKeyboard, "keys"},
				{two, InputFlavor_GamepadXbox, "pad"},
				{one, InputFlavor_MouseAndKeyboard, "only"},
				{one, InputFlavor_None, "only"},
				{none, InputFlavor_GamepadXbox, ""},
			};
			for (const Case& c : cases)
				EXPECT_EQ(Selected(c.tutorial, c.flavor), c.action) << "flavor " << c.flavor;

			// A derived tutorial's sets follow the template's, so the template's
			// still win for the flavor they share.
			const TutorialIndicatorDefinition derived = ReadIndicators(
				R"(<Indicators InputFlavor="mouse_and_keyboard"><Indicator Action="new" Text="t"/></Indicators>)", two);
			// Two sets from the template and one of its own. Index 1 ("keys") and index 2 ("new")
			// share a flavor, and the earlier one is taken.
			ASSERT_EQ(derived.sets.size(), 3u);
			EXPECT_EQ(Selected(derived, InputFlavor_MouseAndKeyboard), "keys");
		}

		TEST(TutorialIndicatorDefinition, IndicatorsReadTheirAttributesAndTheirSetsFlavor)
		{
			test::LogCapture log;
			// Neither an empty InputFlavor nor an absent one is reported as a problem. The space
			// in Life=" 3" is ignored.
			const TutorialIndicatorDefinition read = ReadIndicators(R"(
				<Indicators InputFlavor=""><Indicator Action="dig" Text="tut_dig" Tool="drill" Life=" 3"/></Indicators>
				<Indicators><Indicator Action="jump" Text="tut_jump" Tool="two words"/></Indicators>)");
			EXPECT_TRUE(log.Problems().empty());
			ASSERT_EQ(read.sets.size(), 2u);
			EXPECT_EQ(read.sets[0].inputFlavor, InputFlavor_None);
			ASSERT_EQ(read.sets[0].indicators.size(), 1u);
			const TutorialIndicator& dig = read.sets[0].indicators[0];
			EXPECT_EQ(dig.action, "dig");
			EXPECT_EQ(dig.text, "tut_dig");
			EXPECT_TRUE(dig.tool.Equals("drill"));
			EXPECT_EQ(dig.life, 3.0f);
			// A tool of more than one word is no tool.
			EXPECT_TRUE(read.sets[1].indicators[0].tool.empty());
			EXPECT_EQ(read.sets[1].indicators[0].life, 0.0f);

			// "gamepad_x" is the beginning of a valid name, but a partial match is not accepted:
			// the set falls to None with a warning, and its indicator is still read.
			const TutorialIndicatorDefinition bad = ReadIndicators(
				R"(<Indicators InputFlavor="gamepad_x"><Indicator Action="a" Text="t"/></Indicators>
				<Indicators InputFlavor="gamepad_playstation"><Indicator Action="b" Text="t"/></Indicators>)");
			// The capture has been running since the start of the test. The first read left it
			// empty, so this single line belongs to the second.
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"WARNING: Invalid InputFlavor: gamepad_x\n"});
			EXPECT_EQ(bad.sets[0].inputFlavor, InputFlavor_None);
			// The flavor is written once on the set and also ends up in the indicators inside it,
			// so an indicator can be asked for it directly.
			EXPECT_EQ(bad.sets[0].indicators[0].inputFlavor, InputFlavor_None);
			EXPECT_EQ(bad.sets[1].indicators[0].inputFlavor, InputFlavor_GamepadPlaystation);
		}

		TEST(TutorialIndicatorDefinition, AnIndicatorWithoutActionEndsTheLoad)
		{
			const test::TempFolder root;
			// The valid "fine" record comes first, so the failure has to name the second record
			// and not merely the file.
			root.Write("Bundle/Definitions/tutorial_indicators.xml", R"(<TutorialIndicators>
				<Tutorial Name="fine"><Indicators><Indicator Action="a" Text="t"/></Indicators></Tutorial>
				<Tutorial Name="broken"><Indicators><Indicator Text="t"/></Indicators></Tutorial>
				</TutorialIndicators>)");
			test::LogCapture log;
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			DefinitionTable<TutorialIndicatorDefinition> table("TutorialIndicators", "Tutorial", "@Name",
				"Definitions/tutorial_indicators.xml", 3);
			// The same text is expected in three places: the exception, a warning and a fatal
			// message. Its path leads from the root of the document to the missing attribute.
			const std::string reason =
				"Could not read Tutorial definition 'broken' in file 'Definitions/tutorial_indicators.xml', reason: "
				"Missing attribute: /TutorialIndicators/Tutorial/Indicators/Indicator/@Action";
			// Catching the error by hand gives access to its text, which EXPECT_THROW would not.
			try
			{
				table.Load(table.GetFileName());
				// Reached if Load returns normally; without this line the test could pass with no
				// exception thrown.
				ADD_FAILURE() << "the load went on";
			}
			catch (const FatalError& error)
			{
				EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
			}
			EXPECT_TRUE(log.Contains("WARNING: " + reason + "\n"));
			EXPECT_TRUE(log.Contains("FATAL: " + reason + "\n"));
		}
	}
}
