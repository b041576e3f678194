/*
 * Works on path text alone, keeping no state between calls. The functions that take a path apart
 * scan backwards from its end and return ranges over the caller's characters, while joining and
 * normalizing build a new string. Base names and stripped paths share one extension rule, which
 * stops at a folder separator; the extension getter scans by itself and does not stop there.
 */
#include "Common/Shared/Path.h"

#include "Common/Shared/StringTools.h"

#include <algorithm>
#include <vector>

namespace vek
{
	namespace
	{
		bool IsFolderSeparator(char c) { return c == '/' || c == '\\'; }

		// The part of the path before its extension, or the whole path when its
		// last mark is a folder separator (or it has none).
		const_string_range WithoutExtension(const_string_range path)
		{
			// The test comes before the decrement, so the unsigned index ends the loop at 0 and an
			// empty path never enters it.
			for (uint32_t i = path.size(); i-- > 0;)
			{
				if (path[i] == '.')
					return const_string_range(path.data(), i);
				if (IsFolderSeparator(path[i]))
					break;
			}
			return path;
		}
	}

	const_string_range GetFileName(const_string_range path)
	{
		for (uint32_t i = path.size(); i-- > 0;)
			if (IsFolderSeparator(path[i]))
				return const_string_range(path.data() + i + 1, path.size() - i - 1);
		return path;
	}

	// The extension goes first: "a/b.xml" becomes "a/b", then "b".
	const_string_range GetBaseName(const_string_range path) { return GetFileName(WithoutExtension(path)); }

	const_string_range StripExtension(const_string_range path) { return WithoutExtension(path); }

	int FindLastPathMark(const std::string& text)
	{
		const std::size_t at = text.find_last_of("./\\");
		return at == std::string::npos ? -1 : static_cast<int>(at);
	}

	void RemoveExtension(std::string& path)
	{
		const int mark = FindLastPathMark(path);
		if (mark >= 0 && path[static_cast<std::size_t>(mark)] == '.')
			path.erase(static_cast<std::size_t>(mark));
	}

	const_string_range GetExtension(const_string_range path)
	{
		for (uint32_t i = path.size(); i-- > 0;)
			if (path[i] == '.')
				return const_string_range(path.data() + i + 1, path.size() - i - 1);
		return const_string_range(path.end(), 0);
	}

	std::string JoinPath(const_string_range folder, const_string_range name)
	{
		uint32_t folderEnd = folder.size();
		// A folder of separators only shrinks to nothing, so "/" and "b" give "b", without a
		// leading '/'.
		while (folderEnd > 0 && IsFolderSeparator(folder[folderEnd - 1]))
			--folderEnd;
		uint32_t nameStart = 0;
		while (nameStart < name.size() && IsFolderSeparator(name[nameStart]))
			++nameStart;

		std::string result;
		result.reserve(std::size_t(folderEnd) + 1 + (name.size() - nameStart));
		if (folderEnd > 0)
		{
			result.append(folder.data(), folderEnd);
			result += '/';
		}
		result.append(name.data() + nameStart, name.size() - nameStart);
		return result;
	}

	std::string NormalizePath(const_string_range path)
	{
		std::vector<const_string_range> parts;
		SplitRange(path, "/\\", parts);

		// Parts before i are already final: any ".." kept there stand at the front, with names
		// after them.
		std::size_t i = 0;
		while (i < parts.size())
		{
			const const_string_range part = parts[i];
			if (part.empty() || part == const_string_range("."))
			{
				parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
			}
			else if (part == const_string_range("..") && i > 0 && !(parts[i - 1] == const_string_range("..")))
			{
				parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i - 1),
					parts.begin() + static_cast<std::ptrdiff_t>(i + 1));
				// The part after the erased pair now sits at i - 1. In "a/b/../c" the ".." at 2
				// removes itself and "b", and i = 1 then reads "c".
				--i;
			}
			else
			{
				++i;
			}
		}

		// One '/' fits between neighbouring parts; without the empty case the unsigned subtraction
		// would wrap.
		std::size_t length = parts.empty() ? 0 : parts.size() - 1;
		for (const const_string_range& part : parts)
			length += part.size();
		std::string result;
		result.reserve(length);
		for (std::size_t k = 0; k < parts.size(); ++k)
		{
			if (k > 0)
				result += '/';
			result.append(parts[k].data(), parts[k].size());
		}
		return result;
	}

	std::string ForwardSlashes(std::string path)
	{
		ForwardSlashesInPlace(path);
		return path;
	}

	std::string& ForwardSlashesInPlace(std::string& path)
	{
		std::replace(path.begin(), path.end(), '\\', '/');
		return path;
	}
}
