// libFuzzer entry point for the level's saved lists: the first byte picks the
// reader ("Beha", the pending behaviour events, or "SeSy", the running
// sequences with their kinds), the rest is its chunk. Anything but
// InputArchive::CorruptData is a find, and so is a good read that does not
// write back to a chunk the reader takes again unchanged.

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Fuzz/QuietLog.h"
#include "Game/Behaviors/BehaviorEvent.h"
#include "Game/Sequences/SequenceList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
	using namespace vek;

	InputArchive ArchiveOver(const unsigned char* data, std::size_t size)
	{
		std::shared_ptr<unsigned char[]> bytes(new unsigned char[size == 0 ? 1 : size]);
		if (size != 0)
			std::memcpy(bytes.get(), data, size);
		return InputArchive(bytes, static_cast<uint32_t>(size));
	}

	// The written form read again must write the same bytes.
	template<class Read, class Write>
	void CheckRoundTrip(Read read, Write write)
	{
		OutputArchive first;
		write(first);
		InputArchive again = ArchiveOver(first.GetData(), first.GetSize());
		read(again);
		OutputArchive second;
		write(second);
		if (first.GetSize() != second.GetSize() || std::memcmp(first.GetData(), second.GetData(), first.GetSize()) != 0)
			std::abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	if (size < 1 || size > 0xFFFFFFFFu)
		return 0;
	fuzz::InstallQuietLog();
	InputArchive in = ArchiveOver(data + 1, size - 1);
	try
	{
		if (data[0] % 2 == 0)
		{
			BehaviorEventMap events;
			ReadBehaviorEvents(in, events);
			CheckRoundTrip([&](InputArchive& archive) { ReadBehaviorEvents(archive, events); },
				[&](OutputArchive& out) { WriteBehaviorEvents(out, events); });
		}
		else
		{
			SequenceList list;
			LoadSequenceList(list, in);
			CheckRoundTrip([&](InputArchive& archive) { LoadSequenceList(list, archive); },
				[&](OutputArchive& out) { SaveSequenceList(list, out); });
		}
	}
	catch (const InputArchive::CorruptData&)
	{
	}
	return 0;
}
