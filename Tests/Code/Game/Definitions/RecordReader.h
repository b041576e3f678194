#pragma once

#include "Common/Shared/StringPool.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace vek::test
{
	// Reads one record's element the way the table loader does: over a copy of
	// the start record (the defaults, or a template), named after its "Name".
	// Records keep no handles into the document, which is gone on return.
	template<class T>
	T ReadRecord(const std::string& xml, const T& start = T())
	{
		pugi::xml_document document;
		EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
		const pugi::xml_node element = document.document_element();
		T record = start;
		record.name = InternString(element.attribute("Name").value());
		record.Parse(element);
		return record;
	}
}
