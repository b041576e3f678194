#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <utility>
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

	// Gives the program's table of T the records of an XML text for as long
	// as it lives, for suites of one process that need different records of
	// the same name ("default", an upgrade the game's code asks for by name):
	// a record the table holds already takes the text's content and gets its
	// own back when the override goes; a new name is added and, when the
	// override goes, keeps the kind's defaults (the table never drops a
	// record: references to its records stay valid until exit), so no later
	// suite sees the text's content. The file roots and the log are put back
	// after the load.
	template<class T>
	class TableOverride
	{
	public:
		explicit TableOverride(const std::string& xml)
		{
			DefinitionTable<T>& table = DefinitionTable<T>::Instance();
			// The loads capture the log themselves: a capture of the caller's
			// steps aside meanwhile.
			LogHandler* const captured = LogHandler::Instance();
			LogHandler::SetInstance(nullptr);
			const std::string bundle = FileHandler::GetRootFolder(FileHandler::RootPath::Bundle);
			const std::string save = FileHandler::GetRootFolder(FileHandler::RootPath::SaveData);
			// The text alone, read into a table of its own: its records are
			// what the names already taken must hold meanwhile.
			DefinitionTable<T> text(table.GetRootElement().c_str(), table.GetItemElement().c_str(),
				table.GetKey().c_str(), table.GetFileName().c_str(), table.GetLoadGroup());
			problems_ = LoadTableFromText(text, xml);
			std::vector<mapped_const_string_ref> added;
			for (const std::shared_ptr<DefinitionBase>& record : text.GetRecords())
			{
				DefinitionBase* taken = table.FindByName(record->name.c_str());
				if (taken == nullptr)
				{
					added.push_back(record->name);
					continue;
				}
				saved_.emplace_back(taken, table.Create(taken));
				table.Assign(*taken, record.get());
			}
			// The table reads the whole text again for the new names; those
			// it holds are its duplicates, which it drops with a warning.
			if (!added.empty())
				(void)LoadTableFromText(table, xml);
			for (const mapped_const_string_ref& name : added)
			{
				DefinitionBase* record = table.FindByName(name.c_str());
				std::shared_ptr<DefinitionBase> defaults = table.Create(nullptr);
				defaults->name = record->name;
				defaults->abstract = record->abstract;
				saved_.emplace_back(record, std::move(defaults));
			}
			if (!bundle.empty())
				FileHandler::Initialize(bundle, save);
			LogHandler::SetInstance(captured);
		}

		~TableOverride()
		{
			for (const auto& [record, own] : saved_)
				DefinitionTable<T>::Instance().Assign(*record, own.get());
		}

		TableOverride(const TableOverride&) = delete;
		TableOverride& operator=(const TableOverride&) = delete;

		// The warnings and errors of reading the text.
		const std::vector<std::string>& Problems() const { return problems_; }

	private:
		std::vector<std::string> problems_;
		std::vector<std::pair<DefinitionBase*, std::shared_ptr<DefinitionBase>>> saved_;
	};
}
