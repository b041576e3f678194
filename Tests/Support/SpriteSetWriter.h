#pragma once

#include "Support/TempFolder.h"

#include <string>

namespace vek::test
{
	// Writes folder + "/spriteset.dat" below the temporary folder from the
	// readable description (the XML of Tools/SpriteSetGen) with our own tool,
	// keeping the description beside it as "spriteset.xml". Returns the
	// written file's bytes; a failing tool is a test failure.
	std::string WriteSpriteSet(const TempFolder& root, const std::string& folder, const std::string& xml);

	// The description's root element around the definitions given.
	std::string SpriteSetXml(const std::string& definitions, const std::string& attributes = "FrameRate=\"10\"");
}
