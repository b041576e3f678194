// libFuzzer entry point for the entity save block: every input is loaded as an
// "ECSD" block into a small entity system of two entities, one of them with
// a component of five data bytes, the other without it. Anything but a
// std::runtime_error (a crash, an overread, another exception) is a find.

#include "Common/Shared/InputArchive.h"
#include "Fuzz/EntitySaveFuzzWorld.h"
#include "Fuzz/QuietLog.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	// The loader's warnings go nowhere.
	static const bool quiet = (vek::fuzz::InstallQuietLog(), true);
	(void)quiet;
	static const vek::fuzz::EntitySaveWorld world;
	vek::EntitySystem system;
	world.Populate(system);
	std::shared_ptr<unsigned char[]> bytes(new unsigned char[size + 1]);
	if (size != 0)
		std::memcpy(bytes.get(), data, size);
	vek::InputArchive in(bytes, static_cast<uint32_t>(size));
	try
	{
		system.Load(in);
	}
	catch (const std::runtime_error&)
	{
	}
	if (!system.CheckConsistency())
		__builtin_trap();
	return 0;
}
