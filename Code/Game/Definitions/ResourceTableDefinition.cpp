/*
 * Reads the resource groups of a table element into a map by group name, adding to whatever the
 * map already holds from a template. Groups are merged by name, while their entries are simply
 * appended.
 */
#include "Game/Definitions/ResourceTableDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"

namespace vek
{
	void ResourceTableDefinition::Parse(pugi::xml_node element)
	{
		for (const pugi::xml_node& groupElement : element.children("ResourceGroup"))
		{
			// A missing Name throws while the key is still being evaluated, so no nameless group
			// is inserted.
			Group& group = groups[Xml::GetRequiredAttributeText(groupElement, "Name")];
			// Each element gives the spread anew: one without it means none.
			group.scatterVariance = Xml::GetAttributeFloat(groupElement, "ScatterVariance", 0.0f);
			for (const pugi::xml_node& entryElement : groupElement.children("Entry"))
			{
				// A fresh record per element: a missing Depth gives 0, not the depth of the entry
				// before.
				Entry entry;
				entry.name = Xml::GetAttributeInterned(entryElement, "Name", entry.name);
				entry.depth = Xml::GetAttributeFloat(entryElement, "Depth", entry.depth);
				entry.clusterSize = Xml::GetAttributeInt(entryElement, "ClusterSize", entry.clusterSize);
				if (entry.name.empty())
				{
					VEK_LOG_WARNING("Missing Entry name.");
					continue;
				}
				group.entries.push_back(entry);
			}
		}
	}

	template<>
	DefinitionTable<ResourceTableDefinition>& DefinitionTable<ResourceTableDefinition>::Instance()
	{
		static DefinitionTable<ResourceTableDefinition> table(
			"ResourceTableDefinitions", "ResourceTable", "@Name", "Definitions/resource_table.xml", 3);
		return table;
	}
}
