#pragma once

namespace vek
{
	// Adds the framework's definition tables to the list that
	// DefinitionTableBase::LoadAll loads, in their load order. Called once at
	// start-up, after RegisterGameDefinitionTables: within a group the game's
	// tables load first and the entity definitions last of all, since an
	// entity's components name records of the game's tables. Registration is
	// a call and not a side effect of constructing a table, so that no table
	// depends on the linker keeping an otherwise unused object.
	void RegisterFrameworkDefinitionTables();
}
