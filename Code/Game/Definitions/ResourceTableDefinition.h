#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	// Where resources lie in the rock of levels: named groups of embedded
	// resources, each centred on a depth. A level names its table and group.
	// Read from a "ResourceTable" element. A "ResourceGroup" without "Name"
	// throws the required-attribute error (the table then ends the load); an
	// "Entry" without a name is a WARNING and left out.
	class ResourceTableDefinition : public DefinitionBase_AutoDecl<ResourceTableDefinition>
	{
	public:
		struct Entry
		{
			// An entity type with an embedded component: the resource in the rock.
			mapped_const_string_ref name;
			int32_t clusterSize = 0;
			// The centre of the entry's depth distribution.
			float depth = 0.0f;
		};

		struct Group
		{
			// The standard deviation, in depth units, of every entry's depth.
			float scatterVariance = 0.0f;
			// In document order; a group read again, or inherited from a
			// template, gets the new entries after the old.
			std::vector<Entry> entries;
		};

		std::unordered_map<std::string, Group> groups;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/resource_table.xml", load group 3.
	template<>
	DefinitionTable<ResourceTableDefinition>& DefinitionTable<ResourceTableDefinition>::Instance();
}
