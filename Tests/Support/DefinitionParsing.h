#pragma once

#include "Common/Shared/DefinitionTable.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace vek::test
{
	// Reads the document element of an XML text into a record over what it
	// already holds (its defaults, or a template a test copied into it), the way
	// the table loader calls Parse, without a file or a table.
	inline void ParseInto(IDefinition& record, const char* xml)
	{
		pugi::xml_document document;
		const pugi::xml_parse_result result = document.load_string(xml);
		ASSERT_TRUE(result) << result.description() << " in " << xml;
		record.Parse(document.document_element());
	}

	// A record of kind T read from its defaults.
	template<class T>
	T ParseDefinition(const char* xml)
	{
		T record;
		ParseInto(record, xml);
		return record;
	}

	// A record of kind T read over a copy of start, as the loader reads a record
	// over the copy of its template.
	template<class T>
	T ParseDefinitionOver(const T& start, const std::string& xml)
	{
		T record = start;
		ParseInto(record, xml.c_str());
		return record;
	}
}
