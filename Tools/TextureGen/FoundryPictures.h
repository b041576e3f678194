#pragma once

#include <filesystem>

namespace vek::texture_gen
{
	// The foundry's pictures: in Textures/Foundry the sand the storm drives
	// over the view and the hall's lever and podium, the gate's part in
	// Characters, and the hook's rope in Textures/Props. False, with a
	// message, when a file cannot be written.
	bool WriteFoundryPictures(const std::filesystem::path& bundle);
}
