#pragma once

#include "Common/Shared/Log.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	// The resources "su_r0" to "su_r9" (worth 1 to 10, named "n0" to "n9"),
	// "su_five" worth 5, "su_gem" a gem worth 2 and "su_cheap_b" and
	// "su_cheap_a" worth 1 with the names "b" and "a". Read once per process.
	inline void LoadResources()
	{
		// The loads capture the log themselves: the fixture's capture steps
		// aside meanwhile.
		LogHandler* captured = LogHandler::Instance();
		LogHandler::SetInstance(nullptr);
		static const bool loaded = [] {
			std::string xml = "<ResourceDefinitions>";
			for (int i = 0; i < 10; ++i)
				xml += "<Resource Name=\"su_r" + std::to_string(i) + "\"><NameStringId>n" + std::to_string(i) +
					"</NameStringId><MoneyValue>" + std::to_string(i + 1) + "</MoneyValue></Resource>";
			xml += R"(<Resource Name="su_five"><NameStringId>five</NameStringId><MoneyValue>5</MoneyValue></Resource>
				<Resource Name="su_gem"><NameStringId>gem</NameStringId><MoneyValue>2</MoneyValue>
					<IsGemstone>true</IsGemstone></Resource>
				<Resource Name="su_cheap_b"><NameStringId>b</NameStringId><MoneyValue>1</MoneyValue></Resource>
				<Resource Name="su_cheap_a"><NameStringId>a</NameStringId><MoneyValue>1</MoneyValue></Resource>
				</ResourceDefinitions>)";
			EXPECT_EQ(LoadTableFromText(DefinitionTable<ResourceDefinition>::Instance(), xml),
				std::vector<std::string>{});
			EXPECT_EQ(LoadTableFromText(DefinitionTable<MenuDefinition>::Instance(),
						  "<MenuDefinitions><MenuDefinition Name=\"default\"/></MenuDefinitions>"),
				std::vector<std::string>{});
			return true;
		}();
		(void)loaded;
		LogHandler::SetInstance(captured);
	}
}
