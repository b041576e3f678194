#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;
	class Sequence;

	using SequenceList = std::vector<std::shared_ptr<Sequence>>;

	// The "SeSy" chunk: the tag, version 0, the number of unfinished entries,
	// then for each of them in list order its type name as a pooled string
	// and its "SeqN" chunk. Finished entries are left out: they would be
	// dropped on the next update anyway.
	void SaveSequenceList(const SequenceList& list, OutputArchive& out);
	// Empties the list, then appends the saved entries in their order. Throws
	// InputArchive::CorruptData: "Invalid Sequence type." for a type name no
	// kind is registered under, and whatever the sequences' own reads throw;
	// the entries read before the error stay in the list.
	void LoadSequenceList(SequenceList& list, InputArchive& in);
	// The sequence that runs now when it is of that kind: the first entry
	// whose done flag is clear, or null when that entry is of another kind or
	// every entry is done. Each kind's driver advances its sequence only
	// through this, so sequences run one at a time in the order started.
	Sequence* FindRunningSequence(const SequenceList& list, std::string_view typeName);
}
