#pragma once

#include "Common/Engine/Debug/DebugMenu.h"
#include "Common/Shared/StringPool.h"

#include <memory>
#include <unordered_map>

namespace vek
{
	class MenuComponents;
	class PlayerSimulator;
	class PlayerUpgrades;

	// The testers' list of every upgrade bought with money (cog modules are
	// not listed), each row with its tier and buttons that raise or lower
	// it through the player simulation, as a purchase would. Only the row
	// that was pressed is refreshed.
	class UpgradesDebugMenu : public DebugMenu
	{
	public:
		UpgradesDebugMenu(MenuComponents& components, PlayerUpgrades& upgrades, PlayerSimulator& player);
		~UpgradesDebugMenu() override;

		// One tier more, unless it is at the top; a suppressed upgrade counts
		// as tier 0.
		void RaiseTier(const mapped_const_string_ref& upgrade);
		// One tier less, unless it is suppressed, not owned or at tier 0.
		void LowerTier(const mapped_const_string_ref& upgrade);
		// The row's name and tier texts for the player's tier now.
		void RefreshRow(const mapped_const_string_ref& upgrade);

		PlayerUpgrades& upgrades;
		PlayerSimulator& player;
		std::shared_ptr<DebugList> upgradeList;
		std::unordered_map<mapped_const_string_ref, std::shared_ptr<DebugLabel>> nameLabels{11};
		std::unordered_map<mapped_const_string_ref, std::shared_ptr<DebugLabel>> tierLabels{11};
	};
}
