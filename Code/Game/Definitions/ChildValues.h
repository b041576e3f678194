#pragma once

#include "Common/Shared/Parse.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringTools.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vek
{
	// Readers of a record's field from the text of a named child element, for the
	// game's definitions, whose fields are all optional: a missing child leaves
	// the field as the record already holds it (its default or its template's),
	// a present one replaces it, "" when the child has no text.

	inline void ReadChildName(const pugi::xml_node& element, const char* name, mapped_const_string_ref& field)
	{
		if (const pugi::xml_node child = element.child(name))
			field = InternString(child.child_value());
	}

	inline void ReadChildBool(const pugi::xml_node& element, const char* name, bool& field)
	{
		if (const pugi::xml_node child = element.child(name))
			field = ParseBool(child.child_value());
	}

	inline void ReadChildInt(const pugi::xml_node& element, const char* name, int32_t& field)
	{
		if (const pugi::xml_node child = element.child(name))
			field = ParseInt(child.child_value());
	}

	// One enumeration name with white space around it allowed, else the
	// fallback. The whole-text reader refuses anything after the value, blanks
	// included, so trailing blanks are cut first. A word that is no name (the
	// empty text too) logs ERROR "Failed to parse enum: <word>"; a second word
	// after a name gives the fallback without a message.
	template<class E>
	E ParseEnumWord(const E& fallback, const char* text)
	{
		std::size_t size = std::strlen(text);
		while (size > 0 && std::isspace(static_cast<unsigned char>(text[size - 1])))
			--size;
		return ParseSafe::ParseOr(fallback, const_string_range(text, static_cast<uint32_t>(size)));
	}

	// Appends the numbers of a child's text, cut at every ",", to the list (a
	// template's numbers stay first). Every piece counts and reads as ParseInt
	// does, so an empty piece, a missing child and an empty text each add a 0.
	inline void AppendChildIntList(const pugi::xml_node& element, const char* name, std::vector<int32_t>& list)
	{
		for (const std::string& piece : SplitString(element.child(name).child_value(), ","))
			list.push_back(ParseInt(piece.c_str()));
	}
}
