/*
 * Checks how the steps of a screen tutorial are collected and how their type is read. Both tests
 * build a small document around the given content with ReadTutorial and read it over a start
 * record, which stands for a template. Targets then reduces the result to a list of names, so that
 * both the choice of steps and their order show in one comparison.
 */
#include "Game/Definitions/ScreenTutorialDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using StepType = ScreenTutorialDefinition::Step::StepType;

		// Passing an earlier result as start makes the new tutorial a derived one; without it the
		// defaults are used.
		ScreenTutorialDefinition ReadTutorial(const std::string& content, const ScreenTutorialDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<ScreenTutorial Name=\"t\">" + content + "</ScreenTutorial>");
		}

		std::vector<std::string> Targets(const ScreenTutorialDefinition& tutorial)
		{
			std::vector<std::string> targets;
			for (const ScreenTutorialDefinition::Step& step : tutorial.steps)
				targets.push_back(step.target.ToStdString());
			return targets;
		}

		TEST(ScreenTutorialDefinition, TheFirstChildOfStepsIsAStepWhateverItsName)
		{
			// The XML comment does not count as the first child, so Intro becomes a step. Note is
			// neither first nor named Step and is left out, which gives a, b, c.
			const ScreenTutorialDefinition read = ReadTutorial(R"(<PointerTime>1.5</PointerTime><Steps>
				<!-- how it begins -->
				<Intro Type="popup" Title="t1" Text="x1" Target="a"/><Note Target="skipped"/>
				<Step Target="b" Quest="q"/><Step Type="objective_progress" Target="c"/></Steps>)");
			EXPECT_EQ(read.pointerTime, 1.5f);
			EXPECT_EQ(Targets(read), (std::vector<std::string>{"a", "b", "c"}));
			EXPECT_EQ(read.steps[0].type, StepType::Popup);
			EXPECT_TRUE(read.steps[0].title.Equals("t1"));
			EXPECT_TRUE(read.steps[0].text.Equals("x1"));
			// This step has no Type attribute and stays at Input.
			EXPECT_EQ(read.steps[1].type, StepType::Input);
			EXPECT_TRUE(read.steps[1].quest.Equals("q"));
			EXPECT_EQ(read.steps[2].type, StepType::ObjectiveProgress);

			// A derived tutorial's steps follow the template's; without "Steps" it
			// keeps them as they are.
			EXPECT_EQ(Targets(ReadTutorial(R"(<Steps><Step Target="d"/></Steps>)", read)),
				(std::vector<std::string>{"a", "b", "c", "d"}));
			EXPECT_EQ(ReadTutorial("", read).steps.size(), 3u);
			EXPECT_TRUE(ReadTutorial("<Steps/>").steps.empty());
		}

		TEST(ScreenTutorialDefinition, StepTypeIsOneWordOfItsNamesElseInput)
		{
			// Spaces around the word are ignored, but case matters. Two words fall back to Input
			// without a message, while a single unknown word or an empty text falls back with an
			// error.
			struct Case
			{
				const char* type;
				StepType expected;
				std::vector<std::string> problems;
			} cases[] = {
				{"popup", StepType::Popup, {}},
				{" objective_progress ", StepType::ObjectiveProgress, {}},
				{"objective_progress x", StepType::Input, {}},
				{"Popup", StepType::Input, {"ERROR: Failed to parse enum: Popup\n"}},
				{"", StepType::Input, {"ERROR: Failed to parse enum: \n"}},
			};
			for (const Case& c : cases)
			{
				// A capture per case keeps the error of one case out of the list expected for the
				// next.
				test::LogCapture log;
				const ScreenTutorialDefinition read =
					ReadTutorial(std::string("<Steps><Step Type=\"") + c.type + "\"/></Steps>");
				ASSERT_EQ(read.steps.size(), 1u);
				EXPECT_EQ(read.steps[0].type, c.expected) << '"' << c.type << '"';
				EXPECT_EQ(log.Problems(), c.problems) << '"' << c.type << '"';
			}
		}
	}
}
