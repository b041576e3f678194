#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <functional>

namespace vek
{
	// Keeps entities of a type out of a level once the player owns an
	// upgrade. Read from the text of the "Upgrade" child of its element
	// inside an entity definition; absent keeps the name (empty for a new
	// record). Nothing is logged.
	class FilterComponentDefinition : public IDefinition
	{
	public:
		// Whether the player has an upgrade: its level is above 0 and it is
		// not suppressed.
		using HasUpgradeFunction = std::function<bool(const mapped_const_string_ref& upgrade)>;

		void Parse(pugi::xml_node element) override;

		// The level birth's test before it creates a placed entity: true when
		// the entity must not be created, that is, when the upgrade is named
		// and the player has it. hasUpgrade is not called for an empty name.
		bool FiltersOut(const HasUpgradeFunction& hasUpgrade) const;

		mapped_const_string_ref upgrade;
	};
}
