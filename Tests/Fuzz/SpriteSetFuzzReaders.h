#pragma once

// The sprite-set reader driven by arbitrary bytes, shared by the libFuzzer
// target and the deterministic run in the unit tests. Whatever the bytes,
// reading and initialising must work, log an error, or end in the one fatal
// error of a shape without points: no overread, no allocation the bytes do
// not back, no crash.

#include "Common/Graphics/SpriteSet.h"
#include "Common/Shared/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vek::fuzz
{
	struct SpriteSetReadResult
	{
		bool fatal = false;
		std::size_t definitions = 0;
		// Sum over every run the way sprites walk them, so that each record a
		// run promises is touched.
		std::uint32_t sum = 0;
	};

	// Reads the bytes from a copy exactly as large as the input, so that the
	// sanitizer sees any read past it.
	inline SpriteSetReadResult ReadSpriteSet(const std::uint8_t* data, std::size_t size)
	{
		SpriteSetReadResult result;
		std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
		if (size > 0)
			std::memcpy(bytes.get(), data, size);
		SpriteSet set;
		try
		{
			set.Parse(bytes.get(), size, "fuzz/spriteset.dat");
		}
		catch (const FatalError&)
		{
			result.fatal = true;
			return result;
		}
		set.Initialize();
		result.definitions = set.GetDefinitions().size();
		for (const SpriteDefinition& definition : set.GetDefinitions())
		{
			for (std::uint32_t i = 0; i < definition.instanceCount; ++i)
			{
				const SpriteInstance& instance = definition.instances[i];
				for (std::uint32_t k = 0; k < instance.keyframeCount; ++k)
					result.sum += instance.keyframes[k].lastFrame;
				if (instance.definition != nullptr)
					result.sum += static_cast<std::uint32_t>(instance.definition->descendantCount);
			}
			for (const auto& shape : definition.shapes)
				result.sum += static_cast<std::uint32_t>(shape->points.size() + shape->keyframes.size());
		}
		return result;
	}
}
