#pragma once

// The groups of pictures the texture generator draws in files of their own;
// each writes its pictures into the bundle folder and answers false, after
// a message, when one cannot be written.

#include <filesystem>

namespace vek::texture_gen
{
	// Props.cpp: the levels' props and the pointers.
	bool WritePropPictures(const std::filesystem::path& bundle);
}
