#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Menus/Screens/GameMenuScreen.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class Button;
	class CogSlotButton;
	class EdgeMarkerSet;
	class Label;
	class PlayerUpgrades;
	class ScrollArea;
	class ToolsRowButton;

	// What the locked rule of a row reads of the player beyond the upgrades.
	struct ToolsPlayerFacts
	{
		bool hasWaterTool = false;
		std::int32_t level = 0;
	};

	// A row of tier t is locked while not owned, while the prerequisites of
	// its tier are not met, while the tier needs water the player cannot
	// carry, while it hides without any cog to offer, while the player's
	// level is below its "HideUntilLevel", and while the prerequisites of the
	// next tier are not met.
	bool IsToolsRowLocked(const UpgradeDefinition& upgrade, std::int32_t tier, const PlayerUpgrades& upgrades,
		const ToolsPlayerFacts& player);
	// A slot is locked unless its cog is slotted: a blueprint slot until the
	// blueprint is found, and any slot while the upgrade's tier is below the
	// first tier that offers the cog.
	bool IsCogSlotLocked(const UpgradeDefinition& upgrade, std::int32_t tier, const UpgradeDefinition& cog,
		bool isBlueprintSlot, const PlayerUpgrades& upgrades);
	// A slot takes its cog while the owned cogs cover the ones in use and its cost.
	inline bool CogsCover(std::int32_t owned, std::int32_t inUse, std::int32_t cost) { return owned >= inUse + cost; }

	// The workbench's screen of the game menus: one row per top-level upgrade
	// with the tier owned, on the upgrades tab the next tier to buy for money,
	// on the cogs tab each row followed by the cog slots of its upgrade. The
	// description panel on the right explains the selected row or slot, the
	// prompt bar offers buying and slotting. Away from the workbench it is a
	// read-only overview on the cogs tab.
	//
	// Rows and slots are made once from the upgrade table; every refresh only
	// re-parents, places, shows and re-states them. Cogs are a currency: a
	// slotted cog ties up its cost of the owned cogs, and taking it out frees
	// them again without any refund.
	class ToolsScreen : public GameMenuScreen
	{
	public:
		enum Tab : std::int32_t
		{
			UpgradesTab = 0,
			CogsTab = 1,
		};

		ToolsScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus);
		~ToolsScreen() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		void OnShow() override;
		void OnHide() override;

		// The menus hand the tab and the workbench flag on every opening.
		void SetTab(std::int32_t newTab, bool workbench);
		void SwitchTab();
		// Re-states every row and slot from the player's upgrades.
		void Refresh(bool firstTime);
		// Clamped to the rows and the row's shown slots; cog 0 is the row itself.
		void Select(std::int32_t cog, std::int32_t row);
		void SelectCogByName(const mapped_const_string_ref& cogName);
		void SyncScrollAreas();
		void UpdatePrompts();

		bool CanBuy(const ToolsRowButton& row) const;
		void OnRowPressed(ToolsRowButton& row);
		void OnBuyAnswer(std::int32_t answer, ToolsRowButton& row);
		void Buy(ToolsRowButton& row);
		void ToggleCog(CogSlotButton& slot);
		void InsertCog(CogSlotButton& slot, std::int32_t answer);

		// The description panel.
		void ShowUpgradeDescription(ToolsRowButton& row);
		void ShowCogDescription(CogSlotButton& slot);
		void ShowPriceLine(const UpgradeDefinition::Tier& tier);
		void ShowCogUnlocks(const UpgradeDefinition::Tier& tier);
		void LayoutDescription();

		// The selected row, or its selected slot; null without a valid row.
		Button* GetSelectedItem() const;
		CogSlotButton* GetSelectedCogSlot() const;
		// The first shown slot on the cogs tab that takes a cog: not filled,
		// not locked; null on the upgrades tab or when every slot is taken.
		const CogSlotButton* FirstFreeCogSlot() const;
		ToolsRowButton* GetSelectedRow() const;

		std::vector<EventConnection> connections;
		std::int32_t tab = UpgradesTab;
		bool atWorkbench = false;
		bool rowsDirty = false;
		// The cog to select after the next tab switch.
		mapped_const_string_ref pendingSelection;
		ScrollArea* rowsArea = nullptr;
		ScrollArea* contentsArea = nullptr;
		std::vector<std::shared_ptr<ToolsRowButton>> allRows;
		std::vector<std::vector<std::shared_ptr<CogSlotButton>>> allCogSlots;
		std::vector<std::shared_ptr<ToolsRowButton>> rows;
		std::vector<std::vector<std::shared_ptr<CogSlotButton>>> cogSlots;
		std::int32_t cogIndex = 0;
		std::int32_t rowIndex = 0;
		Label* headerLabel = nullptr;
		Label* descHeaderLabel = nullptr;
		Label* descriptionLabel = nullptr;
		Label* priceLabel = nullptr;
		Label* tierLabel = nullptr;
		Label* upgradeLabel = nullptr;
		Label* flavorLabel = nullptr;
		std::vector<std::shared_ptr<MenuItem>> descriptionExtras;
		std::unique_ptr<EdgeMarkerSet> rowMarkers;
		std::unique_ptr<EdgeMarkerSet> cogMarkers;

	private:
		void BuildRows();
		void AddCogSlots(const UpgradeDefinition& upgrade);
		void AddCogSlot(const UpgradeDefinition& upgrade, const mapped_const_string_ref& cogName);
		void RemoveDescriptionExtras();
		void HideBlueprintBanners();
		void PlaySelectSound(const char* cue) const;
		bool IsWorkbenchFake() const;
		bool IsTutorialRunning() const;
		bool IsPlayerAlive() const;
		PlayerUpgrades* Upgrades() const;
		ToolsPlayerFacts PlayerFacts() const;
		std::int32_t PlayerLevel() const;
		std::int32_t Money() const;

		SpriteManager* sprites_ = nullptr;
	};
}
