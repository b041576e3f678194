#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <string>
#include <utility>

namespace vek
{
	class EnumNameTable;

	namespace EnumTools
	{
		// The value of name in E's table (found through its GetEnumNameTable,
		// see EnumNameTable below), or the default with an error logged. Names
		// are exact and case-sensitive. A null name is taken as "".
		template<class E>
		E ParseEnum(const char* name, E defaultValue = E(0));

		// Kept at the top of the header so that the error's place stays put
		// (EnumTools.h:36) when the rest of the file changes.
		template<class E>
		E ParseEnum(const char* name, E defaultValue)
		{
			const char* text = name ? name : "";
			if (const int32_t* value = GetEnumNameTable(E()).FindValue(text))
				return static_cast<E>(*value);
			VEK_LOG_ERROR("Failed to parse enum: " << text);
			return defaultValue;
		}
	}

	// The two-way name table of one enumeration, for the enumerations that data
	// files name in words. Values need not be contiguous and a value may have no
	// name. Names are pooled, so a table's names live as long as the process.
	//
	// Each enumeration with a table has a function found by argument-dependent
	// lookup, declared next to the enumeration (or as a friend of its class):
	//     const EnumNameTable& GetEnumNameTable(MyEnum);
	// Its definition returns a function-local static table, built on first use
	// (from any thread), never by a static initialiser of a static library,
	// which the linker may leave out:
	//     const EnumNameTable& GetEnumNameTable(MyEnum)
	//     {
	//         static const EnumNameTable table{{0, "none"}, {1, "some"}};
	//         return table;
	//     }
	// An enumeration read from files declares beside it
	//     std::istream& operator>>(std::istream& in, MyEnum& value);
	// defined as EnumTools::ReadEnum(in, value); one written by name declares
	// operator<< defined as EnumTools::WriteEnum(out, value).
	class EnumNameTable
	{
	public:
		EnumNameTable() = default;
		// Adds the pairs in order.
		EnumNameTable(std::initializer_list<std::pair<int32_t, const char*>> pairs);

		// names[value] = name and values[name] = value: a second pair with the
		// same value or name replaces that direction's earlier entry.
		void Add(int32_t value, const char* name);

		// The value of a name (compared by content), or null.
		const int32_t* FindValue(const char* name) const;
		// The pooled name of a value, or null when the value has none.
		const mapped_const_string_ref* FindName(int32_t value) const;

	private:
		struct NameHash
		{
			uint32_t operator()(const char* name) const { return HashCString(name); }
		};
		struct NameEqual
		{
			bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
		};

		HashMapRH<int32_t, mapped_const_string_ref> names_;
		// Keyed by the pooled names' characters, which never move.
		HashMapRH<const char*, int32_t, NameHash, NameEqual> values_;
	};

	namespace EnumTools
	{
		// Reads one white-space-delimited word and stores ParseEnum(word, 0),
		// also when no word could be read (the empty word logs the error). A
		// word that is not a name gives 0 and leaves the stream good, so a
		// whole-text reader reports success for it.
		template<class E>
		std::istream& ReadEnum(std::istream& in, E& value)
		{
			std::string word;
			in >> word;
			value = ParseEnum<E>(word.c_str(), E(0));
			return in;
		}

		// The name of value, or null when it has none.
		template<class E>
		const char* EnumName(E value)
		{
			const mapped_const_string_ref* name = GetEnumNameTable(E()).FindName(static_cast<int32_t>(value));
			return name ? name->c_str() : nullptr;
		}

		// Writes the name of value, or nothing when it has none.
		template<class E>
		std::ostream& WriteEnum(std::ostream& out, E value)
		{
			if (const char* name = EnumName(value))
				out << name;
			return out;
		}
	}

	namespace MathTools
	{
		// The easing curves by their enumerators' names: "Linear" ... "Zero".
		const EnumNameTable& GetEnumNameTable(InterpolationMethodEnum);
		std::istream& operator>>(std::istream& in, InterpolationMethodEnum& value);
	}
}
