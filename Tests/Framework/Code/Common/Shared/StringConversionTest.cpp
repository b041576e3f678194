#include "Common/Shared/StringConversion.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

namespace vek
{
	TEST(StringConversion, ValidTextConvertsBothWaysWithoutLogging)
	{
		test::LogCapture log;
		EXPECT_EQ(ToWString("abc").size(), 3u);
		EXPECT_TRUE(ToWString(std::string()).empty());
		EXPECT_TRUE(FromWString(u"").empty());

		// G clef: a surrogate pair in UTF-16, four bytes in UTF-8.
		const std::string clef = "x\xF0\x9D\x84\x9E";
		const std::u16string utf16 = ToWString(clef);
		EXPECT_EQ(utf16, (std::u16string{u'x', 0xD834, 0xDD1E}));
		EXPECT_EQ(FromWString(utf16), clef);
		EXPECT_EQ(FromWString(utf16.c_str()), clef);
		EXPECT_EQ(ToWString(clef.data(), 1), u"x");
		EXPECT_TRUE(log.Lines().empty());
	}

	TEST(StringConversion, InvalidTextIsReplacedWithoutLogging)
	{
		test::LogCapture log;
		std::u16string utf16;
		EXPECT_NO_THROW(utf16 = ToWString("a\xFF" "b"));
		EXPECT_EQ(utf16, u"a\uFFFDb");
		// A Latin-1 name: one replacement per bad byte, a truncated sequence at the count.
		EXPECT_EQ(ToWString("J\xF6rg M\xFCller"), u"J\uFFFDrg M\uFFFDller");
		EXPECT_EQ(ToWString("\xC3zzzz", 1), u"\uFFFD");

		std::string utf8;
		EXPECT_NO_THROW(utf8 = FromWString(std::u16string{u'a', char16_t(0xD800)}));
		EXPECT_EQ(utf8, "a\xEF\xBF\xBD");
		EXPECT_TRUE(log.Lines().empty());
	}
}
