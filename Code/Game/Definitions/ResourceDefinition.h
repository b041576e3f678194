#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

#include <cstdint>

namespace vek
{
	// A kind of ore or gem that the player digs out, carries in stacks and
	// sells. Read from a "Resource" element; every item is optional and keeps
	// the value below or the template's. Reading never fails: unreadable numbers
	// read 0.
	class ResourceDefinition : public DefinitionBase_AutoDecl<ResourceDefinition>
	{
	public:
		mapped_const_string_ref nameStringId;
		mapped_const_string_ref descriptionStringId;
		mapped_const_string_ref inventoryIcon;
		// The entity that shows the floating text of a pickup.
		mapped_const_string_ref pickupWorldTextEntity = InternString("world_text");
		// The upgrade named on the stack limit.
		mapped_const_string_ref maxCountPerStackUpgrade;
		int32_t maxCountPerStack = 0;
		// Per unit: an inventory is worth the sum of count × money value.
		int32_t moneyValue = 0;
		int32_t experienceValue = 0;
		bool isGemstone = false;
		// A mined tile may give the resource twice.
		bool canDouble = false;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/resources.xml", load group 3.
	template<>
	DefinitionTable<ResourceDefinition>& DefinitionTable<ResourceDefinition>::Instance();
}
