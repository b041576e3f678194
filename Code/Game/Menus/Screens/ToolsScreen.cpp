/*
 * Runs the screen on which upgrades are bought and cogs are slotted. BuildRows creates the rows
 * and slots once; Refresh then fills rows and cogSlots, which match by index, from the player's
 * state. The selection is rowIndex with cogIndex, where 0 is the row itself and k is slot k - 1;
 * Select changes it and brings up the description through the items' callbacks. Buying only marks
 * the rows dirty, and the next Update rebuilds them. Popup answers arrive later, so Buy and
 * InsertCog check their conditions again.
 */
#include "Game/Menus/Screens/ToolsScreen.h"

#include "Common/Audio/IRumblePlayer.h"
#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/Popup.h"
#include "Common/Input/InputHandler.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuSelection.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/ScreenTutorial.h"
#include "Game/Menus/Screens/CogSlotButton.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/ToolsRowButton.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/State/PlayerUpgrades.h"
#include "Game/UI/BannerHandler.h"
#include "Game/UI/EdgeMarkerSet.h"
#include "Menus/IndicatorBarEntry.h"
#include "Menus/MenuLines.h"

#include <algorithm>
#include <string>

namespace vek
{
	namespace
	{
		// Neighbours overlap by this much: rows 120 high stand 95 apart.
		constexpr float RowOverlap = 25.0f;
		constexpr float ContentsWidth = 2048.0f;
		constexpr float SlotOverlap = 40.0f;
		const RumbleSource CogRumble{1.0f, 0.0f, 1.0f, 0.0f};

		std::string TextOf(const mapped_const_string_ref& key)
		{
			return key.empty() ? std::string() : LineOf(key.c_str());
		}

		// A key without the arguments of the line shown before.
		void ShowKey(Label* label, const std::string& key)
		{
			if (label == nullptr)
				return;
			label->arguments.clear();
			label->SetTextKey(key);
		}

		// A key label; an empty key empties it rather than asking for a line.
		void SetKey(Label* label, const mapped_const_string_ref& key)
		{
			if (label == nullptr)
				return;
			if (key.empty())
				label->ClearText();
			else
				ShowKey(label, key.c_str());
		}

		void Clear(Label* label)
		{
			if (label != nullptr)
				label->ClearText();
		}

		// Text can come from a key or be set literally, so both are looked at. The label must not
		// be null; callers check that first.
		bool HasText(const Label* label)
		{
			return !label->textKey.empty() || (label->literalText && !label->literalText->empty());
		}

		const UpgradeDefinition::Tier& FirstTier(const UpgradeDefinition& upgrade)
		{
			// Static, so a reference can be returned for an upgrade without tiers; its icon and
			// texts are then those of an empty record.
			static const UpgradeDefinition::Tier none;
			return upgrade.tiers.empty() ? none : upgrade.tiers.front();
		}

		// Element t - 1, the record of the owned tier t (the first for t = 0).
		const UpgradeDefinition::Tier& OwnedTier(const UpgradeDefinition& upgrade, std::int32_t tier)
		{
			if (upgrade.tiers.empty())
				return FirstTier(upgrade);
			// Clamped at both ends: with three tiers, tier 0 gives element 0, tier 2 gives 1 and
			// tier 7 gives 2.
			const auto index = std::clamp<std::int32_t>(tier - 1, 0, static_cast<std::int32_t>(upgrade.tiers.size()) - 1);
			return upgrade.tiers[static_cast<std::size_t>(index)];
		}

		std::int32_t TierCount(const UpgradeDefinition& upgrade) { return static_cast<std::int32_t>(upgrade.tiers.size()); }

		// Lets the screen read upgrades when there is no saved game. It is static, so the
		// reference stays valid after the call.
		const PlayerUpgrades& NoUpgrades()
		{
			static const PlayerUpgrades none;
			return none;
		}

		void MoveTo(MenuItem& item, float x, float y)
		{
			item.localRect = fpRect{x, y, item.localRect.width, item.localRect.height};
			item.UpdateLayout();
		}

		void StartFade(EdgeMarkerSet* markers, std::int32_t markerId)
		{
			if (markers == nullptr)
				return;
			// Ids count up from FirstId, so FirstId + 2 is element 2. An id of 0 means no marker,
			// and an index outside the list is ignored.
			const std::int32_t index = markerId - EdgeMarkerSet::FirstId;
			if (index >= 0 && index < static_cast<std::int32_t>(markers->markers.size()))
				markers->markers[static_cast<std::size_t>(index)].t = 0.01f;
		}

		void ScrollToTop(ScrollArea* area)
		{
			if (area == nullptr)
				return;
			// The position is the negated content origin, so content starting at y 50 is scrolled
			// to -50. Position, target and velocity are set together, so no earlier movement
			// carries on.
			const fpVector2 origin = area->fixedContent ? fpVector2{area->contentRect.x, area->contentRect.y} : fpVector2{};
			area->position = area->target = fpVector2{-origin.x, -origin.y};
			area->velocity = fpVector2{};
			area->dragging = false;
			area->ClampTarget();
		}
	}

	// Answers true at the first reason found: the upgrade is not owned, its tier's prerequisites
	// are not met, the water tool is missing, there is nothing to slot, the level is too low, or
	// the next tier's prerequisites are not met.
	bool IsToolsRowLocked(const UpgradeDefinition& upgrade, std::int32_t tier, const PlayerUpgrades& upgrades,
		const ToolsPlayerFacts& player)
	{
		if (tier <= 0 || !upgrades.ArePrerequisitesMet(tier, upgrade))
			return true;
		const UpgradeDefinition::Tier& owned = OwnedTier(upgrade, tier);
		if (owned.requireWaterEnabled && !player.hasWaterTool)
			return true;
		// Such a row opens once a tier of the upgrade brings a cog or the player holds the
		// blueprint of one of its locked cogs.
		if (upgrade.hideWhenAllLocked)
		{
			bool available = false;
			for (const UpgradeDefinition::Tier& each : upgrade.tiers)
				available = available || !each.subUpgrades.empty();
			for (const UpgradeDefinition::LockedUpgrade& locked : upgrade.lockedUpgrades)
				available = available || upgrades.blueprints.contains(locked.id);
			if (!available)
				return true;
		}
		// Zero or less means no limit. With a limit of 5, level 4 is locked and level 5 is not.
		if (upgrade.hideUntilLevel > 0 && player.level < upgrade.hideUntilLevel)
			return true;
		// Owning 2 of 3 tiers checks the prerequisites of tier 3. A maxed upgrade has no next tier
		// and is not locked for this reason.
		return tier < TierCount(upgrade) && !upgrades.ArePrerequisitesMet(tier + 1, upgrade);
	}

	bool IsCogSlotLocked(const UpgradeDefinition& upgrade, std::int32_t tier, const UpgradeDefinition& cog,
		bool isBlueprintSlot, const PlayerUpgrades& upgrades)
	{
		// A cog already slotted counts as unlocked whatever its blueprint or tier, so that it can
		// still be taken out.
		if (upgrades.GetTier(cog) > 0)
			return false;
		if (isBlueprintSlot && !upgrades.blueprints.contains(cog.name))
			return true;
		// A cog that comes with tier 3 is locked at tier 2 and free from tier 3 on.
		return tier < upgrade.FindTierOfSubUpgrade(cog.name);
	}

	ToolsScreen::ToolsScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& gameMenus)
		: GameMenuScreen(components, sprites, gameMenus, "screen_tools"), sprites_(sprites)
	{
		// Without a loaded sprite set there are no marker sets, so later uses check them for null.
		if (sprites != nullptr && sprites->IsLoaded())
		{
			for (std::unique_ptr<EdgeMarkerSet>* markers : {&rowMarkers, &cogMarkers})
				*markers = std::make_unique<EdgeMarkerSet>(
					*sprites, "new_dot", "arrow_new_left", "arrow_new_right", "arrow_new_up", "arrow_new_down");
		}
		if (resizeFlags != ResizeAll)
		{
			resizeFlags = ResizeAll;
			UpdateLayout();
		}
		rowsArea = dynamic_cast<ScrollArea*>(FindChildPtr("scrollarea_rows"));
		contentsArea = dynamic_cast<ScrollArea*>(FindChildPtr("scrollarea_contents"));
		headerLabel = dynamic_cast<Label*>(FindChildPtr("label_header"));
		descHeaderLabel = dynamic_cast<Label*>(FindChildPtr("label_desc_header"));
		descriptionLabel = dynamic_cast<Label*>(FindChildPtr("label_description"));
		priceLabel = dynamic_cast<Label*>(FindChildPtr("label_description_pricetag"));
		tierLabel = dynamic_cast<Label*>(FindChildPtr("label_description_tier"));
		upgradeLabel = dynamic_cast<Label*>(FindChildPtr("label_description_upgrade"));
		flavorLabel = dynamic_cast<Label*>(FindChildPtr("label_description_flavor"));
		// Without its two areas the screen has nowhere to put rows and slots:
		// it stays empty, with only the back prompt. A layout that lacks one
		// is reported; no layout at all (menus without their sprite set) is
		// the empty screen every other screen is then too.
		if (sprite)
			for (const auto& [item, childName] : {std::pair<const MenuItem*, const char*>{rowsArea, "scrollarea_rows"},
					 {contentsArea, "scrollarea_contents"}, {headerLabel, "label_header"}})
				if (item == nullptr)
					VEK_LOG_ERROR("The tools screen's layout has no " << childName);

		if (contentsArea != nullptr)
			contentsArea->dragAxis = fpVector2{1.0f, 1.0f};
		// The areas' own selections neither wrap nor pick a first child by
		// themselves: the screen alone moves the selection, and a slot picked
		// behind its back would take the description over.
		for (ScrollArea* area : {rowsArea, contentsArea})
			if (area != nullptr && area->selection)
				area->selection->flags &= ~MenuSelection::MenuFlags;

		// Must follow the lookups above, because it ends in Refresh, which selects a row and
		// writes the description labels.
		BuildRows();
		// Marker positions are taken from the items' localRect, so each set belongs to the area
		// that holds those items.
		if (rowMarkers)
			rowMarkers->owner = rowsArea;
		if (cogMarkers)
			cogMarkers->owner = contentsArea;
	}

	ToolsScreen::~ToolsScreen()
	{
		// The popup handlers and item callbacks capture this. Rows and slots are shared objects
		// that another owner could keep longer, so their callbacks are cleared as well.
		connections.clear();
		for (const auto& row : allRows)
		{
			row->onSelect = nullptr;
			row->onActivate = nullptr;
		}
		for (const auto& slots : allCogSlots)
			for (const auto& slot : slots)
			{
				slot->onSelect = nullptr;
				slot->onActivate = nullptr;
			}
	}

	// ---- The player's state ----

	PlayerUpgrades* ToolsScreen::Upgrades() const
	{
		// Null without a world or a saved game. A result that is not null also means that world
		// and persistent exist, which later code builds on.
		const GameWorld* world = gameComponents->world;
		return world != nullptr && world->persistent ? &world->persistent->upgrades : nullptr;
	}

	std::int32_t ToolsScreen::PlayerLevel() const
	{
		const GameWorld* world = gameComponents->world;
		return world != nullptr && world->persistent ? world->persistent->GetPlayerLevel() : 0;
	}

	std::int32_t ToolsScreen::Money() const
	{
		const GameWorld* world = gameComponents->world;
		return world != nullptr && world->persistent ? world->persistent->money : 0;
	}

	ToolsPlayerFacts ToolsScreen::PlayerFacts() const
	{
		ToolsPlayerFacts facts;
		facts.level = PlayerLevel();
		facts.hasWaterTool =
			gameComponents->simulators != nullptr && gameComponents->simulators->GetPlayerSimulator().HasWaterTool();
		return facts;
	}

	bool ToolsScreen::IsPlayerAlive() const
	{
		// True also guarantees that the simulators and Upgrades() are not null; Buy and InsertCog
		// use both without asking again.
		return gameComponents->simulators != nullptr && Upgrades() != nullptr &&
			!gameComponents->simulators->GetPlayerSimulator().IsPlayerDead();
	}

	bool ToolsScreen::IsWorkbenchFake() const { return menus->debugSwitches.workbenchFake; }

	bool ToolsScreen::IsTutorialRunning() const
	{
		const GameWorld* world = gameComponents->world;
		return world != nullptr && world->menus.screenTutorial && world->menus.screenTutorial->IsRunning();
	}

	void ToolsScreen::PlaySelectSound(const char* cue) const
	{
		// An empty cue is treated as no sound.
		if (gameComponents->soundPlayer && cue != nullptr && *cue != '\0')
			gameComponents->soundPlayer->Play(cue, 0, fpVector3{}, 1.0f, 1.0f, 0);
	}

	void ToolsScreen::HideBlueprintBanners()
	{
		GameWorld* world = gameComponents->world;
		if (world != nullptr && world->hud.bannerHandler)
			world->hud.bannerHandler->HideBanner(InternString("banner_blueprint"));
	}

	// ---- Building ----

	void ToolsScreen::BuildRows()
	{
		// Without both areas no row is created. The other methods then work with empty lists.
		if (rowsArea == nullptr || contentsArea == nullptr)
			return;
		for (const auto& record : DefinitionTable<UpgradeDefinition>::Instance().GetRecords())
		{
			const auto& upgrade = static_cast<const UpgradeDefinition&>(*record);
			if (!upgrade.isTopLevelUpgrade)
				continue;
			auto row = std::make_shared<ToolsRowButton>(sprites_, *gameComponents, rowsArea);
			allRows.push_back(row);
			// Points into the definition table, which must outlive the row.
			row->definition = &upgrade;
			const PlayerUpgrades* upgrades = Upgrades();
			row->tier = upgrades != nullptr ? upgrades->GetTierByName(upgrade.name) : 0;
			row->Refresh();
			row->selectableWhileFrozen = true;
			row->selectBeforeActivate = true;
			// The callbacks hold a plain pointer: a shared one stored in the row itself would keep
			// the row alive for ever.
			ToolsRowButton* bound = row.get();
			row->onSelect = [this, bound] { ShowUpgradeDescription(*bound); };
			row->onActivate = [this, bound] { OnRowPressed(*bound); };
			row->alignment = 8;
			// One list per row, added before its slots, because AddCogSlot appends to the last
			// list. This keeps allCogSlots[i] in step with allRows[i].
			allCogSlots.emplace_back();
			AddCogSlots(upgrade);
		}
		Refresh(true);
	}

	// Merges the tiers' cogs with the locked ones into one order. With cog A in the first tier, B
	// in the second and L locked with afterTier 1, the slots read A, L, B.
	void ToolsScreen::AddCogSlots(const UpgradeDefinition& upgrade)
	{
		std::size_t nextLocked = 0;
		const auto& locked = upgrade.lockedUpgrades;
		for (std::size_t k = 0; k < upgrade.tiers.size(); ++k)
		{
			// The loop stops at the first entry meant for a later tier, so lockedUpgrades has to
			// be in rising order of afterTier.
			while (nextLocked < locked.size() && locked[nextLocked].afterTier <= static_cast<std::int32_t>(k))
				AddCogSlot(upgrade, locked[nextLocked++].id);
			for (const mapped_const_string_ref& cog : upgrade.tiers[k].subUpgrades)
				AddCogSlot(upgrade, cog);
		}
		// Entries whose afterTier lies at or beyond the last tier follow at the end.
		while (nextLocked < locked.size())
			AddCogSlot(upgrade, locked[nextLocked++].id);
	}

	void ToolsScreen::AddCogSlot(const UpgradeDefinition& upgrade, const mapped_const_string_ref& cogName)
	{
		const UpgradeDefinition& cog = DefinitionTable<UpgradeDefinition>::Instance().Get(cogName);
		const bool blueprint = upgrade.IsLockedUpgrade(cogName);
		auto slot = std::make_shared<CogSlotButton>(sprites_, *gameComponents, this, upgrade, cog, blueprint);
		if (slot->icon != nullptr)
			slot->icon->SetImage(FirstTier(cog).icon.c_str());
		// Set before UpdatePanel, so that the panel is brought up to date with the cost in place.
		slot->cogCost = FirstTier(cog).cogCost;
		slot->UpdatePanel();
		CogSlotButton* bound = slot.get();
		slot->onActivate = [this, bound] { ToggleCog(*bound); };
		slot->onSelect = [this, bound] { ShowCogDescription(*bound); };
		slot->selectableWhileFrozen = true;
		// A locked slot, or one seen away from the workbench, is frozen by Refresh: it can be
		// focused to read why, but not toggled.
		slot->activatableWhileFrozen = false;
		slot->selectBeforeActivate = true;
		slot->alignment = 8;
		allCogSlots.back().push_back(slot);
	}

	// Rebuilds both areas from the player's current state while reusing the row and slot objects,
	// so pointers held by callbacks stay valid. firstTime only stops the fade-in, since there is
	// no earlier state to compare with.
	void ToolsScreen::Refresh(bool firstTime)
	{
		for (ScrollArea* area : {rowsArea, contentsArea})
		{
			if (area == nullptr)
				continue;
			// Deselected before the children go, so the selection does not point at an item that
			// has left the area.
			if (area->selection)
				area->selection->Deselect();
			for (const std::shared_ptr<MenuItem>& child : area->children)
				child->parent = nullptr;
			area->children.clear();
		}
		// rowIndex and cogIndex keep their values and may be out of range until Select clamps them
		// at the end.
		rows.clear();
		cogSlots.clear();
		for (EdgeMarkerSet* markers : {rowMarkers.get(), cogMarkers.get()})
			if (markers != nullptr)
				markers->markers.clear();

		const PlayerUpgrades* held = Upgrades();
		const PlayerUpgrades& upgrades = held != nullptr ? *held : NoUpgrades();
		const ToolsPlayerFacts facts = PlayerFacts();
		const std::int32_t money = Money();
		float y = 0.0f;
		for (std::size_t i = 0; i < allRows.size(); ++i)
		{
			const std::shared_ptr<ToolsRowButton>& row = allRows[i];
			const UpgradeDefinition& upgrade = *row->definition;
			const std::int32_t tier = upgrades.GetTier(upgrade);
			const bool maxed = tier >= TierCount(upgrade);
			const bool locked = IsToolsRowLocked(upgrade, tier, upgrades, facts);

			rows.push_back(row);
			row->hidden = false;
			row->localRect = fpRect{0.0f, y, row->localRect.width, row->localRect.height};
			rowsArea->AddChild(row);
			// Compared before the new values are written, so the row still holds what it showed
			// last. A bought tier or a changed lock makes it fade in.
			if (!firstTime && (tier != row->tier || locked != row->locked))
				row->fadeTimer = 1.0f;
			row->tier = tier;
			row->Refresh();

			// The marker lists were emptied above, so an id from the last rebuild means nothing
			// now.
			row->markerId = 0;
			if (!locked && rowMarkers && upgrades.newMarks.contains(upgrade.name))
				row->markerId = rowMarkers->Add(fpVector2{row->localRect.x + 40.0f, row->localRect.y + 40.0f});

			// Neither case has a tier to buy here, and for a maxed row the element read in the
			// other branch would be past the end.
			if (maxed || tier == 0)
			{
				row->atWorkbench = atWorkbench;
				row->locked = locked;
				row->levelOk = false;
				row->canAfford = false;
				row->frozen = true;
				row->Refresh();
			}
			else
			{
				const UpgradeDefinition::Tier& next = upgrade.tiers[static_cast<std::size_t>(tier)];
				row->SetState(atWorkbench, locked, facts.level >= next.requiredExperienceLevel, money >= next.moneyCost);
			}

			// Added for a locked row too, where it stays empty. This keeps cogSlots[i] matched
			// with rows[i], and SetTab uses the emptiness to choose the row's mode.
			cogSlots.emplace_back();
			if (!locked)
			{
				const auto& slots = allCogSlots[i];
				for (std::size_t j = 0; j < slots.size(); ++j)
				{
					const std::shared_ptr<CogSlotButton>& slot = slots[j];
					cogSlots.back().push_back(slot);
					const float width = slot->localRect.width;
					// Slots share the row's y and overlap: with a width of 200 they start at x 0,
					// 160 and 320.
					slot->localRect = fpRect{(width - SlotOverlap) * static_cast<float>(j), y, width, slot->localRect.height};
					contentsArea->AddChild(slot);
					slot->filled = upgrades.GetTier(*slot->cog) > 0;
					slot->UpdatePanel();
					slot->locked = IsCogSlotLocked(upgrade, tier, *slot->cog, slot->isBlueprintSlot, upgrades);
					// LookCount forces UpdateLook to apply the look again, because filled and
					// locked may have changed under the same look.
					slot->look = Button::LookCount;
					slot->UpdateLook();
					slot->frozen = slot->locked || !atWorkbench;
					slot->markerId = 0;
					if (cogMarkers && upgrades.newMarks.contains(slot->cog->name))
						slot->markerId =
							cogMarkers->Add(fpVector2{slot->localRect.x + 40.0f, slot->localRect.y + 30.0f});
				}
			}
			// Rows 120 high start at y 0, 95 and 190.
			y += row->localRect.height - RowOverlap;
		}
		if (contentsArea != nullptr)
		{
			contentsArea->fixedContent = true;
			// The loop took the overlap off after the last row too, so it is added back: two rows
			// 120 high leave y at 190, and their lower edge is at 215.
			contentsArea->contentRect = fpRect{0.0f, 0.0f, ContentsWidth, y + RowOverlap};
		}
		// Before Select, because it gives the rows their tab mode from the new slot lists.
		SetTab(tab, atWorkbench);
		// The old position is kept where it still exists and is clamped otherwise, for instance
		// when a row has lost its slots.
		Select(cogIndex, rowIndex);
		UpdatePrompts();
	}

	// ---- Selection ----

	ToolsRowButton* ToolsScreen::GetSelectedRow() const
	{
		// The index can be out of range while Refresh rebuilds the lists, and there may be no
		// rows.
		if (rowIndex < 0 || rowIndex >= static_cast<std::int32_t>(rows.size()))
			return nullptr;
		return rows[static_cast<std::size_t>(rowIndex)].get();
	}

	CogSlotButton* ToolsScreen::GetSelectedCogSlot() const
	{
		// Slots count from 1 here because 0 stands for the row itself: cogIndex 3 is element 2.
		if (GetSelectedRow() == nullptr || cogIndex <= 0)
			return nullptr;
		const auto& slots = cogSlots[static_cast<std::size_t>(rowIndex)];
		if (cogIndex > static_cast<std::int32_t>(slots.size()))
			return nullptr;
		return slots[static_cast<std::size_t>(cogIndex - 1)].get();
	}

	// Searches rows from the top and slots from the left for one that is visible, empty and
	// unlocked. Whether the player has enough cogs is not considered. The tutorial arrow points at
	// the result.
	const CogSlotButton* ToolsScreen::FirstFreeCogSlot() const
	{
		if (tab != CogsTab)
			return nullptr;
		for (const auto& row : cogSlots)
			for (const std::shared_ptr<CogSlotButton>& slot : row)
				if (slot && !slot->hidden && !slot->filled && !slot->locked)
					return slot.get();
		return nullptr;
	}

	Button* ToolsScreen::GetSelectedItem() const
	{
		if (CogSlotButton* slot = GetSelectedCogSlot())
			return slot;
		return GetSelectedRow();
	}

	// Moves the selection to a row and one of its slots, clamping both, and shows the matching
	// description. The indexes are set before OnSelected is called: the callback compares its item
	// with the selection and would otherwise call Select again.
	void ToolsScreen::Select(std::int32_t cog, std::int32_t row)
	{
		if (rows.empty())
		{
			rowIndex = 0;
			cogIndex = 0;
			return;
		}
		Button* previousItem = GetSelectedItem();
		ToolsRowButton* previousRow = GetSelectedRow();
		rowIndex = std::clamp<std::int32_t>(row, 0, static_cast<std::int32_t>(rows.size()) - 1);
		const auto slotCount = static_cast<std::int32_t>(cogSlots[static_cast<std::size_t>(rowIndex)].size());
		// The slot count itself is allowed: with three slots, 0 is the row and 1 to 3 are the
		// slots.
		cogIndex = std::clamp<std::int32_t>(cog, 0, slotCount);
		ToolsRowButton* newRow = GetSelectedRow();
		Button* newItem = GetSelectedItem();

		// The new ones too: a pointer focus has already marked its item
		// selected, and its description must still be shown.
		for (Button* item : {static_cast<Button*>(previousRow), previousItem, static_cast<Button*>(newRow), newItem})
			if (item != nullptr)
				item->OnDeselected();
		for (ScrollArea* area : {rowsArea, contentsArea})
			if (area != nullptr && area->selection)
				area->selection->Deselect();

		// With the row itself selected on the cogs tab, the slots scroll back to their left end,
		// and the row is selected below as newItem.
		if (tab == CogsTab && cogIndex == 0)
		{
			if (contentsArea != nullptr)
				contentsArea->position.x = contentsArea->target.x = 0.0f;
		}
		else
			newRow->OnSelected();
		// Last, so that for a slot the cog's description replaces the one the row's own callback
		// has just written.
		newItem->OnSelected();

		for (std::size_t i = 0; i < rows.size(); ++i)
		{
			ToolsRowButton& each = *rows[i];
			each.highlighted = tab == CogsTab && cogIndex > 0 && static_cast<std::int32_t>(i) == rowIndex;
			// The highlight changes the label but not the look, so the look is reset to have the
			// label applied again.
			each.look = Button::LookCount;
			each.Refresh();
		}
		if (rowsArea != nullptr && contentsArea != nullptr)
		{
			rowsArea->followLocked = false;
			contentsArea->followLocked = false;
			contentsArea->position.y = rowsArea->position.y;
			contentsArea->target.y = rowsArea->target.y;
		}
	}

	// Keeps rows and slots level, since they lie in two areas but share their y. The area holding
	// the selection leads, and the other copies its vertical scroll and is kept from following a
	// selection of its own.
	void ToolsScreen::SyncScrollAreas()
	{
		if (rowsArea == nullptr || contentsArea == nullptr)
			return;
		const bool slotsDrive = tab == CogsTab && cogIndex > 0;
		ScrollArea& driver = slotsDrive ? *contentsArea : *rowsArea;
		ScrollArea& follower = slotsDrive ? *rowsArea : *contentsArea;
		driver.followLocked = false;
		follower.followLocked = true;
		follower.position.y = driver.position.y;
		follower.target.y = driver.target.y;
	}

	void ToolsScreen::SelectCogByName(const mapped_const_string_ref& cogName)
	{
		if (rows.empty())
			return;
		// The selected row is searched first, so a cog that also appears under another upgrade
		// does not move the selection away.
		const auto& own = cogSlots[static_cast<std::size_t>(rowIndex)];
		for (std::size_t i = 0; i < own.size(); ++i)
			if (own[i]->cog->name == cogName)
			{
				Select(static_cast<std::int32_t>(i) + 1, rowIndex);
				return;
			}
		for (std::size_t r = 0; r < cogSlots.size(); ++r)
			for (std::size_t i = 0; i < cogSlots[r].size(); ++i)
				if (cogSlots[r][i]->cog->name == cogName)
				{
					Select(static_cast<std::int32_t>(i) + 1, static_cast<std::int32_t>(r));
					return;
				}
	}

	// ---- Tabs, showing and hiding ----

	void ToolsScreen::SetTab(std::int32_t newTab, bool workbench)
	{
		tab = newTab;
		atWorkbench = workbench;
		for (std::size_t i = 0; i < rows.size(); ++i)
		{
			ToolsRowButton& row = *rows[i];
			// A locked row has an empty slot list as well, so it gets the same mode as an upgrade
			// without cogs.
			row.tabMode = tab == UpgradesTab ? ToolsRowButton::UpgradesTab
				: cogSlots[i].empty()       ? ToolsRowButton::CogsTabWithoutSlots
											: ToolsRowButton::CogsTabWithSlots;
			row.look = Button::LookCount;
			row.Refresh();
			row.highlighted = tab == CogsTab && cogIndex > 0 && static_cast<std::int32_t>(i) == rowIndex;
			row.look = Button::LookCount;
			row.Refresh();
			// So that accept on any row of the cogs tab reaches OnRowPressed.
			row.activatableWhileFrozen = tab == CogsTab;
		}
		if (contentsArea != nullptr)
			contentsArea->hidden = tab == UpgradesTab;
		menus->SetWorkbenchTabButtons(tab == UpgradesTab);
		if (tab == UpgradesTab)
		{
			if (headerLabel != nullptr)
				headerLabel->SetText(LineOf("menu_upgrades_header_upgrades"));
			// The description is written again because the same row reads differently on the two
			// tabs.
			if (ToolsRowButton* row = GetSelectedRow())
				ShowUpgradeDescription(*row);
			return;
		}
		if (headerLabel != nullptr)
			headerLabel->SetText(LineOf("menu_upgrades_header_cogs"));
		if (CogSlotButton* slot = GetSelectedCogSlot())
			ShowCogDescription(*slot);
		else if (ToolsRowButton* row = GetSelectedRow())
			ShowUpgradeDescription(*row);
		// Reached only for the cogs tab, where the cogs those banners announce can be seen.
		HideBlueprintBanners();
	}

	void ToolsScreen::SwitchTab()
	{
		// Run while the old tab still decides which area leads, so both start the new tab at the
		// same height.
		SyncScrollAreas();
		// Swaps 0 and 1.
		SetTab(1 - tab, atWorkbench);
		// Set by Buy to the first cog a purchase unlocked, so the next switch goes to it. It is
		// cleared after one use, and later switches keep the selection.
		if (!pendingSelection.empty())
		{
			SelectCogByName(pendingSelection);
			pendingSelection = mapped_const_string_ref();
		}
	}

	void ToolsScreen::OnShow()
	{
		// Comes before the scrolling, whose limits depend on the content size that Refresh sets.
		Refresh(false);
		ScrollToTop(rowsArea);
		ScrollToTop(contentsArea);
		Select(0, 0);
	}

	void ToolsScreen::OnHide() { HideBlueprintBanners(); }

	// ---- Input, update, drawing ----

	bool ToolsScreen::HandleInput(UserInput& input)
	{
		// Movement and accept are handled here first, then the tab keys. The children get the
		// input only if none of these used it.
		bool moved = false;
		bool accepted = false;
		// Without any row there is nothing to move between or to press.
		if (!rows.empty())
		{
			const auto count = static_cast<std::int32_t>(rows.size());
			const auto slotCount = static_cast<std::int32_t>(cogSlots[static_cast<std::size_t>(rowIndex)].size());
			// A held key counts as well as a fresh press, so holding a direction keeps moving.
			const auto repeated = [&input](const char* action) {
				return InputHandler::WasActionPressed(input, action) || InputHandler::WasActionRepeated(input, action);
			};
			std::int32_t row = rowIndex;
			std::int32_t cog = cogIndex;
			if (repeated("menu_up"))
			{
				// Adding count before taking 1 keeps the value from going negative: with four
				// rows, row 0 goes to row 3.
				row = (rowIndex + count - 1) % count;
				moved = true;
			}
			else if (repeated("menu_down"))
			{
				row = (rowIndex + 1) % count;
				moved = true;
			}
			const bool left = repeated("menu_left");
			const bool right = !left && repeated("menu_right");
			// Also counts on the upgrades tab, where cog is set to 0 below and the same row is
			// selected again.
			if (left || right)
				moved = true;
			if (tab == CogsTab)
			{
				// There are slotCount + 1 places, the row and its slots. With three slots, left
				// from 0 gives 3 and right from 3 gives 0.
				if (left)
					cog = (cogIndex + slotCount) % (slotCount + 1);
				else if (right)
					cog = (cogIndex + 1) % (slotCount + 1);
			}
			else
				cog = 0;
			if (moved)
			{
				// On a move up or down, cog still counts the old row's slots, and Select clamps
				// it: from slot 5 to a row with two slots gives slot 2.
				Select(cog, row);
				PlaySelectSound(gameComponents->sounds.select.c_str());
			}
			if (InputHandler::WasActionPressed(input, "menu_accept"))
			{
				accepted = true;
				// On the cogs tab the item's own callback toggles the cog or selects the row. On
				// the upgrades tab accept buys at once, while a press that reaches OnRowPressed
				// asks by popup first.
				if (tab == CogsTab)
				{
					if (Button* item = GetSelectedItem())
						item->Activate();
				}
				else if (ToolsRowButton* selectedRow = GetSelectedRow())
				{
					Select(0, rowIndex);
					Buy(*selectedRow);
				}
			}
		}
		// With the fake workbench these keys are left alone, and the prompt from UpdatePrompts
		// offers the switch instead.
		if (atWorkbench && !IsWorkbenchFake() &&
			(InputHandler::ConsumeActionPressed(input, "menu_next_tab") ||
				InputHandler::ConsumeActionPressed(input, "menu_previous_tab")))
		{
			PlaySelectSound("menu_next");
			SwitchTab();
			return true;
		}
		if (moved || accepted)
		{
			SyncScrollAreas();
			return true;
		}
		// A hidden screen passes no input on to its children.
		if (hidden)
			return false;
		return HandleInputChildren(input);
	}

	void ToolsScreen::Update(UpdateContext& context)
	{
		// The rebuild waits until here because Buy can run inside a row's or prompt's callback,
		// and Refresh would detach that row and replace the prompts in the middle of the call.
		if (rowsDirty)
		{
			rowsDirty = false;
			Refresh(false);
		}
		// Before the children update, so both areas start this update at the same height.
		SyncScrollAreas();
		MenuItem::Update(context);
		for (EdgeMarkerSet* markers : {rowMarkers.get(), cogMarkers.get()})
			if (markers != nullptr)
				markers->Update(context.timeStep);
	}

	void ToolsScreen::Draw(DrawContext& context)
	{
		MenuItem::Draw(context);
		if (hidden)
			return;
		// Drawn after the children, so the markers lie on top of the rows and slots.
		if (rowMarkers)
			rowMarkers->Draw(context);
		// The slots are hidden on the upgrades tab, so their markers are left out too.
		if (cogMarkers && tab == CogsTab)
			cogMarkers->Draw(context);
	}

	// ---- Prompts ----

	void ToolsScreen::UpdatePrompts()
	{
		ToolsRowButton* row = GetSelectedRow();
		if (row == nullptr)
		{
			menus->RefreshPrompts();
			return;
		}
		// Built anew from the current state. The callbacks keep plain pointers, which stay valid
		// because allRows and allCogSlots hold the items even when a rebuild drops them from view.
		std::vector<IndicatorBarEntry> entries;
		if (atWorkbench && IsWorkbenchFake())
			entries.emplace_back("menu_switch_screen",
				tab == UpgradesTab ? "menu_upgrades_switch_to_cogs" : "menu_upgrades_switch_to_upgrade",
				[this] { SwitchTab(); });
		if (tab == UpgradesTab)
		{
			if (CanBuy(*row))
				entries.emplace_back("menu_accept", "menu_upgrades_buy_upgrade", [this, row] { Buy(*row); });
		}
		else if (CogSlotButton* slot = GetSelectedCogSlot(); slot != nullptr && atWorkbench)
		{
			const PlayerUpgrades* upgrades = Upgrades();
			const GameWorld* world = gameComponents->world;
			const std::int32_t owned = world != nullptr && world->persistent ? world->persistent->cogs : 0;
			const std::int32_t inUse = upgrades != nullptr ? upgrades->cogsInUse : 0;
			// A filled slot can be emptied without regard to the number of cogs. An empty one gets
			// a prompt only if the free cogs cover its cost.
			if (slot->filled)
				entries.emplace_back("menu_accept", "menu_upgrades_cogs_unslot", [this, slot] { ToggleCog(*slot); });
			else if (!slot->locked && CogsCover(owned, inUse, FirstTier(*slot->cog).cogCost))
				entries.emplace_back("menu_accept", "menu_upgrades_cogs_slot", [this, slot] { ToggleCog(*slot); });
		}
		menus->SetPrompts(entries);
	}

	// ---- Buying ----

	bool ToolsScreen::CanBuy(const ToolsRowButton& row) const
	{
		// Checks both the flags the row was given at the last rebuild and the player's state now,
		// because money or level may have changed since.
		if (tab != UpgradesTab || !atWorkbench || row.definition == nullptr)
			return false;
		const UpgradeDefinition& upgrade = *row.definition;
		// A locked row (water, hidden until a cog or a level) stays out of
		// reach even when its next tier is cheap enough.
		if (row.locked || row.tier < 0 || row.tier >= TierCount(upgrade) || !row.levelOk || !row.canAfford)
			return false;
		// The range check above makes this index valid: the element at the owned tier is the next
		// one.
		const UpgradeDefinition::Tier& next = upgrade.tiers[static_cast<std::size_t>(row.tier)];
		const PlayerUpgrades* upgrades = Upgrades();
		// A running tutorial blocks buying.
		return upgrades != nullptr && PlayerLevel() >= next.requiredExperienceLevel && Money() >= next.moneyCost &&
			upgrades->ArePrerequisitesMet(row.tier + 1, upgrade) && !IsTutorialRunning();
	}

	void ToolsScreen::OnRowPressed(ToolsRowButton& row)
	{
		if (tab == UpgradesTab)
		{
			if (!CanBuy(row))
				return;
			const UpgradeDefinition::Tier& next = row.definition->tiers[static_cast<std::size_t>(row.tier)];
			const std::string text =
				Format::FromLine("popup_tools_screen_buy_upgrade_text") % TextOf(next.nameStringId) % next.moneyCost;
			const PopupPtr popup = ShowYesNoPopup(LineOf("popup_tools_screen_buy_upgrade_title"), text, -1.0f);
			// The popup outlasts this call, so the row is captured by pointer; allRows keeps it
			// alive, and the connection ends with the screen.
			ToolsRowButton* bound = &row;
			connections.push_back(
				popup->resultChosen.Connect([this, bound](std::int32_t answer) { OnBuyAnswer(answer, *bound); }));
			return;
		}
		// On the cogs tab pressing a row only selects it, with cogIndex 0.
		const auto found = std::find_if(rows.begin(), rows.end(), [&row](const auto& each) { return each.get() == &row; });
		if (found != rows.end())
			Select(0, static_cast<std::int32_t>(found - rows.begin()));
	}

	void ToolsScreen::OnBuyAnswer(std::int32_t answer, ToolsRowButton& row)
	{
		// Conditions may have changed while the popup was open, so Buy checks them again.
		if (answer == 0)
			Buy(row);
	}

	void ToolsScreen::Buy(ToolsRowButton& row)
	{
		// A dead player buys nothing: the tier would not be set, and the money
		// must not go without it.
		if (!CanBuy(row) || !IsPlayerAlive())
			return;
		const UpgradeDefinition& upgrade = *row.definition;
		const std::int32_t tier = row.tier;
		const UpgradeDefinition::Tier& next = upgrade.tiers[static_cast<std::size_t>(tier)];
		PlayerSimulator& player = gameComponents->simulators->GetPlayerSimulator();
		// Everything that could refuse the purchase has been checked by now, so payment and tier
		// go together.
		player.TakeMoney(next.moneyCost);
		player.SetUpgradeTier(upgrade, tier + 1, false, false);
		gameComponents->simulators->GetInteractableSimulator().CheckCogIntro();
		GameWorld& world = *gameComponents->world;
		if (Constants::Current != nullptr)
			world.levelState.QueueFlatSound(Constants::Current->buyItemCue);
		// row.tier is left at its old value on purpose of the comparison in Refresh, which sees
		// the difference and starts the fade-in.
		rowsDirty = true;
		// The new slots are not listed until the rebuild, so the cog is remembered by name for
		// SwitchTab.
		if (!next.subUpgrades.empty())
			pendingSelection = next.subUpgrades.front();
		for (const mapped_const_string_ref& cogName : next.subUpgrades)
		{
			// A cog without a definition or without tiers has no name or icon to show and gets no
			// banner.
			const UpgradeDefinition* cog = FindUpgradeDefinition(cogName);
			if (cog == nullptr || cog->tiers.empty() || !world.hud.bannerHandler)
				continue;
			world.hud.bannerHandler->ShowBanner(InternString("banner_blueprint"), InternString("banner_blueprint_header"),
				TextOf(cog->tiers.front().nameStringId), InternString("banner_blueprint_text_in_tools"), std::string(),
				cog->tiers.front().icon);
		}
	}

	// ---- Slotting ----

	void ToolsScreen::ToggleCog(CogSlotButton& slot)
	{
		// Prompts and slot callbacks both lead here, so workbench and tab are checked again
		// whatever the caller knew.
		if (!atWorkbench || tab != CogsTab || gameComponents->simulators == nullptr)
			return;
		const UpgradeDefinition& cog = *slot.cog;
		if (slot.filled)
		{
			// As for slotting: a dead player's upgrades do not change.
			if (!IsPlayerAlive())
				return;
			if (gameComponents->rumblePlayer)
				gameComponents->rumblePlayer->Play("rumble_cog_removed", CogRumble);
			gameComponents->simulators->GetPlayerSimulator().RemoveUpgrade(cog);
			// No rebuild follows, so the slot's state, panel and description are brought up to
			// date here.
			slot.filled = false;
			slot.UpdatePanel();
			ShowCogDescription(slot);
			return;
		}
		const GameWorld* world = gameComponents->world;
		const PlayerUpgrades* upgrades = Upgrades();
		// The order counts: upgrades not being null is what shows that persistent, read in the
		// last condition, exists.
		if (slot.locked || upgrades == nullptr || world == nullptr ||
			!CogsCover(world->persistent->cogs, upgrades->cogsInUse, FirstTier(cog).cogCost))
			return;
		// Some cogs ask first. InsertCog then runs when the popup is answered, and a no is turned
		// away there.
		if (cog.confirmEnable)
		{
			const PopupPtr popup = ShowYesNoPopup(
				LineOf("popup_tools_screen_enable_cog_title"), LineOf("popup_tools_screen_enable_cog_text"), -1.0f);
			CogSlotButton* bound = &slot;
			connections.push_back(
				popup->resultChosen.Connect([this, bound](std::int32_t answer) { InsertCog(*bound, answer); }));
			return;
		}
		// 0 is the popup's yes, so the same method serves both ways.
		InsertCog(slot, 0);
	}

	void ToolsScreen::InsertCog(CogSlotButton& slot, std::int32_t answer)
	{
		// Only a living player slots a cog, and the slot shows filled only
		// once the cog's tier is really set.
		if (answer != 0 || !IsPlayerAlive())
			return;
		const UpgradeDefinition& cog = *slot.cog;
		// A question answered late finds the conditions as they are now.
		const GameWorld* now = gameComponents->world;
		// IsPlayerAlive above has already ensured that Upgrades(), and with it the world and its
		// saved game, exists.
		if (!atWorkbench || tab != CogsTab || slot.filled || slot.locked ||
			!CogsCover(now->persistent->cogs, Upgrades()->cogsInUse, FirstTier(cog).cogCost))
			return;
		if (gameComponents->rumblePlayer)
			gameComponents->rumblePlayer->Play("rumble_cog_inserted", CogRumble);
		PlayerUpgrades& upgrades = *Upgrades();
		// The tier is read back afterwards; if it was not set, the slot stays empty and the steps
		// below are skipped.
		upgrades.SetTier(cog.name, 1, false);
		if (upgrades.GetTier(cog) <= 0)
			return;
		PlayerSimulator& player = gameComponents->simulators->GetPlayerSimulator();
		if (cog.isTopLevelUpgrade)
			player.CheckAllWorkbenchUpgrades();
		// SetTier went straight to the saved upgrades, so the simulator is told about the change
		// here.
		player.upgradesChanged = true;
		GameWorld& world = *gameComponents->world;
		if (Constants::Current != nullptr && !Constants::Current->useUpgradeCogsReminder.empty())
			world.persistent->conversationHistory.Add(Constants::Current->useUpgradeCogsReminder);
		slot.filled = true;
		slot.UpdatePanel();
		ShowCogDescription(slot);
		// The slot is marked filled by now, so FirstFreeCogSlot passes over it when the tutorial
		// goes on.
		if (world.menus.screenTutorial && world.menus.screenTutorial->IsRunning())
			world.menus.screenTutorial->AdvanceStep();
	}

	// ---- The description panel ----

	void ToolsScreen::RemoveDescriptionExtras()
	{
		// An item that no longer has a parent only needs to leave the list.
		for (const std::shared_ptr<MenuItem>& item : descriptionExtras)
			if (item->parent != nullptr)
				item->parent->RemoveChild(item.get());
		descriptionExtras.clear();
	}

	void ToolsScreen::ShowUpgradeDescription(ToolsRowButton& row)
	{
		// For a row that is not selected, Select does the work: it makes the row current and calls
		// back here through onSelect, so this call returns without writing anything.
		if (GetSelectedRow() != &row)
		{
			const auto found =
				std::find_if(rows.begin(), rows.end(), [&row](const auto& each) { return each.get() == &row; });
			if (found == rows.end())
			{
				VEK_LOG_ERROR("Could not find row button");
				return;
			}
			Select(0, static_cast<std::int32_t>(found - rows.begin()));
			return;
		}
		RemoveDescriptionExtras();
		const UpgradeDefinition& upgrade = *row.definition;
		// Selecting a slot also selects its row, so the row's new mark is removed only when the
		// row itself is the target. It leaves the saved marks at once, while the marker on screen
		// fades.
		if (row.markerId != 0 && cogIndex == 0)
		{
			if (PlayerUpgrades* upgrades = Upgrades())
				upgrades->newMarks.erase(upgrade.name);
			StartFade(rowMarkers.get(), row.markerId);
			row.markerId = 0;
		}

		const std::int32_t tier = row.tier;
		const std::int32_t count = TierCount(upgrade);
		const bool maxed = tier >= count;
		// In the first three cases these labels are written together or not at all.
		const bool all = descHeaderLabel != nullptr && descriptionLabel != nullptr && priceLabel != nullptr &&
			flavorLabel != nullptr;
		// Comes before the tab is looked at, so an unavailable upgrade reads the same on both
		// tabs.
		if (row.locked || tier == 0)
		{
			Clear(tierLabel);
			Clear(upgradeLabel);
			if (all)
			{
				ShowKey(descHeaderLabel, "menu_upgrades_desc_major_header_unavailable");
				ShowKey(descriptionLabel, "menu_upgrades_desc_major_unavailable");
				priceLabel->ClearText();
				flavorLabel->ClearText();
			}
		}
		else if (tab == UpgradesTab && maxed)
		{
			Clear(tierLabel);
			if (all)
			{
				const UpgradeDefinition::Tier& owned = OwnedTier(upgrade, tier);
				SetKey(descHeaderLabel, owned.nameStringId);
				// An upgrade with a single tier never had a next one, so it is worded differently
				// from one that was raised to its last tier.
				ShowKey(descriptionLabel, 
					count == 1 ? "menu_upgrades_desc_major_upper_cantupgrade" : "menu_upgrades_desc_major_upper_max");
				priceLabel->ClearText();
				Clear(upgradeLabel);
				flavorLabel->SetText(TextOf(owned.descStringId));
			}
		}
		else if (tab == UpgradesTab)
		{
			Clear(tierLabel);
			if (all)
			{
				const UpgradeDefinition::Tier& owned = OwnedTier(upgrade, tier);
				// Neither maxed nor 0 at this point, so the next tier exists.
				const UpgradeDefinition::Tier& next = upgrade.tiers[static_cast<std::size_t>(tier)];
				SetKey(descHeaderLabel, next.nameStringId);
				descriptionLabel->ClearText();
				ShowCogUnlocks(next);
				// The owned tier's own text about the next level comes first; the upgrade's
				// general text fills in when it is empty.
				SetKey(upgradeLabel,
					owned.nextLevelDescStringId.empty() ? upgrade.nextLevelDescStringId : owned.nextLevelDescStringId);
				flavorLabel->SetText(TextOf(next.descStringId));
			}
		}
		else
		{
			// The cogs tab describes the tier owned, while the upgrades tab describes the one to
			// buy.
			const UpgradeDefinition::Tier& owned = OwnedTier(upgrade, tier);
			SetKey(descHeaderLabel, owned.nameStringId);
			SetKey(descriptionLabel, upgrade.descStringId);
			if (maxed)
				Clear(priceLabel);
			else
				ShowPriceLine(upgrade.tiers[static_cast<std::size_t>(tier)]);
			if (tierLabel != nullptr)
			{
				// A tier number says nothing for an upgrade with one tier. Otherwise the offset is
				// added: tier 2 with an offset of 1 shows as 3.
				if (count == 1)
					tierLabel->ClearText();
				else
				{
					ShowKey(tierLabel, "menu_upgrades_desc_major_upper_tier");
					tierLabel->SetArgumentValue(0, tier + upgrade.uiTierOffset);
					tierLabel->SetArgument(1, TextOf(upgrade.categoryStringId));
				}
			}
			Clear(upgradeLabel);
			if (flavorLabel != nullptr)
				flavorLabel->SetText(TextOf(owned.descStringId));
		}
		// Runs after the texts are set, because it measures their heights.
		LayoutDescription();
		UpdatePrompts();
	}

	// Shows the first thing that stands in the way, in the order level, workbench, money, or else
	// the price. The argument is the level needed in the first case and the cost otherwise: at
	// level 3 with 5 required it is 5.
	void ToolsScreen::ShowPriceLine(const UpgradeDefinition::Tier& next)
	{
		if (priceLabel == nullptr)
			return;
		const bool upgradesTab = tab == UpgradesTab;
		const char* key = nullptr;
		std::int32_t argument = next.moneyCost;
		if (PlayerLevel() < next.requiredExperienceLevel)
		{
			key = upgradesTab ? "menu_upgrades_desc_major_upper_needlevel_us" : "menu_upgrades_desc_major_upper_needlevel";
			argument = next.requiredExperienceLevel;
		}
		else if (!atWorkbench)
			key = "menu_upgrades_desc_major_upper_needworkbench";
		else if (Money() < next.moneyCost)
			key = upgradesTab ? "menu_upgrades_desc_major_upper_cantafford_us" : "menu_upgrades_desc_major_upper_cantafford";
		else
			key = upgradesTab ? "menu_upgrades_desc_major_upper_price_us" : "menu_upgrades_desc_major_upper_price";
		// The key goes first, because ShowKey clears the arguments.
		ShowKey(priceLabel, key);
		priceLabel->SetArgumentValue(0, argument);
	}

	// Writes the price line, then adds one item per cog the tier unlocks. The items become
	// children of the screen and are also listed in descriptionExtras, through which the next
	// description removes them.
	void ToolsScreen::ShowCogUnlocks(const UpgradeDefinition::Tier& next)
	{
		ShowPriceLine(next);
		if (next.subUpgrades.empty())
			return;
		const auto makeItem = [this](const char* spriteName) {
			auto item = std::make_shared<MenuItem>(
				*gameComponents, this, MenuProperties(), LayoutSprite(sprites_, spriteName), 0);
			item->name = spriteName;
			return item;
		};
		// An empty line in the text table leaves the header out.
		if (!LineOf("menu_upgrades_desc_unlock_cog_header").empty())
		{
			auto header = makeItem("description_unlock_cog_header");
			if (auto* text = dynamic_cast<Label*>(header->FindChildPtr("label_text")))
				ShowKey(text, "menu_upgrades_desc_unlock_cog_header");
			AddChild(header);
			descriptionExtras.push_back(header);
		}
		for (const mapped_const_string_ref& cogName : next.subUpgrades)
		{
			const UpgradeDefinition& cog = DefinitionTable<UpgradeDefinition>::Instance().Get(cogName);
			auto item = makeItem("description_unlock_cog");
			SetKey(dynamic_cast<Label*>(item->FindChildPtr("label_text")), FirstTier(cog).nameStringId);
			if (auto* image = dynamic_cast<DynamicImage*>(item->FindChildPtr("dynimage_icon")))
				image->SetImage(FirstTier(cog).icon.c_str());
			AddChild(item);
			descriptionExtras.push_back(item);
		}
	}

	// Stacks the description's parts under the header by their measured text heights. Labels
	// without text take no room, and the flavor label is not moved.
	void ToolsScreen::LayoutDescription()
	{
		if (descHeaderLabel == nullptr)
			return;
		const fpRect header = descHeaderLabel->localRect;
		const float y0 = header.y + header.height + 20.0f;
		float y = y0;
		if (tierLabel != nullptr && HasText(tierLabel))
		{
			MoveTo(*tierLabel, tierLabel->localRect.x, y0);
			y = y0 + tierLabel->GetTextBounds().height + 10.0f;
		}
		for (Label* label : {descriptionLabel, priceLabel, upgradeLabel})
		{
			if (label == nullptr || !HasText(label))
				continue;
			// The price gets extra space only when something stands above it.
			if (label == priceLabel && y != y0)
				y += 20.0f;
			MoveTo(*label, label->localRect.x, y);
			y += label->GetTextBounds().height + 10.0f;
		}
		for (const std::shared_ptr<MenuItem>& item : descriptionExtras)
		{
			// The extra items line up with the header's left edge and follow one another by their
			// own height, without a gap.
			MoveTo(*item, header.x, y);
			y += item->localRect.height;
		}
	}

	void ToolsScreen::ShowCogDescription(CogSlotButton& slot)
	{
		// As with rows, a slot that is not selected is handed to Select, which calls back here
		// once it is current. The search covers the slots shown now, so one dropped by a rebuild
		// is reported.
		if (GetSelectedCogSlot() != &slot)
		{
			for (std::size_t i = 0; i < cogSlots.size(); ++i)
				for (std::size_t j = 0; j < cogSlots[i].size(); ++j)
					if (cogSlots[i][j].get() == &slot)
					{
						Select(static_cast<std::int32_t>(j) + 1, static_cast<std::int32_t>(i));
						return;
					}
			VEK_LOG_ERROR("Could not find cog slot");
			return;
		}
		const UpgradeDefinition& cog = *slot.cog;
		const UpgradeDefinition& parentUpgrade = *slot.parentUpgrade;
		const PlayerUpgrades* held = Upgrades();
		const PlayerUpgrades& upgrades = held != nullptr ? *held : NoUpgrades();
		const bool filled = upgrades.HasUpgrade(cog.name);
		const bool needsBlueprint = slot.isBlueprintSlot && !upgrades.blueprints.contains(cog.name);
		const std::int32_t requiredTier = parentUpgrade.FindTierOfSubUpgrade(cog.name);
		const bool tierTooLow = upgrades.GetTier(parentUpgrade) < requiredTier;

		RemoveDescriptionExtras();
		// The mark goes only once the cog has been looked at on the cogs tab, since the slots are
		// hidden on the other.
		if (slot.markerId != 0 && tab == CogsTab)
		{
			if (PlayerUpgrades* marks = Upgrades())
				marks->newMarks.erase(cog.name);
			StartFade(cogMarkers.get(), slot.markerId);
			slot.markerId = 0;
		}

		Clear(tierLabel);
		Clear(upgradeLabel);
		if (priceLabel != nullptr)
		{
			const std::int32_t cost = FirstTier(cog).cogCost;
			const GameWorld* world = gameComponents->world;
			const std::int32_t owned = world != nullptr && world->persistent ? world->persistent->cogs : 0;
			// The first case that fits wins: slotted, blueprint missing, tier too low, no
			// workbench, too few cogs, and last the cost. The obstacles that take longest to clear
			// are thus not hidden behind a missing cog.
			if (filled)
				priceLabel->SetText(LineOf(atWorkbench ? "menu_upgrades_desc_minor_upper_cogged"
													   : "menu_upgrades_desc_minor_upper_cogged_needworkbench"));
			else if (needsBlueprint)
				priceLabel->SetText(LineOf("menu_upgrades_desc_minor_upper_needblueprint"));
			else if (tierTooLow)
				priceLabel->SetText(Format::FromLine("menu_upgrades_desc_minor_upper_needlevel") %
					(parentUpgrade.uiTierOffset + requiredTier) % TextOf(parentUpgrade.categoryStringId));
			else if (!atWorkbench)
				priceLabel->SetText(LineOf("menu_upgrades_desc_minor_upper_needworkbench"));
			else if (!CogsCover(owned, upgrades.cogsInUse, cost))
			{
				// A cost of 1 has a line of its own without a number; other costs are put into the
				// plural line.
				if (cost == 1)
					ShowKey(priceLabel, "menu_upgrades_desc_minor_upper_needcog");
				else
					priceLabel->SetText(Format::FromLine("menu_upgrades_desc_minor_upper_needcogs") % cost);
			}
			else if (cost == 1)
				ShowKey(priceLabel, "menu_upgrades_desc_minor_upper_havecog");
			else if (cost == 0)
				ShowKey(priceLabel, "menu_upgrades_desc_minor_upper_nocogs");
			else
				priceLabel->SetText(Format::FromLine("menu_upgrades_desc_minor_upper_havecogs") % cost);
		}
		// Until the blueprint is found, the cog's name and texts are withheld and general lines
		// stand in their place.
		if (needsBlueprint)
		{
			if (descriptionLabel != nullptr)
				ShowKey(descriptionLabel, "menu_upgrades_desc_minor_needblueprint");
			Clear(flavorLabel);
			if (descHeaderLabel != nullptr)
				descHeaderLabel->SetText(LineOf("menu_upgrades_desc_minor_header_needblueprint"));
		}
		else
		{
			SetKey(descriptionLabel, cog.descStringId);
			SetKey(flavorLabel, FirstTier(cog).descStringId);
			if (descHeaderLabel != nullptr)
				descHeaderLabel->SetText(TextOf(FirstTier(cog).nameStringId));
		}
		LayoutDescription();
		UpdatePrompts();
	}
}
