// libFuzzer entry point for the saved state of script nodes: the first byte
// picks a framework kind, the rest is read as that kind's state ("ScNo" and
// the kind's fields) into a node of a small graph, whose connection table the
// loaded indices must fit. Anything but InputArchive::CorruptData is a find,
// and so is a state that, once read, runs, saves and reads back differently.

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Fuzz/QuietLog.h"
#include "Fuzz/ScriptStateFuzzRig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
	vek::InputArchive ArchiveOf(const uint8_t* data, std::size_t size)
	{
		std::shared_ptr<unsigned char[]> bytes(new unsigned char[size == 0 ? 1 : size]);
		if (size != 0)
			std::memcpy(bytes.get(), data, size);
		return vek::InputArchive(bytes, static_cast<uint32_t>(size));
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	using namespace vek;
	if (size == 0 || size > 0xFFFFFFFFu)
		return 0;
	fuzz::InstallQuietLog();
	const char* kind = fuzz::ScriptStateKinds[data[0] % fuzz::ScriptStateKinds.size()];
	fuzz::ScriptStateRig rig(kind);
	InputArchive in = ArchiveOf(data + 1, size - 1);
	try
	{
		rig.node->Load(in);
	}
	catch (const InputArchive::CorruptData&)
	{
		return 0;
	}
	// The loaded lists may name connections of other nodes, but never one
	// outside the table.
	for (const std::vector<int32_t>* list : {&rig.node->inputs, &rig.node->outputs})
		for (const int32_t connection : *list)
			if (connection < 0 || std::size_t(connection) >= rig.graph.connections.size())
				std::abort();
	rig.Run(3);

	OutputArchive out;
	rig.node->Save(out);
	fuzz::ScriptStateRig again(kind);
	InputArchive back = ArchiveOf(out.GetData(), out.GetSize());
	try
	{
		again.node->Load(back);
	}
	catch (const InputArchive::CorruptData&)
	{
		std::abort();
	}
	OutputArchive twice;
	again.node->Save(twice);
	if (back.GetRemaining() != 0 || twice.GetSize() != out.GetSize() ||
		std::memcmp(twice.GetData(), out.GetData(), out.GetSize()) != 0)
		std::abort();
	return 0;
}
