/*
 * Fills a resource record from its XML element and holds the table of such records. The record's
 * present values serve as fallbacks, so an element read over a template changes just what it
 * names.
 */
#include "Game/Definitions/ResourceDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void ResourceDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "NameStringId", nameStringId);
		ReadChildName(element, "DescriptionStringId", descriptionStringId);
		ReadChildName(element, "InventoryIcon", inventoryIcon);
		ReadChildInt(element, "MaxCountPerStack", maxCountPerStack);
		// The upgrade is an attribute of the element whose text is the stack limit, so both can be
		// given together.
		maxCountPerStackUpgrade =
			Xml::GetAttributeInterned(element.child("MaxCountPerStack"), "Upgrade", maxCountPerStackUpgrade);
		ReadChildInt(element, "MoneyValue", moneyValue);
		ReadChildInt(element, "ExperienceValue", experienceValue);
		ReadChildName(element, "PickupWorldTextEntity", pickupWorldTextEntity);
		ReadChildBool(element, "IsGemstone", isGemstone);
		ReadChildBool(element, "CanDouble", canDouble);
	}

	template<>
	DefinitionTable<ResourceDefinition>& DefinitionTable<ResourceDefinition>::Instance()
	{
		// Built on the first call; later calls return the same table.
		static DefinitionTable<ResourceDefinition> table(
			"ResourceDefinitions", "Resource", "@Name", "Definitions/resources.xml", 3);
		return table;
	}
}
