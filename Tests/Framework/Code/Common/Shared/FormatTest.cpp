/*
 * Checks text formatting that reports mistakes with a log warning and a placeholder text instead
 * of an exception. Arguments are fed with %, and str() or a conversion to std::string makes the
 * text. A mistake found while reading the pattern or feeding marks the object bad for good,
 * whereas missing arguments show only when the text is made. FromLine looks the pattern up by key,
 * and an unknown key has a placeholder of its own.
 */
#include "Common/Shared/Format.h"
#include "Common/Shared/LineLookup.h"

#include "Support/FakeLineLookup.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vek
{
	namespace
	{
		const char* const BadFormat = "!BAD FORMAT!";

		// Matches the level prefix, so warnings from elsewhere count too.
		std::size_t Warnings(const test::LogCapture& log) { return log.CountContaining("WARNING: "); }
	}

	TEST(Format, FillsPositionalPlaceholdersWithEveryArgumentKind)
	{
		test::LogCapture log;
		EXPECT_EQ((Format("%1% of %2%") % 3 % 10).str(), "3 of 10");
		EXPECT_EQ(std::string(Format("%2%-%1%") % std::string("a") % "b"), "b-a");
		// The s is plain text after the placeholder, not part of a printf conversion.
		EXPECT_EQ((Format("%1%s") % 1.5f).str(), "1.5s");
		EXPECT_EQ((Format("%02d:%02d") % 5 % 7).str(), "05:07");
		EXPECT_EQ(Format("plain").str(), "plain");
		EXPECT_EQ(Warnings(log), 0u);
	}

	TEST(Format, AnArgumentTooManyWarnsOnceAndShowsThePlaceholder)
	{
		test::LogCapture log;
		Format format("%1% of %2%");
		format % 3 % 10;
		// The third argument has no placeholder. It warns here, at once, which is why making the
		// text later adds no warning.
		EXPECT_NO_THROW(format % 99);
		EXPECT_TRUE(format.IsBad());
		ASSERT_EQ(Warnings(log), 1u);
		EXPECT_TRUE(log.Contains("Bad format for string '%1% of %2%': ")) << log.Lines()[0];
		EXPECT_EQ(format.str(), BadFormat);
		EXPECT_EQ(std::string(format), BadFormat);
		EXPECT_EQ(Warnings(log), 1u) << "a bad Format's text warns no more";
	}

	TEST(Format, TooFewArgumentsWarnEachTimeTheTextIsMade)
	{
		test::LogCapture log;
		Format format("%1% of %2%");
		format % 3;
		// Not bad yet, as the second argument could still come.
		EXPECT_FALSE(format.IsBad());
		EXPECT_EQ(Warnings(log), 0u);
		EXPECT_EQ(format.str(), BadFormat);
		EXPECT_EQ(Warnings(log), 1u);
		// No mark was set, so each str() finds the gap anew and warns again.
		EXPECT_EQ(format.str(), BadFormat);
		EXPECT_EQ(Warnings(log), 2u);
	}

	TEST(Format, ABrokenPatternIsBadFromTheStartAndStaysBad)
	{
		test::LogCapture log;
		// The last % opens a directive that never ends.
		Format format("%1% and %");
		EXPECT_TRUE(format.IsBad());
		EXPECT_EQ(Warnings(log), 1u);
		EXPECT_TRUE(log.Contains("Bad format for string '%1% and %': "));
		format % 1;  // fed anyway; may warn again, never throws
		EXPECT_EQ(format.str(), BadFormat);

		// A good pattern afterwards doesn't clear the mark.
		format.Reset("%1%");
		format % 2;
		EXPECT_EQ(format.str(), BadFormat);
	}

	TEST(Format, CopiesCarryArgumentsAndTheBadMark)
	{
		test::LogCapture log;
		Format format("%1%+%2%");
		format % 1;
		// Taken with 1 already fed, so the copy needs just the second argument.
		Format copy = format;
		copy % 2;
		EXPECT_EQ(copy.str(), "1+2");

		Format bad("%1%");
		// The 2 is one argument too many, which sets the mark to be copied.
		bad % 1 % 2;
		const Format badCopy = bad;
		EXPECT_EQ(badCopy.str(), BadFormat);
	}

	TEST(Format, LineOfAKeyIsItsPattern)
	{
		test::LogCapture log;
		test::FakeLines lines({{"hud.depth", "Depth: %1% m"}, {"menu.broken", "Got %1% %"}});

		EXPECT_EQ((Format::FromLine("hud.depth") % 12).str(), "Depth: 12 m");
		EXPECT_EQ(Warnings(log), 0u);

		// The warning names the key and quotes the line, so the faulty line can be found.
		const Format broken = Format::FromLine("menu.broken");
		EXPECT_EQ(broken.str(), BadFormat);
		EXPECT_EQ(Warnings(log), 1u);
		EXPECT_TRUE(log.Contains("Bad format for string 'menu.broken \"Got %1% %\"': "));
	}

	TEST(Format, MissingLineWarnsAndShowsLineInvalid)
	{
		test::LogCapture log;
		test::FakeLines lines(std::map<std::string, std::string>{{"present", "here"}});

		Format missing = Format::FromLine("menu.absent");
		EXPECT_EQ(missing.str(), "!LINE INVALID!");
		EXPECT_EQ(Warnings(log), 1u);
		EXPECT_TRUE(log.Contains("WARNING: Missing line: menu.absent\n"));

		// The placeholder takes no argument, so feeding one makes the text bad.
		missing % 5;
		EXPECT_EQ(missing.str(), BadFormat);
		EXPECT_EQ(Warnings(log), 2u);
	}

	TEST(Format, WithoutLoadedLinesEveryKeyIsMissing)
	{
		test::LogCapture log;
		// With a lookup still installed the test would prove nothing, so it stops here.
		ASSERT_EQ(GetLineLookup(), nullptr);
		EXPECT_EQ(Format::FromLine("any.key").str(), "!LINE INVALID!");
		EXPECT_TRUE(log.Contains("Missing line: any.key"));
	}
}
