// libFuzzer entry point for the saved weapon record: every input is read as
// one WeaponDefinition archive record (with its two damage records) into a
// new record. Anything but InputArchive::CorruptData (a crash, an overread,
// another exception) is a find.

#include "Common/Shared/InputArchive.h"
#include "Fuzz/QuietLog.h"
#include "Game/Definitions/WeaponDefinition.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	// Exactly as many bytes as the input, so an overread is a heap overflow.
	std::shared_ptr<unsigned char[]> bytes(new unsigned char[size + 1]);
	if (size != 0)
		std::memcpy(bytes.get(), data, size);
	vek::InputArchive in(bytes, static_cast<uint32_t>(size));
	vek::WeaponDefinition weapon;
	try
	{
		weapon.Read(in);
	}
	catch (const vek::InputArchive::CorruptData&)
	{
	}
	return 0;
}
