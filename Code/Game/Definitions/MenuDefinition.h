#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/UserInterface/MenuComponents.h"

#include <cstdint>

namespace vek
{
	// The timing and layout of the sell screen, which tallies the player's
	// resource stacks into money.
	struct SellResourcesSettings
	{
		// How the sell screen lays out a number of stacks.
		struct RowLayout
		{
			int32_t perRow = 0;
			int32_t rows = 0;
		};

		float maxResourceSpacing = 60.0f;
		float mineralLineupInterval = 0.16f;
		float mineralLineupScaleTime = 0.16f;
		float mineralLineupScaleUp = 0.5f;
		float stackCountdownInterval = 0.04f;
		float tallySequenceFinalDelay = 0.75f;
		float finalDelay = 0.75f;
		float rowSpacing = 75.0f;
		float stackMoneyEffectMaxDelay = 0.05f;
		float stackMoneyEffectMaxTime = 0.1f;
		float stackDoneEffectDelay = 0.0f;
		float betweenStackPause = 0.0f;
		float allDoneSoundDelay = 0.0f;
		float allDoneShake = 0.0f;
		// Kept as the file gives them; GetRowLayout counts values below 1 as 1.
		int32_t mineralsPerRow = 6;
		int32_t maxRows = 2;
		mapped_const_string_ref stackBlingEffect;
		mapped_const_string_ref stackMoneyEffect;
		mapped_const_string_ref stackDoneEffect;
		mapped_const_string_ref allDoneEffect;
		mapped_const_string_ref allDoneSound;

		// Up to mineralsPerRow stacks lie in one row; more are spread over rows
		// of ⌈stacks ÷ maxRows⌉, as many rows as that takes. No stacks take no
		// rows.
		RowLayout GetRowLayout(int32_t stacks) const;
	};

	// The one record of settings for the menus and the HUD; its users take the
	// entry "default" (GetDefault, which without one logs the table's ERROR on
	// every call and gives the defaults below). Every value is read only when
	// its element (and attribute) is there; nothing is validated.
	class MenuDefinition : public DefinitionBase_AutoDecl<MenuDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;

		bool tapOnTalkUIToContinue = true;
		bool indicatorBarsForceBorders = false;
		bool showSmallIndicatorButtons = false;
		bool mainMenuExit = false;
		bool inputOptions = true;
		// "IndicatorBarButton": the button prompts.
		int32_t indicatorBarButtonSize = 70;
		int32_t indicatorBarButtonSizeSmallScreen = 105;
		Color4 indicatorBarButtonColorActive = Color4::White();
		Color4 indicatorBarButtonColorInactive = Color4::White();
		// "ButtonsUI": the HUD's button prompts.
		Color4 buttonsUIColor = Color4::White();
		mapped_const_string_ref buttonsUIFont;
		mapped_const_string_ref mainMenuLogo;
		mapped_const_string_ref mainMenuBackground;
		// Cutscenes behind the main menu, before and after the end of the game.
		mapped_const_string_ref mainMenuCutscene = InternString("MainMenu");
		mapped_const_string_ref mainMenuCutsceneEnd = InternString("EndGame");
		int32_t gameMenuScreenFillerSlots = 12;
		float healthBarSpacing = 40.0f;
		float attributeBarSpacing = 80.0f;
		// "DefaultMenuSounds", its three cues as attributes.
		MenuSounds defaultMenuSounds;
		SellResourcesSettings sellResources;
	};

	// "Definitions/menus.xml", load group 0, with the framework's tables.
	template<>
	DefinitionTable<MenuDefinition>& DefinitionTable<MenuDefinition>::Instance();
}
