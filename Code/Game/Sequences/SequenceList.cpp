/*
 * Saves and restores the list of running sequences and picks the one whose turn it is. Saving
 * writes each unfinished entry's type name ahead of its chunk; loading hands that name to the
 * registry to get an object of the right kind, which then reads its own fields.
 */
#include "Game/Sequences/SequenceList.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Sequences/SequenceRegistry.h"

#include <algorithm>
#include <string>

namespace vek
{
	void SaveSequenceList(const SequenceList& list, OutputArchive& out)
	{
		out.WriteTag("SeSy", 0);
		// Counted beforehand because the number precedes the entries. The test must match the skip
		// in the loop below, or the reader would expect too many or too few.
		const auto unfinished = std::count_if(
			list.begin(), list.end(), [](const std::shared_ptr<Sequence>& sequence) { return !sequence->done; });
		out.WriteVarint(static_cast<uint32_t>(unfinished));
		for (const std::shared_ptr<Sequence>& sequence : list)
		{
			if (sequence->done)
				continue;
			out.WritePooledString(sequence->typeName);
			sequence->Save(out);
		}
	}

	void LoadSequenceList(SequenceList& list, InputArchive& in)
	{
		in.ExpectTag("SeSy");
		in.ReadVersion(0);
		// Cleared only after the tag and version are accepted, so a wrong chunk leaves the old
		// list as it was.
		list.clear();
		// Each entry holds at least a one-byte name, "SeqN" and its version,
		// two bools and an empty label.
		const uint32_t count = in.ReadCount(9);
		for (uint32_t i = 0; i < count; ++i)
		{
			std::string typeName;
			in.ReadPooledString(typeName);
			std::shared_ptr<Sequence> sequence = SequenceRegistry::Create(typeName);
			// Has to come before Load, as Create returns null for an unknown name.
			in.Check(sequence != nullptr, "Invalid Sequence type.");
			sequence->Load(in);
			list.push_back(std::move(sequence));
		}
	}

	Sequence* FindRunningSequence(const SequenceList& list, std::string_view typeName)
	{
		// With a finished Death, a running wait and a WalkTo, asking for "WalkTo" gives null until
		// the wait is done.
		for (const std::shared_ptr<Sequence>& sequence : list)
			if (sequence && !sequence->done)
				return sequence->typeName == typeName ? sequence.get() : nullptr;
		return nullptr;
	}
}
