#pragma once

#include "Common/UserInterface/Button.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	class DynamicImage;
	class Label;
	class SpriteManager;
	class UpgradeDefinition;

	// One top-level upgrade on the tools screen: its icon and, in the panel,
	// the name, tier and price of the tier to buy next (or of the owned one
	// once maxed). The screen decides the state (tier, locked, affordable,
	// the tab) and writes it here; the row turns it into texts and looks.
	class ToolsRowButton : public Button
	{
	public:
		// What the tab asks of the row.
		enum TabMode : std::int32_t
		{
			UpgradesTab = 0,
			CogsTabWithSlots = 1,
			CogsTabWithoutSlots = 2,
		};

		// Built from "tools_row" of the sprite set (none without one).
		ToolsRowButton(SpriteManager* sprites, MenuComponents& components, MenuItem* parent);
		~ToolsRowButton() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void UpdateLook() override;

		// Icon, texts and visibility anew from the definition, tier and flags.
		void Refresh();
		// Enabled only at the workbench, unlocked, with level and money enough.
		void SetState(bool atWorkbench, bool locked, bool levelOk, bool canAfford);
		bool IsBuyable() const { return levelOk && canAfford; }
		bool IsMaxed() const;

		std::int32_t markerId = 0;
		DynamicImage* icon = nullptr;
		std::shared_ptr<MenuItem> panel;
		Label* nameLabel = nullptr;
		Label* tierLabel = nullptr;
		Label* priceLabel = nullptr;
		Label* noCogModsLabel = nullptr;
		MenuItem* indicatorButton = nullptr;
		const UpgradeDefinition* definition = nullptr;
		std::int32_t tier = 0;
		bool locked = false;
		bool atWorkbench = false;
		bool levelOk = false;
		bool canAfford = false;
		// The row of the selected cog slot on the cogs tab.
		bool highlighted = false;
		std::int32_t tabMode = UpgradesTab;
		// Seconds of fade-in left.
		float fadeTimer = 0.0f;

	private:
		void ApplyLabel(const std::string& label, bool forced);
		void HideIndicator();

		// The labels shown last, so that a look is applied again only when it
		// changes or a new look is forced (a missing label is reported once).
		std::string shownLabel_;
		std::string panelLabel_;
		// The text key the layout gave "label_nocogmods".
		std::string layoutNoCogModsKey_;
	};
}
