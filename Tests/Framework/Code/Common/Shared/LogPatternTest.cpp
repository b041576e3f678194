#include "Common/Shared/LogPattern.h"

#include <boost/format.hpp>
#include <gtest/gtest.h>

#include <iomanip>
#include <stdexcept>

namespace vek
{
	namespace
	{
		const std::array<std::string_view, LogPattern::FieldCount> Fields = {
			"a message\n", "File.cpp", "42", "Generic", "WARNING", "File.cpp:42", "07:04:09"};

		std::string Format(const LogPattern& pattern)
		{
			std::string line = "kept|";
			pattern.AppendTo(line, Fields);
			return line;
		}
	}

	// The sinks' lines were boost::format's before: the same pattern with the
	// same widths must give the same text, byte for byte.
	TEST(LogPattern, LinesEqualBoostFormatsOfTheSamePattern)
	{
		struct Case
		{
			const char* text;
			// Field and width per directive, in the pattern's order; 0 for none.
			std::vector<std::pair<LogPattern::Field, int>> widths;
		};
		const Case cases[] = {
			{"%6% %5%: %1%", {{LogPattern::Place, 25}, {LogPattern::Level, 7}}},
			{"%6% %5%: %1%", {{LogPattern::Place, 25}, {LogPattern::Level, 0}}},
			{"%5%: %1%", {}},
			{"%2%|%3%|%4%|%5%|%6%|%7%|%1%", {}},
			// A width narrower than the value leaves it whole.
			{"[%5%]", {{LogPattern::Level, 3}}},
			{"100%% %1%%1% and %%%3%%%", {}},
			{"no directives at all", {}},
			{"", {}},
		};
		for (const Case& c : cases)
		{
			LogPattern ours(c.text);
			boost::format theirs(c.text);
			theirs.exceptions(boost::io::all_error_bits ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
			for (std::size_t item = 0; item < c.widths.size(); ++item)
			{
				if (c.widths[item].second == 0)
					continue;
				ours.RightAlign(c.widths[item].first, c.widths[item].second);
				theirs.modify_item(static_cast<int>(item + 1), std::setw(c.widths[item].second));
			}
			for (std::string_view field : Fields)
				theirs % std::string(field);
			EXPECT_EQ(Format(ours), "kept|" + theirs.str()) << c.text;
			// A copy formats the same: its literals are its own.
			const LogPattern copy = ours;
			EXPECT_EQ(Format(copy), Format(ours)) << c.text;
		}
	}

	TEST(LogPattern, WidthAppliesToEveryAppearanceOfItsField)
	{
		LogPattern pattern("%3%,%3%");
		pattern.RightAlign(LogPattern::Line, 4);
		EXPECT_EQ(Format(pattern), "kept|  42,  42");
	}

	TEST(LogPattern, MalformedDirectivesAreRefused)
	{
		for (const char* text : {"%", "end %", "%1", "%0%", "%8%", "%12%", "%x%", "%%%", "%-1%", "%99999999999%"})
			EXPECT_THROW(LogPattern{text}, std::invalid_argument) << text;
	}
}
