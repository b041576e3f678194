#pragma once

#include <filesystem>

namespace vek::texture_gen
{
	// The town's notice board: in Textures/Props the board itself, in UI the
	// card its notice shows. False, with a message, when a file cannot be
	// written.
	bool WriteTownPictures(const std::filesystem::path& bundle);
}
