// libFuzzer entry point for the sprite-set reader: every input is read as a
// "spriteset.dat" and initialised. A crash, an overread or a leak is a find;
// a logged error and the fatal "Not enough SpriteShape data" are not. Every
// run of the set is then walked as sprites would walk it, so a run pointer
// outside its array shows up as an overread.

#include "Common/Graphics/SpriteSet.h"

#include "Common/Shared/Log.h"
#include "Fuzz/QuietLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	vek::fuzz::InstallQuietLog();
	vek::SpriteSet set;
	try
	{
		set.Parse(data, size, "fuzz/spriteset.dat");
	}
	catch (const vek::FatalError&)
	{
		return 0;
	}
	set.Initialize();
	volatile std::uint32_t sum = 0;
	for (const vek::SpriteDefinition& definition : set.GetDefinitions())
	{
		for (std::uint32_t i = 0; i < definition.instanceCount; ++i)
		{
			const vek::SpriteInstance& instance = definition.instances[i];
			for (std::uint32_t k = 0; k < instance.keyframeCount; ++k)
				sum = sum + instance.keyframes[k].lastFrame;
			if (instance.definition != nullptr)
				sum = sum + static_cast<std::uint32_t>(instance.definition->descendantCount);
		}
	}
	return 0;
}
