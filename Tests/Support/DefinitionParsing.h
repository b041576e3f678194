#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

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

	// The texts of pooled names, in order, for comparing lists of names.
	inline std::vector<std::string> Texts(const std::vector<mapped_const_string_ref>& names)
	{
		std::vector<std::string> texts;
		for (const mapped_const_string_ref& name : names)
			texts.push_back(name.ToStdString());
		return texts;
	}

	// Reads the table's file, the XML text given, from a temporary bundle that
	// holds it alone, and gives the warnings and errors of the load. For the
	// program's own tables, which keep what they read for the rest of the
	// process: call it once per process, with names no other test uses.
	inline std::vector<std::string> LoadTableFromText(DefinitionTableBase& table, const std::string& xml)
	{
		const TempFolder root;
		root.Write("Bundle/" + table.GetFileName(), xml);
		LogCapture log;
		FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
		table.Load(table.GetFileName());
		return log.Problems();
	}
}
