/*
 * Stores maps, sets and lists of names in an archive and rebuilds them from it. A writer puts the
 * entry count first and then the entries; its reader takes the count, which the archive checks
 * against the bytes left, and loops that many times. Writer and reader are a pair: a change to one
 * without the other makes the following reads start at the wrong byte.
 */
#include "Game/State/ArchiveNames.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	namespace
	{
		// The smallest entry of each collection: an empty name is one byte, a
		// number four.
		constexpr uint32_t MinNameBytes = 1;
		// With 12 bytes left, a count of 3 is refused, as it would need 3 * 5 = 15.
		constexpr uint32_t MinNameIntBytes = MinNameBytes + 4;

		void WriteCount(OutputArchive& out, std::size_t count)
		{
			out.WriteVarint(static_cast<uint32_t>(count));
		}
	}

	void WriteNameIntMap(OutputArchive& out, const NameIntMap& map)
	{
		WriteCount(out, map.size());
		for (const auto& [name, value] : map)
		{
			out.WritePooledString(name);
			out.WriteRaw4(value);
		}
	}

	void ReadNameIntMap(InputArchive& in, NameIntMap& map)
	{
		map.clear();
		const uint32_t count = in.ReadCount(MinNameIntBytes);
		map.Reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			mapped_const_string_ref name;
			in.ReadPooledString(name);
			int32_t value = 0;
			in.ReadRaw4(value);
			// A throw here or in the reads above leaves the map with the entries read so far.
			in.Check(map.Insert(name, value).second, "Duplicate key in map");
		}
	}

	void WriteNameSet(OutputArchive& out, const NameSet& set)
	{
		WriteCount(out, set.size());
		for (const mapped_const_string_ref& name : set)
			out.WritePooledString(name);
	}

	void ReadNameSet(InputArchive& in, NameSet& set)
	{
		set.clear();
		const uint32_t count = in.ReadCount(MinNameBytes);
		for (uint32_t i = 0; i < count; ++i)
		{
			mapped_const_string_ref name;
			in.ReadPooledString(name);
			// The result is ignored, so the set can end up smaller than the stored count.
			set.Insert(name);
		}
	}

	void WriteNameList(OutputArchive& out, const std::vector<mapped_const_string_ref>& list)
	{
		WriteCount(out, list.size());
		for (const mapped_const_string_ref& name : list)
			out.WritePooledString(name);
	}

	void ReadNameList(InputArchive& in, std::vector<mapped_const_string_ref>& list)
	{
		// Old elements may survive the resize, but the loop overwrites them all.
		list.resize(in.ReadCount(MinNameBytes));
		for (mapped_const_string_ref& name : list)
			in.ReadPooledString(name);
	}

	void WriteNameList(OutputArchive& out, const std::vector<std::string>& list)
	{
		WriteCount(out, list.size());
		for (const std::string& name : list)
			out.WritePooledString(name);
	}

	void ReadNameList(InputArchive& in, std::vector<std::string>& list)
	{
		list.resize(in.ReadCount(MinNameBytes));
		for (std::string& name : list)
			in.ReadPooledString(name);
	}
}
