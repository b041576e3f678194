#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/StringRange.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vek
{
	// The splitters differ on purpose in what they do with empty pieces: the
	// readers of each file format rely on the one they call.

	// The pieces between occurrences of the whole separator, empty ones kept:
	// "a,,b" split at "," gives "a", "" and "b"; "a," gives "a" and ""; an empty
	// text gives one empty piece. An empty separator gives the text whole.
	std::vector<std::string> SplitString(const std::string& text, const std::string& separator);

	// Appends to out the pieces between any of the separator characters, empty
	// pieces dropped: ",a,,b," split at "," appends "a" and "b".
	void SplitStringInto(std::vector<std::string>& out, const std::string& text, const std::string& separators);

	// The text without the white space (or the given characters) at both ends.
	std::string TrimString(const std::string& text, const char* characters = " \t\r\n\v\f");

	// Lines end at '\n' or '\r'; "\r\n" and "\n\r" are one break, "\n\n" two. The
	// last line runs to the end of the text, so a text ending in a break gives a
	// final empty line and an empty text one empty line.
	std::vector<std::string> SplitLines(const std::string& text);
	// The same as views into the text.
	std::vector<const_string_range> SplitLines(const_string_range text);

	// Takes the next token off the front of range: the part before the first
	// separator character (all of it when there is none), without its leading and
	// trailing trim characters. The range then starts after the whole run of
	// separators that follows, or is empty.
	const_string_range NextToken(const_string_range& range, const char* separators, const char* trim);

	// Appends the tokens of range, untrimmed: a leading separator gives one empty
	// token, runs of separators inside and at the end give none.
	void SplitRange(const_string_range range, const char* separators, std::vector<const_string_range>& out);

	// Takes the part before the first tab off the front of range; the range then
	// starts after the run of tabs that follows it.
	const_string_range SplitAtTab(const_string_range& range);

	// The first text followed by the second, as one string; for names and log
	// texts built from two parts. Null counts as the empty text.
	std::string ConcatToString(const char* first, const char* second);

	// True when text begins with prefix; the empty prefix begins every text.
	bool StartsWith(const char* text, const char* prefix);

	// '*' matches any run of characters, also none; '?' any one character; every
	// other character itself, case-sensitively. The text need not be terminated.
	bool MatchWildcard(const char* text, std::size_t length, const char* pattern);

	// The files that changed, as handed to the assets so that each can tell
	// whether it depends on one of them. It holds views: the path strings must
	// outlive it.
	struct ChangedFileSet
	{
		ChangedFileSet() = default;
		// Sorts the paths and gathers their extensions.
		explicit ChangedFileSet(std::vector<const_string_range> changedPaths);

		// Sorted by character (as std::string_view orders), for ContainsFolder.
		std::vector<const_string_range> paths;
		// The extensions of the paths, without the '.'.
		HashSetRH<const_string_range> extensions;
	};

	// Whether a changed file has this extension; one leading '.' is ignored.
	bool ContainsExtension(const ChangedFileSet& changes, const_string_range extension);

	// Whether a changed file lies in the folder (or below it); "Fonts" and
	// "Fonts/" ask the same.
	bool ContainsFolder(const ChangedFileSet& changes, const char* folder, std::size_t length);
}
