#pragma once

#include "Common/Shared/StringRange.h"

#include <string>

namespace vek
{
	// Taking paths apart and putting them together. Paths are relative to a root
	// and written with '/'; a '\' is still taken as a folder separator wherever a
	// path is split, so a path typed with either reads the same. The functions that
	// return a const_string_range return a part of their argument without copying:
	// it lives as long as the argument's characters do.

	// The part after the last '/' or '\'; the whole path when there is none.
	const_string_range GetFileName(const_string_range path);

	// The file name without its folder and without its extension. Only a '.' after
	// the last folder separator starts an extension: "a/b.c/d" gives "d",
	// "x.tar.gz" gives "x.tar" and ".cfg" gives an empty name.
	const_string_range GetBaseName(const_string_range path);

	// The path without its extension, the folder kept: "a/b.xml" gives "a/b",
	// "a.b/c" comes back whole.
	const_string_range StripExtension(const_string_range path);

	// Index of the last '.', '/' or '\' of the text, or -1 when there is none.
	int FindLastPathMark(const std::string& text);

	// StripExtension's rule applied to the string itself.
	void RemoveExtension(std::string& path);

	// What follows the last '.' of the path, empty when there is no '.' or the
	// path ends in one. The search does not stop at a folder separator: in
	// "dir.v2/file" the extension is "v2/file". Callers compare it with the
	// extensions they know, which such a text never equals.
	const_string_range GetExtension(const_string_range path);

	// The folder without its trailing separators, one '/', and the name without
	// its leading separators; only the name when the folder is empty. "a//" and
	// "//b" give "a/b"; "a" and "" give "a/".
	std::string JoinPath(const_string_range folder, const_string_range name);

	// The path with empty and "." parts removed and each ".." cancelling the part
	// before it, joined with '/'. Leading ".." parts that have nothing to cancel
	// stay, and a leading separator is dropped: "/abs//p" gives "abs/p",
	// "a/../../x" gives "../x", "a\b" gives "a/b".
	std::string NormalizePath(const_string_range path);

	// A copy with every '\' replaced by '/'.
	std::string ForwardSlashes(std::string path);
	// The same in place; returns the string it was given.
	std::string& ForwardSlashesInPlace(std::string& path);
}
