#pragma once

#include "Common/Shared/Parse.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringTools.h"

#include <pugixml.hpp>

#include <cstdint>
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

	// Appends the numbers of a child's text, cut at every ",", to the list (a
	// template's numbers stay first). Every piece counts and reads as ParseInt
	// does, so an empty piece, a missing child and an empty text each add a 0.
	inline void AppendChildIntList(const pugi::xml_node& element, const char* name, std::vector<int32_t>& list)
	{
		for (const std::string& piece : SplitString(element.child(name).child_value(), ","))
			list.push_back(ParseInt(piece.c_str()));
	}
}
