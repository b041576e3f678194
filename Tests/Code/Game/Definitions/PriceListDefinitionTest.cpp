/*
 * Checks that a price list sells one purchase per listed price: the number already bought indexes
 * the next price, an index outside the list gives no price, and CanPurchase then refuses any
 * amount tried.
 */
#include "Game/Definitions/PriceListDefinition.h"

#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vek
{
	namespace
	{
		TEST(PriceListDefinition, PricesAllowOnePurchaseEach)
		{
			const PriceListDefinition list =
				test::ParseDefinition<PriceListDefinition>("<PriceList><Prices>100, 200</Prices></PriceList>");
			EXPECT_EQ(list.prices, (std::vector<int32_t>{100, 200}));
			EXPECT_EQ(list.GetNextPrice(0), 100);
			EXPECT_EQ(list.GetNextPrice(1), 200);
			EXPECT_EQ(list.GetNextPrice(2), std::nullopt);
			EXPECT_EQ(list.GetNextPrice(-1), std::nullopt);
			EXPECT_TRUE(list.CanPurchase(0, 100));
			// The second price is 200, so 199 falls one short.
			EXPECT_FALSE(list.CanPurchase(1, 199));
			EXPECT_FALSE(list.CanPurchase(2, 100000));
		}
	}
}
