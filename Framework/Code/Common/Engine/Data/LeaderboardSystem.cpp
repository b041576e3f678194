/*
 * Reads the leaderboard declarations from XML into one table, fires an event for each, and answers
 * lookups by name from that table. LoadDefinitions adds to what the table already holds, so Clear
 * has to come first if names dropped from the file are to disappear. A listener must subscribe
 * before the load to hear of its definitions.
 */
#include "Common/Engine/Data/LeaderboardSystem.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"

#include <cstring>
#include <exception>

namespace vek::LeaderboardSystem
{
	namespace
	{
		Table& GetTable()
		{
			// Built on first use, so start-up code in another file can call in here at any time.
			static Table table;
			return table;
		}

		// The names are compared exactly: "ascending" is not a sort order.
		LeaderboardSortOrder ParseSortOrder(const char* text)
		{
			if (std::strcmp(text, "Ascending") == 0)
				return LeaderboardSortAscending;
			if (std::strcmp(text, "Descending") == 0)
				return LeaderboardSortDescending;
			return LeaderboardSortNone;
		}

		LeaderboardDisplayType ParseDisplayType(const char* text)
		{
			if (std::strcmp(text, "Numeric") == 0)
				return LeaderboardDisplayNumeric;
			if (std::strcmp(text, "Seconds") == 0)
				return LeaderboardDisplaySeconds;
			if (std::strcmp(text, "Milliseconds") == 0)
				return LeaderboardDisplayMilliseconds;
			return LeaderboardDisplayNone;
		}
	}

	void LoadDefinitions()
	{
		try
		{
			XmlDocument document("Definitions/leaderboards.xml");
			Table& table = GetTable();
			for (const pugi::xml_node& child : document.GetDocument().document_element().children())
			{
				if (child.type() != pugi::node_element)
					continue;
				LeaderboardDefinition definition;
				definition.name = Xml::GetRequiredAttributeText(child, "Name");
				definition.sortOrder = ParseSortOrder(Xml::GetAttributeText(child, "Sort", "Ascending"));
				definition.displayType = ParseDisplayType(Xml::GetAttributeText(child, "Display", "Numeric"));
				definition.additionalFieldCount = Xml::GetAttributeInt(child, "AdditionalFieldCount", 0);
				// The event gets the table's own copy, whose address stays good while other names
				// are added, since unordered_map does not move its elements.
				LeaderboardDefinition& stored = table[definition.name];
				stored = definition;
				DefinitionLoaded().Fire(stored);
			}
			VEK_LOG_INFO("Loaded " << table.size() << " leaderboards.");
		}
		catch (const std::exception& error)
		{
			// Definitions stored before the failure stay in the table, and their events have
			// already fired.
			VEK_LOG_FATAL("Could not load leaderboards definition, " << error.what());
		}
	}

	const Table& GetDefinitions() { return GetTable(); }

	const LeaderboardDefinition* Find(std::string_view name)
	{
		const Table& table = GetTable();
		const auto found = table.find(name);
		return found != table.end() ? &found->second : nullptr;
	}

	void Clear() { GetTable().clear(); }

	Event<const LeaderboardDefinition&>& DefinitionLoaded()
	{
		static Event<const LeaderboardDefinition&> event;
		return event;
	}
}
