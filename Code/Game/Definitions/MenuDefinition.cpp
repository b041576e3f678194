/*
 * Fills the menu settings from XML and works out how the sell screen spreads its stacks over rows.
 * Parse hands its readers the field's present value as the fallback, or the field itself to
 * overwrite, so a file that sets one value leaves the others as they were. Nothing is
 * range-checked on the way in; GetRowLayout does its own clamping when it is called.
 */
#include "Game/Definitions/MenuDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		void ReadAttributeColor(const pugi::xml_node& element, const char* name, Color4& field)
		{
			// ParseColor4 takes no fallback, so the attribute is tested first; without the test an
			// absent colour would be parsed from empty text and replace the present one.
			if (const pugi::xml_attribute attribute = element.attribute(name))
				field = ParseColor4(attribute.value());
		}

		void ReadSellResources(const pugi::xml_node& element, SellResourcesSettings& sell)
		{
			const pugi::xml_node block = element.child("SellResourcesUI");
			// Without this block sell stays as it stands. Inside the block each value is still
			// optional, so a file may change RowSpacing alone.
			if (!block)
				return;
			sell.maxResourceSpacing = Xml::GetChildFloat(block, "MaxResourceSpacing", sell.maxResourceSpacing);
			sell.mineralLineupInterval = Xml::GetChildFloat(block, "MineralLineupInterval", sell.mineralLineupInterval);
			sell.mineralLineupScaleTime =
				Xml::GetChildFloat(block, "MineralLineupScaleTime", sell.mineralLineupScaleTime);
			sell.mineralLineupScaleUp = Xml::GetChildFloat(block, "MineralLineupScaleUp", sell.mineralLineupScaleUp);
			sell.stackCountdownInterval =
				Xml::GetChildFloat(block, "StackCountdownInterval", sell.stackCountdownInterval);
			sell.tallySequenceFinalDelay =
				Xml::GetChildFloat(block, "TallySequenceFinalDelay", sell.tallySequenceFinalDelay);
			sell.finalDelay = Xml::GetChildFloat(block, "FinalDelay", sell.finalDelay);
			sell.rowSpacing = Xml::GetChildFloat(block, "RowSpacing", sell.rowSpacing);
			ReadChildInt(block, "MineralsPerRow", sell.mineralsPerRow);
			ReadChildInt(block, "MaxRows", sell.maxRows);
			ReadChildName(block, "StackDoneEffect", sell.stackDoneEffect);
			ReadChildName(block, "StackBlingEffect", sell.stackBlingEffect);
			ReadChildName(block, "StackMoneyEffect", sell.stackMoneyEffect);
			sell.stackMoneyEffectMaxDelay =
				Xml::GetChildFloat(block, "StackMoneyEffectMaxDelay", sell.stackMoneyEffectMaxDelay);
			sell.stackMoneyEffectMaxTime =
				Xml::GetChildFloat(block, "StackMoneyEffectMaxTime", sell.stackMoneyEffectMaxTime);
			sell.stackDoneEffectDelay = Xml::GetChildFloat(block, "StackDoneEffectDelay", sell.stackDoneEffectDelay);
			ReadChildName(block, "AllDoneEffect", sell.allDoneEffect);
			ReadChildName(block, "AllDoneSound", sell.allDoneSound);
			sell.allDoneSoundDelay = Xml::GetChildFloat(block, "AllDoneSoundDelay", sell.allDoneSoundDelay);
			sell.allDoneShake = Xml::GetChildFloat(block, "AllDoneShake", sell.allDoneShake);
			sell.betweenStackPause = Xml::GetChildFloat(block, "BetweenStackPause", sell.betweenStackPause);
		}

		// A whole number of rows for the stacks, rounded up.
		int64_t CeilDivide(int64_t count, int64_t by)
		{
			// Adding by - 1 before the truncating division rounds up: 7 by 2 gives 8 / 2 = 4, and
			// 6 by 2 gives 7 / 2 = 3. This needs count at 0 or more and by at 1 or more; 64 bits
			// keep the sum of two int32_t values from overflowing.
			return (count + by - 1) / by;
		}
	}

	SellResourcesSettings::RowLayout SellResourcesSettings::GetRowLayout(int32_t stacks) const
	{
		// The file's values as they stand could be 0 or less, and a row of
		// no stacks would divide by zero: count them as 1.
		const int64_t perRowLimit = std::max<int32_t>(mineralsPerRow, 1);
		const int64_t rowLimit = std::max<int32_t>(maxRows, 1);
		const int64_t count = std::max<int32_t>(stacks, 0);
		// With 6 per row and 2 rows, 5 stacks take 1 row, 7 give 4 per row in 2 rows, and 13 give
		// 7 per row in 2 rows: the row limit wins over mineralsPerRow. perRow is at least 1 here,
		// which the next division relies on.
		const int64_t perRow = count > perRowLimit ? CeilDivide(count, rowLimit) : perRowLimit;
		return {static_cast<int32_t>(perRow), static_cast<int32_t>(CeilDivide(count, perRow))};
	}

	void MenuDefinition::Parse(pugi::xml_node element)
	{
		ReadChildBool(element, "TapOnTalkUIToContinue", tapOnTalkUIToContinue);
		ReadChildBool(element, "IndicatorBarsForceBorders", indicatorBarsForceBorders);
		ReadChildBool(element, "ShowSmallIndicatorButtons", showSmallIndicatorButtons);
		ReadChildBool(element, "MainMenuExit", mainMenuExit);
		ReadChildBool(element, "InputOptions", inputOptions);
		// An absent element gives pugixml's null node, whose attributes are null too, so the reads
		// below need no test of their own.
		const pugi::xml_node button = element.child("IndicatorBarButton");
		indicatorBarButtonSize = Xml::GetAttributeInt(button, "Size", indicatorBarButtonSize);
		indicatorBarButtonSizeSmallScreen =
			Xml::GetAttributeInt(button, "SizeSmallScreen", indicatorBarButtonSizeSmallScreen);
		ReadAttributeColor(button, "ColorActive", indicatorBarButtonColorActive);
		ReadAttributeColor(button, "ColorInactive", indicatorBarButtonColorInactive);
		const pugi::xml_node buttons = element.child("ButtonsUI");
		ReadAttributeColor(buttons, "Color", buttonsUIColor);
		buttonsUIFont = Xml::GetAttributeInterned(buttons, "Font", buttonsUIFont);
		ReadChildName(element, "MainMenuLogo", mainMenuLogo);
		ReadChildName(element, "MainMenuBackground", mainMenuBackground);
		ReadChildName(element, "MainMenuCutscene", mainMenuCutscene);
		ReadChildName(element, "MainMenuCutsceneEnd", mainMenuCutsceneEnd);
		ReadChildInt(element, "GameMenuScreenFillerSlots", gameMenuScreenFillerSlots);
		healthBarSpacing = Xml::GetChildFloat(element, "HealthBarSpacing", healthBarSpacing);
		attributeBarSpacing = Xml::GetChildFloat(element, "AttributeBarSpacing", attributeBarSpacing);
		ReadSellResources(element, sellResources);
		if (const pugi::xml_node sounds = element.child("DefaultMenuSounds"))
			defaultMenuSounds.Parse(sounds);
	}

	template<>
	DefinitionTable<MenuDefinition>& DefinitionTable<MenuDefinition>::Instance()
	{
		// Built on the first call and shared by later ones.
		static DefinitionTable<MenuDefinition> table("MenuDefinitions", "MenuDefinition", "@Name",
			"Definitions/menus.xml", 0);
		return table;
	}
}
