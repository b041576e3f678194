#pragma once

#include <filesystem>

namespace vek::texture_gen
{
	// The Colossus's pictures: the parts of her character in Characters and
	// the lava of her arena in Textures/Foundry. False, with a message, when
	// a file cannot be written.
	bool WriteColossusPictures(const std::filesystem::path& bundle);
}
