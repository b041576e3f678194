#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vek
{
	// The successive prices of a repeatable purchase; the game state counts the
	// purchases made from each list. Never reports anything: numbers that do not
	// read are 0.
	class PriceListDefinition : public DefinitionBase_AutoDecl<PriceListDefinition>
	{
	public:
		// The price of the 1st, 2nd, ... purchase, after a template's.
		std::vector<int32_t> prices;

		void Parse(pugi::xml_node element) override;

		// The price of the purchase after purchaseCount earlier ones; none once
		// the list is used up.
		std::optional<int32_t> GetNextPrice(int32_t purchaseCount) const;
		// Whether that next purchase is offered and the money pays for it.
		bool CanPurchase(int32_t purchaseCount, int32_t money) const;
	};

	// "Definitions/pricelists.xml", load group 2.
	template<>
	DefinitionTable<PriceListDefinition>& DefinitionTable<PriceListDefinition>::Instance();
}
