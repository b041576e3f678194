/*
 * Checks the path functions on text alone; no file is touched. Those that only cut a path return a
 * view into their argument, which ExpectEach verifies along with the text, while the ones that
 * join, normalize or replace slashes are compared as strings. Both kinds of slash count as
 * separators.
 */
#include "Common/Shared/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		struct RangeCase
		{
			const char* path;
			const char* expected;
		};

		using RangeFn = const_string_range (*)(const_string_range);

		void ExpectEach(RangeFn fn, const char* name, std::initializer_list<RangeCase> cases)
		{
			for (const RangeCase& c : cases)
			{
				// Has to be a named string: the result points into it and is still read below.
				const std::string path = c.path;
				const const_string_range result = fn(path);
				EXPECT_EQ(result.ToStdString(), c.expected) << name << "(\"" << c.path << "\")";
				// The result is a view into the argument, never a copy.
				EXPECT_TRUE(result.data() >= path.data() && result.end() <= path.data() + path.size())
					<< name << "(\"" << c.path << "\") points outside its argument";
			}
		}
	}

	TEST(Path, FileNameIsThePartAfterTheLastSeparatorOfEitherKind)
	{
		ExpectEach(GetFileName, "GetFileName",
			{
				{"Definitions/behaviors.xml", "behaviors.xml"},
				{"a\\b/c.txt", "c.txt"},
				{"a/b\\c.txt", "c.txt"},
				{"plain", "plain"},
				{"folder/", ""},
				{"", ""},
			});
	}

	// Only a dot after the last separator counts, so the dot in "a/b.c/d" is ignored. Only the
	// last extension goes, and ".cfg" is all extension, which leaves nothing.
	TEST(Path, BaseNameDropsFolderAndOnlyAnExtensionOfTheFileItself)
	{
		ExpectEach(GetBaseName, "GetBaseName",
			{
				{"Definitions/behaviors.xml", "behaviors"},
				{"a/b.c/d", "d"},
				{"x.tar.gz", "x.tar"},
				{".cfg", ""},
				{"dir\\name.png", "name"},
				{"name", "name"},
				{"", ""},
			});
	}

	TEST(Path, StripExtensionKeepsTheFolder)
	{
		ExpectEach(StripExtension, "StripExtension",
			{
				{"a/b.xml", "a/b"},
				{"a.b/c", "a.b/c"},
				{"a.b\\c", "a.b\\c"},
				{"x.tar.gz", "x.tar"},
				{"noext", "noext"},
				{"trailing.", "trailing"},
			});
	}

	TEST(Path, RemoveExtensionFollowsTheLastPathMark)
	{
		const RangeCase cases[] = {
			{"a/b.xml", "a/b"},
			{"a.b/c", "a.b/c"},
			{"x.tar.gz", "x.tar"},
			{"noext", "noext"},
			{"", ""},
		};
		for (const RangeCase& c : cases)
		{
			std::string path = c.path;
			RemoveExtension(path);
			EXPECT_EQ(path, c.expected) << c.path;
		}
		// A mark is a dot or either slash, and the result is its index or -1. In "a.b/c" the last
		// mark is the slash at 3, not a dot, so RemoveExtension leaves that path whole.
		EXPECT_EQ(FindLastPathMark(""), -1);
		EXPECT_EQ(FindLastPathMark("abc"), -1);
		EXPECT_EQ(FindLastPathMark("a.b/c"), 3);
		EXPECT_EQ(FindLastPathMark("a/b\\c.d"), 5);
	}

	TEST(Path, ExtensionIsAfterTheLastDotEvenPastAFolderSeparator)
	{
		ExpectEach(GetExtension, "GetExtension",
			{
				{"Definitions/behaviors.xml", "xml"},
				{"x.tar.gz", "gz"},
				{"noext", ""},
				{"ends.", ""},
				{".cfg", "cfg"},
				// The scan doesn't stop at folders: a name without extension in a
				// dotted folder gets the folder's tail.
				{"dir.v2/file", "v2/file"},
				{"", ""},
			});
	}

	// A folder made only of slashes is trimmed to nothing and then counts as no folder, so no
	// slash is put in front of the name. An empty name after a real folder still gets the slash:
	// "a" gives "a/".
	TEST(Path, JoinPathTrimsSeparatorsAtTheSeamToExactlyOne)
	{
		struct Case
		{
			const char* folder;
			const char* name;
			const char* expected;
		};
		const Case cases[] = {
			{"Definitions/", "/x.xml", "Definitions/x.xml"},
			{"a//", "//b", "a/b"},
			{"a\\", "\\b", "a/b"},
			{"Definitions", "x.xml", "Definitions/x.xml"},
			{"", "x.xml", "x.xml"},
			{"", "/x.xml", "x.xml"},
			{"///", "x.xml", "x.xml"},
			{"a", "", "a/"},
			{"", "", ""},
			{"a/b", "c/d.png", "a/b/c/d.png"},
		};
		for (const Case& c : cases)
			EXPECT_EQ(JoinPath(c.folder, c.name), c.expected) << "\"" << c.folder << "\" + \"" << c.name << "\"";
	}

	// Each ".." removes the part before it, and stays if there is none: in "a/../../x" the first
	// cancels a, the second remains. Empty parts vanish, which also drops a leading or trailing
	// slash.
	TEST(Path, NormalizePathResolvesDotsAndJoinsWithForwardSlashes)
	{
		const RangeCase cases[] = {
			{"a/./b/../c", "a/c"},
			{"../x", "../x"},
			{"../../x", "../../x"},
			{"a/../../x", "../x"},
			{"a/b/../../c", "c"},
			{"a/..", ""},
			{"/abs//p", "abs/p"},
			{"a\\b", "a/b"},
			{"a\\.\\b/", "a/b"},
			{"./", ""},
			{"", ""},
			{"a/b/c", "a/b/c"},
		};
		for (const RangeCase& c : cases)
			EXPECT_EQ(NormalizePath(c.path), c.expected) << c.path;
	}

	TEST(Path, ForwardSlashesReplacesEveryBackslash)
	{
		EXPECT_EQ(ForwardSlashes("a\\b\\\\c/d"), "a/b//c/d");
		std::string path = "x\\y";
		std::string& same = ForwardSlashesInPlace(path);
		// The function returns its own argument, not a copy.
		EXPECT_EQ(&same, &path);
		EXPECT_EQ(path, "x/y");
	}
}
