#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	using NameIntMap = HashMapRH<mapped_const_string_ref, int32_t>;
	using NameSet = HashSetRH<mapped_const_string_ref>;

	// The collections of names that the saved game state is made of, in the
	// archive's encoding: a varint count, then the entries in iteration order.
	// The readers throw InputArchive::CorruptData: a count that the bytes left
	// cannot hold is "Unexpected end of stream" before anything is allocated,
	// and every message of the archive's own reads passes through. Names read
	// are interned.

	// A map of names to numbers: per entry a pooled string and the value as 4
	// bytes. The reader empties the map first and throws "Duplicate key in map"
	// when a name repeats.
	void WriteNameIntMap(OutputArchive& out, const NameIntMap& map);
	void ReadNameIntMap(InputArchive& in, NameIntMap& map);

	// A set of names: a pooled string per member. The reader empties the set
	// (keeping its storage); a member stored twice is kept once.
	void WriteNameSet(OutputArchive& out, const NameSet& set);
	void ReadNameSet(InputArchive& in, NameSet& set);

	// A list of names in order, duplicates and all: a pooled string per entry.
	void WriteNameList(OutputArchive& out, const std::vector<mapped_const_string_ref>& list);
	void ReadNameList(InputArchive& in, std::vector<mapped_const_string_ref>& list);
	void WriteNameList(OutputArchive& out, const std::vector<std::string>& list);
	void ReadNameList(InputArchive& in, std::vector<std::string>& list);
}
