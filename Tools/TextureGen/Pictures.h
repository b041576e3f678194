#pragma once

// The groups of pictures the texture generator draws in files of their own;
// each writes its pictures into the bundle folder and answers false, after
// a message, when one cannot be written.

#include "Image.h"

#include <filesystem>
#include <string>

namespace vek::texture_gen
{
	// Props.cpp: the levels' props and the pointers.
	bool WritePropPictures(const std::filesystem::path& bundle);
	// Icons.cpp: the screens' icons ("Textures/Icons"), and one of them
	// drawn size pixels square for a page of its own (transparent for a
	// name that has none).
	bool WriteIconPictures(const std::filesystem::path& bundle);
	Image SymbolIcon(const std::string& name, int size);
}
