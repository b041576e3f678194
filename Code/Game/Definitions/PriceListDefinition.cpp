/*
 * Reads a list of successive prices and answers, from the number of purchases already made, what
 * the next one costs and whether the money covers it.
 */
#include "Game/Definitions/PriceListDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void PriceListDefinition::Parse(pugi::xml_node element) { AppendChildIntList(element, "Prices", prices); }

	std::optional<int32_t> PriceListDefinition::GetNextPrice(int32_t purchaseCount) const
	{
		// With prices 100 and 250, a count of 1 gives 250, while a count of 2 or of -1 gives none.
		if (purchaseCount < 0 || static_cast<std::size_t>(purchaseCount) >= prices.size())
			return std::nullopt;
		return prices[static_cast<std::size_t>(purchaseCount)];
	}

	bool PriceListDefinition::CanPurchase(int32_t purchaseCount, int32_t money) const
	{
		const std::optional<int32_t> price = GetNextPrice(purchaseCount);
		return price && money >= *price;
	}

	template<>
	DefinitionTable<PriceListDefinition>& DefinitionTable<PriceListDefinition>::Instance()
	{
		static DefinitionTable<PriceListDefinition> table(
			"PriceLists", "PriceList", "@Name", "Definitions/pricelists.xml", 2);
		return table;
	}
}
