/*
 * Splits, trims and matches text, and answers whether a set of changed paths touches an extension
 * or a folder. SplitRange and SplitAtTab both go through NextToken, which shortens the caller's
 * range as it hands out tokens, and the two SplitLines share one line walker. ChangedFileSet sorts
 * its paths once when built; ContainsFolder searches them by halves, so paths changed later must
 * be sorted again first.
 */
#include "Common/Shared/StringTools.h"

#include "Common/Shared/Path.h"

#include <boost/algorithm/string/finder.hpp>
#include <boost/algorithm/string/iter_find.hpp>
#include <boost/tokenizer.hpp>

#include <algorithm>
#include <cstring>

namespace vek
{
	std::vector<std::string> SplitString(const std::string& text, const std::string& separator)
	{
		// The finder can't step past an empty match, so an empty separator
		// means nothing to split at.
		if (separator.empty())
			return {text};
		std::vector<std::string> pieces;
		// Matches are taken from the left and don't overlap: "a,,,b" split at ",," gives "a" and
		// ",b".
		boost::algorithm::iter_split(pieces, text, boost::algorithm::first_finder(separator));
		return pieces;
	}

	void SplitStringInto(std::vector<std::string>& out, const std::string& text, const std::string& separators)
	{
		// The empty second argument means no separator is itself returned as a token.
		const boost::char_separator<char> separator(separators.c_str(), "", boost::drop_empty_tokens);
		const boost::tokenizer<boost::char_separator<char>> tokens(text, separator);
		out.insert(out.end(), tokens.begin(), tokens.end());
	}

	namespace
	{
		// Calls line(begin, end) for every line of [begin, end).
		template<class LineFn>
		void ForEachLine(const char* begin, const char* end, LineFn&& line)
		{
			const char* start = begin;
			for (const char* c = begin; c != end; ++c)
			{
				if (*c != '\n' && *c != '\r')
					continue;
				line(start, c);
				// The other break character right after belongs to this break.
				const char other = *c == '\n' ? '\r' : '\n';
				// In "a\r\nb" the break at 1 also takes the '\n' at 2, so the next line starts at
				// 3. The end is tested first because a view need not be terminated.
				if (c + 1 != end && c[1] == other)
					++c;
				start = c + 1;
			}
			// Runs even when start equals end, which yields the final empty line after a closing
			// break.
			line(start, end);
		}
	}

	std::vector<std::string> SplitLines(const std::string& text)
	{
		std::vector<std::string> lines;
		ForEachLine(text.data(), text.data() + text.size(),
			[&](const char* b, const char* e) { lines.emplace_back(b, e); });
		return lines;
	}

	std::vector<const_string_range> SplitLines(const_string_range text)
	{
		std::vector<const_string_range> lines;
		ForEachLine(text.begin(), text.end(), [&](const char* b, const char* e) {
			lines.emplace_back(b, static_cast<uint32_t>(e - b));
		});
		return lines;
	}

	const_string_range NextToken(const_string_range& range, const char* separators, const char* trim)
	{
		// A NUL in the range also ends a token, since the set searches find it in every set.
		const uint32_t at = range.find_first_of(separators);
		const_string_range token = at == const_string_range::npos ? range : range.substr(0, at);
		if (*trim != '\0')
		{
			token = token.TrimLeft(trim);
			// A token made only of trim characters is already empty here, so the search gives npos
			// and the length becomes 0.
			const uint32_t last = token.FindLastNotOf(trim);
			token = token.substr(0, last == const_string_range::npos ? 0 : last + 1);
		}

		if (at == const_string_range::npos)
		{
			range = const_string_range(range.end(), 0);
		}
		else
		{
			// For "a,,b" split at ",", at is 1 and next is 3, leaving "b". For "a," the search
			// starts at the end and finds nothing, so the range becomes empty and no further token
			// follows.
			const uint32_t next = range.find_first_not_of(separators, at + 1);
			range = next == const_string_range::npos ? const_string_range(range.end(), 0) : range.substr(next);
		}
		return token;
	}

	void SplitRange(const_string_range range, const char* separators, std::vector<const_string_range>& out)
	{
		// Ends because a call either takes at least one separator off the front or empties the
		// range.
		while (!range.empty())
			out.push_back(NextToken(range, separators, ""));
	}

	const_string_range SplitAtTab(const_string_range& range) { return NextToken(range, "\t", ""); }

	std::string ConcatToString(const char* first, const char* second)
	{
		const std::size_t firstLength = first ? std::strlen(first) : 0;
		const std::size_t secondLength = second ? std::strlen(second) : 0;
		std::string text;
		text.reserve(firstLength + secondLength);
		// A null pointer is swapped for "" because append needs a valid pointer even with length
		// 0.
		text.append(first ? first : "", firstLength);
		text.append(second ? second : "", secondLength);
		return text;
	}

	bool StartsWith(const char* text, const char* prefix)
	{
		// A text shorter than the prefix stops at its own NUL, which differs from the prefix's
		// character there, so nothing beyond it is read.
		for (; *prefix != '\0'; ++text, ++prefix)
			if (*text != *prefix)
				return false;
		return true;
	}

	// Walks both strings and, on a mismatch, lets the last '*' take one more character. Earlier
	// stars need no retry, because the part between them has already matched at its earliest
	// place. For "aab" and "*ab" the first try fails at index 1, the text goes back to 1, and "ab"
	// then matches up to the end.
	bool MatchWildcard(const char* text, std::size_t length, const char* pattern)
	{
		const char* t = text;
		const char* const end = text + length;
		const char* p = pattern;
		// Where to go back to after a mismatch: the pattern just after the last
		// '*', and the text one further than the last attempt.
		const char* starNext = nullptr;
		const char* restart = nullptr;

		while (t != end)
		{
			if (*p == '*')
			{
				++p;
				if (*p == '\0')
					return true;
				starNext = p;
				restart = t + 1;
			}
			// The pattern's terminator matches nothing, not even a NUL in the text.
			else if (*p != '\0' && (*p == *t || *p == '?'))
			{
				++p;
				++t;
			}
			else
			{
				// Without an earlier '*' there is no other way to line the two up.
				if (starNext == nullptr)
					return false;
				p = starNext;
				t = restart++;
			}
		}
		// With the text used up, leftover stars match nothing, but any other pattern character
		// still needs one: "a" matches "a**" and not "a?".
		while (*p == '*')
			++p;
		return *p == '\0';
	}

	namespace
	{
		// The sort and the binary search must share this order. It compares bytes as unsigned,
		// unlike const_string_range::Compare, which takes them as signed.
		bool RangeLess(const_string_range a, const_string_range b) { return a.ToStringView() < b.ToStringView(); }
	}

	ChangedFileSet::ChangedFileSet(std::vector<const_string_range> changedPaths) : paths(std::move(changedPaths))
	{
		std::sort(paths.begin(), paths.end(), RangeLess);
		for (const const_string_range& path : paths)
		{
			// Only names with a '.' have an extension to offer.
			if (path.FindLastOf(".") != const_string_range::npos)
				extensions.Insert(GetExtension(path));
		}
	}

	bool ContainsExtension(const ChangedFileSet& changes, const_string_range extension)
	{
		if (!extension.empty() && extension[0] == '.')
			extension = extension.substr(1);
		return changes.extensions.find(extension) != changes.extensions.end();
	}

	bool ContainsFolder(const ChangedFileSet& changes, const char* folder, std::size_t length)
	{
		std::string prefix(folder, length);
		// The closing slash keeps "Fonts" from matching "FontsOld/a.ttf".
		if (prefix.empty() || prefix.back() != '/')
			prefix += '/';
		const const_string_range key(prefix);
		// Paths that begin with the prefix sort together, directly from where the prefix itself
		// would go, so testing the first path not less than it is enough.
		const auto found = std::lower_bound(changes.paths.begin(), changes.paths.end(), key, RangeLess);
		return found != changes.paths.end() && found->ToStringView().starts_with(prefix);
	}

	std::string TrimString(const std::string& text, const char* characters)
	{
		const std::size_t first = text.find_first_not_of(characters);
		if (first == std::string::npos)
			return {};
		// Needs no npos check: a character outside the set exists, so last is at least first. For
		// "  ab " they are 2 and 3, which gives length 2.
		const std::size_t last = text.find_last_not_of(characters);
		return text.substr(first, last - first + 1);
	}
}
