/*
 * Builds the system screen's command list and carries out the commands. OnShow creates the
 * buttons; focusing one writes its description through Describe, and pressing it calls its
 * handler. Apart from options, the handlers ask by popup first, and the popup's result leads to
 * the matching answer method, which changes the saved state or fires game events. In the yes/no
 * popups answer 0 means yes, and other values do nothing. World, saved state and simulators may be
 * missing, so they are checked at each use.
 */
#include "Game/Menus/Screens/SystemMenuScreen.h"

#include "Common/Engine/Popup.h"
#include "Common/Shared/Format.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/DynamicButtonList.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuSelection.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Menus/MenuLines.h"

namespace vek
{
	SystemMenuScreen::SystemMenuScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus)
		: GameMenuScreen(components, sprites, menus, "screen_system")
	{
		// The layout is run again only when the base class left other resize flags.
		if (resizeFlags != ResizeAll)
		{
			resizeFlags = ResizeAll;
			UpdateLayout();
		}
		// A child that is missing or of another type gives null here, which OnShow and Describe
		// check before using their members.
		buttonList = dynamic_cast<DynamicButtonList*>(FindChildPtr("buttonlist_buttons"));
		descHeaderLabel = dynamic_cast<Label*>(FindChildPtr("label_desc_header"));
		descriptionLabel = dynamic_cast<Label*>(FindChildPtr("label_description"));
		promptLabel = dynamic_cast<Label*>(FindChildPtr("label_prompt"));
		playtimeLabel = dynamic_cast<Label*>(FindChildPtr("label_playtime"));
	}

	SystemMenuScreen::~SystemMenuScreen()
	{
		// The popup handlers capture this, so their connections are dropped here while the
		// screen's members still exist.
		selfDestructButton.reset();
		townPortalButton.reset();
		connections.clear();
		openOptions = nullptr;
	}

	bool SystemMenuScreen::HasCheckpoint() const
	{
		// This chooses only the wording of the self-destruct button and its popup; the action
		// itself is the same either way.
		return gameComponents->world != nullptr && gameComponents->world->checkpointSnapshot != nullptr;
	}

	bool SystemMenuScreen::IsPlayerFrozen() const
	{
		return gameComponents->simulators != nullptr && gameComponents->simulators->IsPlayerFrozen();
	}

	void SystemMenuScreen::OnShow()
	{
		// Released before the early return, so no button of an earlier list is held even when
		// there is no list to fill.
		selfDestructButton.reset();
		townPortalButton.reset();
		if (buttonList == nullptr)
			return;
		buttonList->Clear();
		// One key names both the button's text and its description. The focus callback keeps the
		// bare pointer, not a copy of the text, so a key must outlive its button, as the string
		// literals below do.
		const auto add = [this](const char* key, std::function<void()> press) {
			return buttonList->AddButton(key, std::move(press), [this, key] { Describe(key); });
		};
		add("menu_system_options", [this] { OnOptions(); });
		add("menu_system_difficulty", [this] { OnDifficulty(); });
		// The wording is fixed when the screen is shown, while OnSelfDestruct looks for the
		// checkpoint again when pressed.
		selfDestructButton = add(HasCheckpoint() ? "menu_system_selfdestruct_checkpoint" : "menu_system_selfdestruct",
			[this] { OnSelfDestruct(); });
		townPortalButton = add("menu_system_town_portal", [this] { OnTownPortal(); });
		add("menu_system_exit", [this] { OnExit(); });

		const GameWorld* world = gameComponents->world;
		const LevelDefinition* level = world != nullptr ? world->levelState.currentLevel : nullptr;
		const bool frozen = IsPlayerFrozen();
		// Frozen stops the command, and selectableWhileFrozen still lets it be focused so that its
		// description can be read.
		if (selfDestructButton && (frozen || (level != nullptr && level->isSafeZone)))
		{
			selfDestructButton->frozen = true;
			selfDestructButton->selectableWhileFrozen = true;
		}
		// Without a world or a saved game the portal counts as not owned.
		const bool hasPortal = world != nullptr && world->persistent != nullptr &&
			world->persistent->upgrades.GetTierByName(InternString("backpack.town_portal")) > 0;
		if (townPortalButton && (frozen || !hasPortal))
		{
			townPortalButton->frozen = true;
			townPortalButton->selectableWhileFrozen = true;
		}
		// When no button can be selected, the description of the first command is written
		// directly, so text from an earlier visit does not remain.
		if (buttonList->selection && buttonList->selection->SelectFirst())
			return;
		Describe("menu_system_options");
	}

	void SystemMenuScreen::Describe(const std::string& key)
	{
		if (descHeaderLabel != nullptr && descriptionLabel != nullptr)
		{
			// For example, "menu_system_exit" gives the header and "menu_system_exit_desc" the
			// text.
			descHeaderLabel->SetTextKey(key);
			descriptionLabel->SetTextKey(key + "_desc");
			return;
		}
		menus->ShowInformation("TODO", "", "");
	}

	void SystemMenuScreen::OnOptions()
	{
		// Set from outside; calling an empty std::function would throw.
		if (openOptions)
			openOptions();
	}

	void SystemMenuScreen::OnDifficulty()
	{
		const Persistent* state = gameComponents->world != nullptr ? gameComponents->world->persistent.get() : nullptr;
		const bool easy = state != nullptr && state->header.easyMode;
		const std::string text =
			Format::FromLine("popup_difficulty_change_text") % LineOf(easy ? "difficulty_easy" : "difficulty_normal");
		// The number is the position of the current choice among the popup's buttons: normal is 0
		// and easy is 1. OnDifficultyAnswer reads the answer the same way.
		const int32_t current = easy ? 1 : 0;
		const PopupPtr popup = ShowTwoButtonPopup(LineOf("popup_difficulty_title"), text, "difficulty_normal",
			"difficulty_easy", current, current, -1.0f);
		connections.push_back(popup->resultChosen.Connect([this](int32_t answer) { OnDifficultyAnswer(answer); }));
	}

	void SystemMenuScreen::OnDifficultyAnswer(int32_t answer)
	{
		// A popup closed without an answer reports -1: that keeps the difficulty.
		if (answer != 0 && answer != 1)
			return;
		// Looked up again, because the answer comes later than the question and the world may have
		// changed by then.
		if (gameComponents->world != nullptr && gameComponents->world->persistent)
			gameComponents->world->persistent->header.easyMode = answer == 1;
	}

	void SystemMenuScreen::OnSelfDestruct()
	{
		const char* textKey = HasCheckpoint() ? "popup_selfdestruct_checkpoint_text" : "popup_selfdestruct_text";
		const PopupPtr popup = ShowYesNoPopup(LineOf("popup_selfdestruct_title"), LineOf(textKey), -1.0f);
		connections.push_back(popup->resultChosen.Connect([this](int32_t answer) { OnSelfDestructAnswer(answer); }));
	}

	void SystemMenuScreen::OnSelfDestructAnswer(int32_t answer)
	{
		if (answer != 0 || gameComponents->world == nullptr || gameComponents->simulators == nullptr)
			return;
		const EntityId player = gameComponents->world->levelState.playerId;
		// Health goes to zero before the death event fires, so its listeners meet a player without
		// health. The player is entered as their own killer.
		gameComponents->simulators->GetHealthSimulator().SetHealth(player, 0.0f);
		GameEvents::PlayerCauseOfDeath cause;
		cause.cause = 1;
		cause.killer = player;
		GameEvents::PlayerDiedEvent.Fire(cause);
	}

	void SystemMenuScreen::OnTownPortal()
	{
		// Asked again at the press, since the button's frozen state dates from when the screen was
		// shown. Without simulators the portal is refused.
		const bool allowed =
			gameComponents->simulators != nullptr && gameComponents->simulators->GetPlayerSimulator().CanUseTownPortal(false);
		if (!allowed)
		{
			ShowOkPopup(LineOf("popup_town_portal_disabled_title"), LineOf("popup_town_portal_disabled_text"), -1.0f);
			return;
		}
		const PopupPtr popup =
			ShowYesNoPopup(LineOf("popup_town_portal_title"), LineOf("popup_town_portal_text"), -1.0f);
		connections.push_back(popup->resultChosen.Connect([this](int32_t answer) { OnTownPortalAnswer(answer); }));
	}

	void SystemMenuScreen::OnTownPortalAnswer(int32_t answer)
	{
		if (answer != 0)
			return;
		// The level's state is stored before the change is requested, while the level being left
		// is still the current one.
		GameEvents::StoreLevelStateEvent.Fire();
		GameEvents::ChangeLevelRequestParameters change;
		if (gameComponents->world != nullptr && gameComponents->world->persistent)
			change.level = gameComponents->world->persistent->restartLevel;
		change.delayLoadingScreen = false;
		change.reason = int32_t(LevelEntryReason::DeathRevive);
		GameEvents::ChangeLevelRequestEvent.Fire(change);
	}

	void SystemMenuScreen::OnExit()
	{
		const Persistent* state = gameComponents->world != nullptr ? gameComponents->world->persistent.get() : nullptr;
		// The fraction is cut off, then split into minutes and seconds: 754.9 becomes 754, shown
		// as 12 and 34.
		const int seconds = state != nullptr ? static_cast<int>(state->timeInLevel) : 0;
		const std::string text = Format::FromLine("popup_exittomenu_text") % (seconds / 60) % (seconds % 60);
		const PopupPtr popup = ShowYesNoPopup(LineOf("popup_exittomenu_title"), text, -1.0f);
		connections.push_back(popup->resultChosen.Connect([this](int32_t answer) { OnExitAnswer(answer); }));
	}

	void SystemMenuScreen::OnExitAnswer(int32_t answer)
	{
		if (answer == 0)
			GameEvents::QuitToMenuEvent.Fire();
	}
}
