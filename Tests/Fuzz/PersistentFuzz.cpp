// libFuzzer entry point for a save's persistent state: the input is read as
// the "Head" and "Pent" chunks into a fresh state. Anything but
// InputArchive::CorruptData is a find, and so is a state read well whose own
// bytes do not read back.

#include "Fuzz/PersistentFuzzState.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/State/Persistent.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	using namespace vek;
	if (size > 0xFFFFFFFFu)
		return 0;
	fuzz::LoadPersistentDefinitions();
	std::shared_ptr<unsigned char[]> bytes(new unsigned char[size == 0 ? 1 : size]);
	if (size != 0)
		std::memcpy(bytes.get(), data, size);

	Persistent state;
	try
	{
		InputArchive in(bytes, static_cast<uint32_t>(size));
		state.Read(in);
	}
	catch (const InputArchive::CorruptData&)
	{
		return 0;
	}

	OutputArchive out;
	state.Write(out);
	Persistent again;
	try
	{
		InputArchive in(out.ShareBytes(), out.GetSize());
		again.Read(in);
		if (in.GetRemaining() != 0)
			std::abort();
	}
	catch (const InputArchive::CorruptData&)
	{
		std::abort();
	}
	return 0;
}
