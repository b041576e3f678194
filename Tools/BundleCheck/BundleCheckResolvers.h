#pragma once

#include <string>
#include <vector>

namespace vek
{
	class BundleCheck;
	class DefinitionTableBase;

	// Gives the check a resolver for every kind whose reader is there: each
	// kind of record, files, textures (a bundle picture or an atlas entry),
	// frames, text keys (in every language), patchsets and patches, tiles,
	// doors of the level graph and of the levels' patches, particle files and
	// sound cues. Called once the tables are loaded.
	//
	// A kind without a resolver is reported as "not checked yet" with its
	// count. This is where every kind gets its resolver: kinds whose readers
	// come later get theirs here, beside the others, once the reader is in:
	// "rigid character" (character files), "music cue", "sprite set" and
	// "input action" are named already and wait for theirs.
	void RegisterBundleResolvers(BundleCheck& check);

	// A kind of name that is a record of a table, with the table's item
	// element and the table (null when no table of the bundle's is registered
	// under its file).
	struct RecordTable
	{
		std::string kind;
		std::string item;
		const DefinitionTableBase* table;
	};
	std::vector<RecordTable> FindRecordTables();
}
