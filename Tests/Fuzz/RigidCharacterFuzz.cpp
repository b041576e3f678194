// libFuzzer entry point for the rigid-character file reader: every input is
// read as a character file without textures. A crash, an overread, a hang or
// an allocation beyond reason is a find; a file the reader refuses with its
// own exception is not.

#include "Common/Graphics/RigidCharacterDefinition.h"

#include "Fuzz/QuietLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	vek::RigidCharacterDefinition definition;
	try
	{
		definition.LoadFromBytes(data, size, nullptr);
	}
	catch (const vek::RigidCharacterDefinitionException&)
	{
	}
	return 0;
}
