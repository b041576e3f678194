/*
 * Builds layer filters from XML: each child element becomes a filter with a layer name, and each
 * element inside it a condition on a quest. Results are appended to the caller's vector, so
 * filters already there stay.
 */
#include "Game/Definitions/LayerFilter.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"

#include <cstring>

namespace vek
{
	void ReadLayerFilters(const pugi::xml_node& element, std::vector<LayerFilter>& filters)
	{
		for (const pugi::xml_node& filterElement : element.children())
		{
			// Comments and stray text are no filters.
			if (filterElement.type() != pugi::node_element)
				continue;
			// The reference stays valid because the vector does not grow again until the next pass
			// of this loop.
			LayerFilter& filter = filters.emplace_back();
			filter.layer = Xml::GetAttributeInterned(filterElement, "Layer", mapped_const_string_ref());
			for (const pugi::xml_node& conditionElement : filterElement.children())
			{
				if (conditionElement.type() != pugi::node_element)
					continue;
				LayerFilterCondition& condition = filter.conditions.emplace_back();
				condition.quest = Xml::GetAttributeInterned(conditionElement, "Quest", mapped_const_string_ref());
				// Without Status the condition keeps its default; a word that cannot be read gives
				// Locked.
				if (const pugi::xml_attribute status = conditionElement.attribute("Status"))
					condition.status =
						ParseSafe::ParseOr<QuestCompletionStatus>(QuestCompletionStatus::Locked, status.value());
				// The comparison is exact and case-sensitive, so any other element name, "enable"
				// included, gives false.
				condition.enable = std::strcmp(conditionElement.name(), "Enable") == 0;
			}
		}
	}
}
