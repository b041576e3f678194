#pragma once

#include "Common/Shared/StringPool.h"
#include "Game/State/Quest/QuestCompletionStatus.h"

#include <pugixml.hpp>

#include <vector>

namespace vek
{
	// One rule of a layer filter: while the quest has the status (or always, for
	// the empty quest), the filter's layer is switched on (enable) or off.
	struct LayerFilterCondition
	{
		mapped_const_string_ref quest;
		QuestCompletionStatus status = QuestCompletionStatus::Locked;
		bool enable = false;
	};

	// A tile layer and the rules that switch it by the state of quests; the level
	// generator applies them in order, so a later rule that holds wins over an
	// earlier one for the same layer.
	struct LayerFilter
	{
		mapped_const_string_ref layer;
		std::vector<LayerFilterCondition> conditions;
	};

	// Appends one filter per child element of the "LayerFilters" element,
	// whatever its name, to the list: the layer from its "Layer", and one
	// condition per child element of it: "Quest", "Status" (a status name;
	// "locked" when absent or not a name, with ERROR "Failed to parse enum: "
	// for a word that is not one), and enable exactly when the condition's
	// element is named "Enable". The list is never emptied, so a template's
	// filters stay first. A null element adds nothing. Never throws.
	void ReadLayerFilters(const pugi::xml_node& element, std::vector<LayerFilter>& filters);
}
