#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringHash.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vek
{
	enum LeaderboardSortOrder : std::int32_t
	{
		LeaderboardSortNone = 0,
		LeaderboardSortAscending = 1,
		LeaderboardSortDescending = 2,
	};

	enum LeaderboardDisplayType : std::int32_t
	{
		LeaderboardDisplayNone = 0,
		LeaderboardDisplayNumeric = 1,
		LeaderboardDisplaySeconds = 2,
		LeaderboardDisplayMilliseconds = 3,
	};

	struct LeaderboardDefinition
	{
		std::string name;
		LeaderboardSortOrder sortOrder = LeaderboardSortAscending;
		LeaderboardDisplayType displayType = LeaderboardDisplayNumeric;
		// Extra fields of an entry, as the file gives them.
		std::int32_t additionalFieldCount = 0;
	};

	// The game's leaderboards, as "Definitions/leaderboards.xml" declares
	// them. Only the declarations live here: whatever keeps and shows scores
	// reads the table or listens to DefinitionLoaded. Main thread.
	namespace LeaderboardSystem
	{
		struct NameHash
		{
			using is_transparent = void;
			std::uint32_t operator()(std::string_view name) const { return HashRange(name.data(), name.size()); }
		};
		using Table = std::unordered_map<std::string, LeaderboardDefinition, NameHash, std::equal_to<>>;

		// Every child of the document element is one leaderboard, whatever its
		// element name; a later one of the same name replaces the earlier, and
		// each fires DefinitionLoaded. Logs INFO "Loaded <n> leaderboards.".
		// Any failure (a missing or unreadable file, a child without "Name") is
		// FATAL "Could not load leaderboards definition, " and the reason.
		void LoadDefinitions();

		const Table& GetDefinitions();
		// Null for a name not declared.
		const LeaderboardDefinition* Find(std::string_view name);
		// Empties the table (at exit, and between tests).
		void Clear();

		// Fired with each definition as it is read.
		Event<const LeaderboardDefinition&>& DefinitionLoaded();
	}
}
