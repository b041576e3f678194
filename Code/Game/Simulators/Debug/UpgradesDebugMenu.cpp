/*
 * Lists the upgrades that are not bought with cogs and lets a tester step their tiers. The
 * constructor builds each row and files its two labels by upgrade name; the buttons carry that
 * name to RaiseTier or LowerTier. Those check the limits, pass the new tier to the player
 * simulator and then call RefreshRow, which reads the tier back, so the row shows the result and
 * not the request.
 */
#include "Game/Simulators/Debug/UpgradesDebugMenu.h"

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Format.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Simulators/Debug/DebugMenuFrame.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/State/PlayerUpgrades.h"

#include <algorithm>
#include <string>

namespace vek
{
	namespace
	{
		const UpgradeDefinition& Definition(const mapped_const_string_ref& upgrade)
		{
			// A missing name gives the table's fallback record, so the row still shows.
			return DefinitionTable<UpgradeDefinition>::Instance().Get(upgrade);
		}

		std::int32_t TierCount(const UpgradeDefinition& definition)
		{
			return static_cast<std::int32_t>(definition.tiers.size());
		}
	}

	UpgradesDebugMenu::UpgradesDebugMenu(MenuComponents& components, PlayerUpgrades& upgrades, PlayerSimulator& player)
		: DebugMenu(components), upgrades(upgrades), player(player)
	{
		const DebugMenuFrame frame(*this, "Upgrades");
		const fpRect& box = frame.content;
		upgradeList = AddList(DebugMenuFrame::Place(box, 0, 15));
		const float width = box.width;
		float y = 0.0f;
		for (const UpgradeDefinition& upgrade : DefinitionTable<UpgradeDefinition>::Instance())
		{
			// Cog modules are bought with cogs, not money: not this menu's.
			if (!upgrade.tiers.empty() && upgrade.tiers.front().cogCost >= 1)
				continue;
			const mapped_const_string_ref name = upgrade.name;
			nameLabels[name] =
				AddLabel(DebugMenuFrame::Place({100.0f, y, width - 100.0f, 50.0f}, 7, 4, upgradeList, false), "", 7);
			tierLabels[name] = AddLabel(DebugMenuFrame::Place({0.0f, y, 100.0f, 50.0f}, 7, 0, upgradeList, false), "", 0);
			AddButton(DebugMenuFrame::Place({width - 200.0f, y, 100.0f, 50.0f}, 3, 0, upgradeList, false), "Tier+", 0,
				[this, name] { RaiseTier(name); });
			AddButton(DebugMenuFrame::Place({width - 300.0f, y, 100.0f, 50.0f}, 3, 0, upgradeList, false), "Tier-", 0,
				[this, name] { LowerTier(name); });
			// Must follow the filing of both labels, since RefreshRow finds them through the maps;
			// until then their texts are empty.
			RefreshRow(name);
			// Skipped upgrades do not get here, so they leave no gap between rows.
			y += 50.0f;
		}
	}

	UpgradesDebugMenu::~UpgradesDebugMenu() = default;

	void UpgradesDebugMenu::RaiseTier(const mapped_const_string_ref& upgrade)
	{
		const UpgradeDefinition& definition = Definition(upgrade);
		const std::int32_t tier = upgrades.GetTier(definition);
		// At 3 of 3 tiers nothing happens; at 2 of 3 the player is given tier 3.
		if (tier >= TierCount(definition))
			return;
		player.GiveUpgrade(upgrade, tier + 1, false);
		RefreshRow(upgrade);
	}

	void UpgradesDebugMenu::LowerTier(const mapped_const_string_ref& upgrade)
	{
		if (std::find(upgrades.suppressed.begin(), upgrades.suppressed.end(), upgrade) != upgrades.suppressed.end())
			return;
		// Looked up without inserting, so a press on an upgrade not owned adds no entry.
		const auto found = upgrades.tiers.find(upgrade);
		if (found == upgrades.tiers.end() || found->second < 1)
			return;
		player.GiveUpgrade(upgrade, found->second - 1, false);
		RefreshRow(upgrade);
	}

	void UpgradesDebugMenu::RefreshRow(const mapped_const_string_ref& upgrade)
	{
		const UpgradeDefinition& definition = Definition(upgrade);
		const std::int32_t tier = upgrades.GetTier(definition);
		const std::int32_t count = TierCount(definition);
		if (const auto label = nameLabels.find(upgrade); label != nameLabels.end())
		{
			std::string tierName;
			// Tier 0 borrows the first tier's name: tiers 0 and 1 both give index 0, tier 3 gives
			// index 2. A definition without tiers fails the check below and leaves the name empty.
			const std::size_t index = static_cast<std::size_t>(std::max(tier - 1, 0));
			if (index < definition.tiers.size())
				tierName = Format::FromLine(definition.tiers[index].nameStringId.c_str()).str();
			// The numbered arguments swap the order: the tier's name comes first, the upgrade's
			// own name in brackets.
			label->second->SetText(Format("%2% (%1%)") % upgrade.ToStdString() % tierName);
		}
		if (const auto label = tierLabels.find(upgrade); label != tierLabels.end())
		{
			// A single-tier upgrade shows only owned or not; with more tiers the text reads like
			// 2/3.
			if (count < 2)
				label->second->SetText(tier >= 1 ? "X" : "");
			else
				label->second->SetText(std::to_string(tier) + "/" + std::to_string(count));
		}
	}
}
