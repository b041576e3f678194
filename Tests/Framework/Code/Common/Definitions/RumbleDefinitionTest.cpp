/*
 * Checks how a rumble record reads its pulse list and strengths, and which warnings it logs for
 * values it rejects or clamps. Records are parsed straight from XML text with no table or file
 * involved, so the tests set the record's name themselves, and the warnings quote it.
 */
#include "Common/Definitions/RumbleDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Pulse = RumbleDefinition::Pulse;

		// Parses one pulse list into a fresh record and hands back the warnings through problems.
		// The log capture lives only for this call, so the warnings of one case cannot reach the
		// next.
		RumbleDefinition ReadPulses(const std::string& text, std::vector<std::string>& problems)
		{
			test::LogCapture log;
			RumbleDefinition record;
			record.name = InternString("buzz");
			test::ParseInto(record, ("<Rumble><Pulses>" + text + "</Pulses></Rumble>").c_str());
			problems = log.Problems();
			return record;
		}

		TEST(RumbleDefinition, PulseTextsGiveTheirPulsesAndWarnings)
		{
			struct Case
			{
				const char* text;
				std::vector<Pulse> pulses;
				std::vector<std::string> problems;
			};
			// Both ; and | separate pulses. A pulse without a comma is dropped with a warning, an
			// empty one is skipped silently in the middle but reported at the start, and one out
			// of range is kept with its values clamped: 1.5,-2 becomes 1,0.
			const Case cases[] = {
				{"1,0.2; 0.5,0.1|0,0.3", {{1.0f, 0.2f}, {0.5f, 0.1f}, {0.0f, 0.3f}}, {}},
				{"1;0.5,0.1", {{0.5f, 0.1f}}, {"WARNING: Invalid pulse '1' in RumbleDefinition 'buzz'.\n"}},
				{"1,0.2;;0.5,0.1", {{1.0f, 0.2f}, {0.5f, 0.1f}}, {}},
				{";1,0.2", {{1.0f, 0.2f}}, {"WARNING: Invalid pulse '' in RumbleDefinition 'buzz'.\n"}},
				{" \t0.25 , 0.5\t", {{0.25f, 0.5f}}, {}},
				{"1.5,-2", {{1.0f, 0.0f}},
					{"WARNING: Pulse strength '1.5' not in [0,1] in RumbleDefinition 'buzz'.\n",
						"WARNING: Pulse duration '-2' negative in RumbleDefinition 'buzz'.\n"}},
			};
			for (const Case& c : cases)
			{
				std::vector<std::string> problems;
				const RumbleDefinition record = ReadPulses(c.text, problems);
				// Stops here on a different size, since the loop below indexes both lists.
				ASSERT_EQ(record.pulses.size(), c.pulses.size()) << c.text;
				for (std::size_t i = 0; i < c.pulses.size(); ++i)
				{
					EXPECT_FLOAT_EQ(record.pulses[i].strength, c.pulses[i].strength) << c.text;
					EXPECT_FLOAT_EQ(record.pulses[i].duration, c.pulses[i].duration) << c.text;
				}
				EXPECT_EQ(problems, c.problems) << c.text;
			}
		}

		TEST(RumbleDefinition, InheritedPulsesComeFirstAndStrengthsAreClamped)
		{
			RumbleDefinition base;
			base.pulses = {{0.3f, 0.1f}};
			base.panMultiplier = 2.0f;
			test::LogCapture log;
			// Copying the base stands for inheriting from a template: parsing then adds to what is
			// already there.
			RumbleDefinition record = base;
			record.name = InternString("loud");
			test::ParseInto(record, R"(<Rumble><Pulses Strength="1.5">1,0.2</Pulses>
				<Waveform Strength="-1">saw</Waveform></Rumble>)");
			ASSERT_EQ(record.pulses.size(), 2u);
			EXPECT_FLOAT_EQ(record.pulses[0].strength, 0.3f);
			// The pulse's own strength of 1 from the text. The list's Strength of 1.5 goes to
			// pulsesStrength and is clamped to 1, while -1 for the waveform becomes 0.
			EXPECT_FLOAT_EQ(record.pulses[1].strength, 1.0f);
			EXPECT_FLOAT_EQ(record.pulsesStrength, 1.0f);
			EXPECT_FLOAT_EQ(record.waveformStrength, 0.0f);
			EXPECT_EQ(record.waveform, "saw");
			EXPECT_FLOAT_EQ(record.panMultiplier, 2.0f);
			EXPECT_EQ(log.Problems(), (std::vector<std::string>{
				"WARNING: Pulses.Strength '1.5' not in [0,1] in RumbleDefinition 'loud'.\n",
				"WARNING: Waveform.Strength '-1' not in [0,1] in RumbleDefinition 'loud'.\n"}));
		}
	}
}
