/*
 * Gives the status display tests fixed label texts and a small set of game definitions.
 * CurrencyLines answers text lookups from an editable map while it lives. LoadDefinitions fills
 * the shared definition tables, so it has to run before a Persistent or a StatusUI is made.
 */
#pragma once

#include "Common/Shared/LineLookup.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vek::test
{
	// The lines of the currency labels, installed for the test's lifetime.
	class CurrencyLines : public ILineLookup
	{
	public:
		// The map is a member and so is already filled when the lookup is installed here.
		CurrencyLines() { SetLineLookup(this); }
		// This body runs before the map is destroyed, so the lookup is cleared while the lines
		// still exist.
		~CurrencyLines() override { SetLineLookup(nullptr); }

		const std::string* FindLine(const char* key) const override
		{
			const auto found = lines.find(key);
			// The pointer leads into the map, so a text assigned by a test is what later lookups
			// return; an unknown key gives null.
			return found == lines.end() ? nullptr : &found->second;
		}

		std::map<std::string, std::string> lines{
			{"menu_statusui_currency_money", "$%1%"},
			{"menu_statusui_currency_money_presentation", "+$%1%"},
			{"menu_statusui_currency_money_presentation_negative", "-$%1%"},
			{"menu_statusui_currency_cogs", "%1% cogs"},
			{"menu_statusui_currency_cogs_presentation", "+%1% cogs"},
			{"menu_statusui_currency_cogs_presentation_negative", "-%1% cogs"},
		};
	};

	// A persistent state needs a quest; the upgrades su_pick (two tiers,
	// button su_pick_button), su_unowned and su_lamp (button su_lamp_button),
	// in this order; the experience table is 0, 0,
	// 100, 250.
	inline void LoadDefinitions()
	{
		// The tables are shared by the whole process, so the static runs the loads once and the
		// call from another suite does nothing.
		static const bool loaded = [] {
			EXPECT_EQ(LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(),
						  R"(<QuestDefinitions><Quest Name="su_quest"/></QuestDefinitions>)"),
				std::vector<std::string>());
			EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
				<Upgrade Name="su_pick"><UseToolFixedButton>su_pick_button</UseToolFixedButton><Tier><Icon>pick_1</Icon></Tier><Tier><Icon>pick_2</Icon></Tier></Upgrade>
				<Upgrade Name="su_unowned"><Tier><Icon>none_1</Icon></Tier></Upgrade>
				<Upgrade Name="su_lamp"><UseToolFixedButton>su_lamp_button</UseToolFixedButton><Tier><Icon>lamp_1</Icon></Tier></Upgrade>
				</UpgradeDefinitions>)"),
				std::vector<std::string>());
			EXPECT_EQ(LoadTableFromText(DefinitionTable<ExperienceDefinition>::Instance(),
						  R"(<ExperienceDefinitions><ExperienceDefinition Name="default">
							<ExperienceLevels>100,250</ExperienceLevels></ExperienceDefinition>
							</ExperienceDefinitions>)"),
				std::vector<std::string>());
			return true;
		}();
		(void)loaded;
	}
}
