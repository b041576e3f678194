#pragma once

namespace vek
{
	// Adds the game's definition tables to the list that
	// DefinitionTableBase::LoadAll loads, in their load order. Called once at
	// start-up, before RegisterFrameworkDefinitionTables. A record reader that
	// looks up another table while loading needs that table in an earlier
	// group, or earlier in this list within the same group.
	void RegisterGameDefinitionTables();
}
