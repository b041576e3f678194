#pragma once

#include "NameUse.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace vek
{
	// Appends every name a definition file gives, with its kind, by the rule
	// table of NameRules.cpp: explicit rules first (by file, element and
	// attribute), then the rules of name endings ("...StringId" is a text key,
	// "...Effect" a particle effect, "...Cue" a sound cue). Empty values name
	// nothing. fileName is the bundle path the document was read from,
	// tableFile that of its table's own file: a table's further files
	// ("upgrades_equipment.xml" beside "upgrades.xml") take its rules.
	void CollectDefinitionNames(const std::string& fileName, const std::string& tableFile,
		const pugi::xml_node& document, std::vector<NameUse>& uses);

	// Appends a line for every value of the file that the game cannot run with
	// ("<where>: 'MaxRows' must be 1 or more (is 0)"): values the readers take
	// as they stand although they divide by them or loop on them.
	void CollectUnsafeValues(const std::string& fileName, const std::string& tableFile, const pugi::xml_node& document,
		std::vector<std::string>& lines);

	// "<file>: <item element> '<record name>'" for the record that holds the
	// node: the child of the root element it stands in, named by its "Name"
	// attribute, its "Name" child or its "File" child.
	std::string DescribeRecord(const std::string& fileName, const pugi::xml_node& node);
}
