/*
 * Checks the tables that pair enumeration values with names, and the parsing, reading and writing
 * built on them. An enumeration takes part through an overload of GetEnumNameTable for its type;
 * its stream operators, where it has them, forward to ReadEnum and WriteEnum. Looking up an
 * unknown name logs an error and gives the caller's default or 0, while writing a value without a
 * name is silent.
 */
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Parse.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Tables declared the way the owners of enumerations declare theirs.
		enum PlaybackMode : int32_t
		{
			OnceStop = 0,
			OnceRemove = 1,
			Loop = 2,
			Stop = 3,
		};

		// The parameter has no name because only its type matters: it picks the overload. The
		// static table is built on the first call and lives until the program ends, so the
		// returned reference stays valid.
		const EnumNameTable& GetEnumNameTable(PlaybackMode)
		{
			static const EnumNameTable table{{OnceStop, "OnceStop"}, {OnceRemove, "OnceRemove"}, {Loop, "Loop"},
				{Stop, "Stop"}};
			return table;
		}

		enum class Action : int32_t
		{
			None = 0,
			Door = 5,
			Teleport = 6,
		};

		const EnumNameTable& GetEnumNameTable(Action)
		{
			// Plain numbers are used, as a scoped enumerator does not convert to an integer by
			// itself; they have to stay equal to None, Door and Teleport.
			static const EnumNameTable table{{0, "none"}, {5, "door"}, {6, "teleport"}};
			return table;
		}

		std::istream& operator>>(std::istream& in, Action& value) { return EnumTools::ReadEnum(in, value); }

		// Written by name; 2 has no name.
		enum EndState : int32_t
		{
			StateNone = 0,
			StateFade = 1,
			StateUnnamed = 2,
			StateDone = 3,
		};

		const EnumNameTable& GetEnumNameTable(EndState)
		{
			static const EnumNameTable table{{StateNone, "none"}, {StateFade, "fade"}, {StateDone, "done"}};
			return table;
		}

		std::ostream& operator<<(std::ostream& out, EndState value) { return EnumTools::WriteEnum(out, value); }

		std::string Written(EndState value)
		{
			std::ostringstream out;
			out << value;
			return out.str();
		}
	}

	TEST(EnumTools, NamesAreCaseSensitiveAndAMissingNameLogsAndGivesTheDefault)
	{
		test::LogCapture log;
		// A second sink on the same log with a format of its own, which gives the place a message
		// was logged from.
		test::RecordingLogSink places(log.Handler(), LogHandler::LevelAll, "%6%");

		EXPECT_EQ(EnumTools::ParseEnum("Loop", OnceStop), Loop);
		EXPECT_TRUE(log.Lines().empty());

		EXPECT_EQ(EnumTools::ParseEnum("loop", Stop), Stop);
		EXPECT_EQ(EnumTools::ParseEnum<PlaybackMode>("LOOP"), OnceStop);  // without a default: 0
		// A null name is handled like an empty one: the error has nothing after the colon and the
		// result is 0.
		EXPECT_EQ(EnumTools::ParseEnum<PlaybackMode>(nullptr), OnceStop);
		EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ERROR: Failed to parse enum: loop\n",
			"ERROR: Failed to parse enum: LOOP\n", "ERROR: Failed to parse enum: \n"}));
		// The number is the position of the logging statement in the header, so moving that
		// statement changes this expectation.
		EXPECT_EQ(places.Lines().front(), "EnumTools.h:36");
	}

	TEST(EnumTools, ReadingAWordThatIsNoNameGivesZeroAndStillSucceeds)
	{
		struct Case
		{
			const char* text;
			bool ok;
			Action value;
			int errors;
		};
		const Case cases[] = {
			{"teleport", true, Action::Teleport, 0},
			{"  door", true, Action::Door, 0},
			{"door ", false, Action::Door, 0},  // the whole-text reader refuses anything after the word
			{"Teleport", true, Action::None, 1},  // not a name: 0, and the read still succeeds
			{"bogus", true, Action::None, 1},
			{"", false, Action::None, 1},  // no word: the empty name is looked up and logged
			{"door teleport", false, Action::Door, 0},  // a second word spoils the read, the first is stored
		};
		for (const Case& c : cases)
		{
			test::LogCapture log;
			Action value = Action::Teleport;
			EXPECT_EQ(ParseSafe::detail::IstreamParse(c.text, value), c.ok) << c.text;
			EXPECT_EQ(value, c.value) << c.text;
			EXPECT_EQ(log.CountContaining("ERROR: Failed to parse enum: "), size_t(c.errors)) << c.text;
		}
	}

	TEST(EnumTools, WritingAValueWithoutANameWritesNothing)
	{
		EXPECT_EQ(Written(StateDone), "done");
		EXPECT_EQ(Written(StateNone), "none");
		EXPECT_EQ(Written(StateUnnamed), "");
		// 7 is no enumerator at all, yet a valid value, since the underlying type is fixed as
		// int32_t.
		EXPECT_EQ(Written(EndState(7)), "");
		EXPECT_EQ(EnumTools::EnumName(StateFade), std::string("fade"));
		// A value without a name gives null, so a caller has to check before it uses the text.
		EXPECT_EQ(EnumTools::EnumName(StateUnnamed), nullptr);
	}

	TEST(EnumTools, TableFillingLetsALaterPairReplaceEitherDirection)
	{
		// The two directions are filled separately. Value 1 ends with the name "uno" and the name
		// "two" ends with value 3, but "one" still leads to 1 and 2 still has the name "two".
		const EnumNameTable table{{1, "one"}, {1, "uno"}, {2, "two"}, {3, "two"}};
		EXPECT_EQ(table.FindName(1)->ToStdString(), "uno");
		ASSERT_NE(table.FindValue("one"), nullptr);  // the old name still reads
		EXPECT_EQ(*table.FindValue("one"), 1);
		EXPECT_EQ(*table.FindValue("two"), 3);
		EXPECT_EQ(table.FindName(2)->ToStdString(), "two");
		EXPECT_EQ(table.FindValue("three"), nullptr);
		EXPECT_EQ(table.FindName(0), nullptr);
		std::string probe = "uno";  // compared by content, not by address
		EXPECT_EQ(*table.FindValue(probe.c_str()), 1);
	}

	TEST(EnumTools, EasingCurvesReadByTheirEnumeratorNames)
	{
		using namespace MathTools;
		const char* const names[] = {"Linear", "Quadratic", "SmoothQuadratic", "Cubic", "SmoothStep", "InvLinear",
			"InvQuadratic", "InvSmoothQuadratic", "InvCubic", "InvSmoothStep", "One", "Zero"};
		// The names stand in the order of their values. A curve added without a name here stops
		// the test before the loop would index past the list.
		ASSERT_EQ(std::size(names), size_t(InterpolationMethodCount));
		for (int32_t value = 0; value < InterpolationMethodCount; ++value)
		{
			// The default is Zero, the last value, so for the other names a failed lookup cannot
			// pass as a match.
			EXPECT_EQ(EnumTools::ParseEnum(names[value], Zero), InterpolationMethodEnum(value)) << names[value];
			EXPECT_STREQ(EnumTools::EnumName(InterpolationMethodEnum(value)), names[value]);
		}

		test::LogCapture log;
		EXPECT_EQ(EnumTools::ParseEnum("cubic", Zero), Zero);  // the caller's default
		InterpolationMethodEnum read = Cubic;
		// The word is no name, but the read succeeds and overwrites Cubic with 0, which is Linear.
		EXPECT_TRUE(ParseSafe::detail::IstreamParse("smoothstep", read));
		EXPECT_EQ(read, Linear);  // the stream reader's default is 0
		EXPECT_EQ(log.CountContaining("ERROR: Failed to parse enum: "), 2u);
		EXPECT_TRUE(ParseSafe::detail::IstreamParse(" SmoothStep", read));
		EXPECT_EQ(read, SmoothStep);
	}
}
