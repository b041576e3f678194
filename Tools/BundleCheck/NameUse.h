#pragma once

#include <string>

namespace vek
{
	// One name the bundle or the code gives, with what it must name.
	struct NameUse
	{
		// Where it is given: a file and the record ("Definitions/upgrades.xml:
		// Upgrade 'pickaxe'"), a patch entity, a graph level, or "code".
		std::string where;
		// What it names: a kind of record ("weapon"), "file", "texture", "text" ...
		std::string kind;
		std::string name;
	};
}
