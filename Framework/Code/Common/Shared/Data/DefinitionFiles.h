#pragma once

#include <string>
#include <vector>

namespace vek
{
	class XmlDocument;

	// The files a definition table of that main file reads, in the order it
	// reads them: the main file, then the extra files beside it ("weapons.*.xml"
	// and "weapons_*.xml" for "Definitions/weapons.xml") in byte order of their
	// paths.
	std::vector<std::string> ListDefinitionFiles(const std::string& fileName);

	// Reads one definition file as a table reads it, unscrambling a ".dat" one.
	// Fails as XmlDocument::LoadFile does (FatalError), and with FatalError
	// "Could not read file <name>" for a ".dat" file that cannot be read.
	void ReadDefinitionDocument(const std::string& fileName, XmlDocument& document);
}
