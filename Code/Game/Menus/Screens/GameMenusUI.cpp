/*
 * Owns the five menu screens and switches between them, with one at a time attached to the screen
 * area. Open stores the mode, prepares the target screen and goes through ShowScreen, which hides
 * and detaches the old screen before it attaches and shows the new one. Close deactivates the
 * current screen but leaves it attached, so the next Open may find it already in place. The active
 * flag pairs OnShow with OnHide across these paths. While optionsMenu exists it takes input,
 * update and drawing for itself, and a flag defers its destruction to the next Update.
 */
#include "Game/Menus/Screens/GameMenusUI.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Label.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/ScreenTutorial.h"
#include "Game/Menus/Screens/CollectiblesScreen.h"
#include "Game/Menus/Screens/GameMenuScreen.h"
#include "Game/Menus/Screens/InventoryScreen.h"
#include "Game/Menus/Screens/MapScreen.h"
#include "Game/Menus/Screens/SystemMenuScreen.h"
#include "Game/Menus/Screens/ToolsScreen.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Menus/IndicatorBar.h"
#include "Menus/OptionsMenu.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Allows a difference below 0.0001 on each axis, so an offset of 0.00005 still counts as
		// being there.
		bool NearlyAt(const fpRect& rect, float x, float y)
		{
			return std::fabs(rect.x - x) < 1e-4f && std::fabs(rect.y - y) < 1e-4f;
		}
	}

	GameMenusUI::GameMenusUI(GameComponents& components)
		: Menu(components, LayoutName, "game_menus"), gameComponents(&components)
	{
		screenArea = FindChildPtr("panel_screenarea");
		secondaryMenu = std::make_shared<Menu>(components, LayoutName, "game_menus_secondary");
		informationLabel = dynamic_cast<Label*>(secondaryMenu->FindChildPtr("label_information"));
		informationSubLabel = dynamic_cast<Label*>(secondaryMenu->FindChildPtr("label_information_sub"));
		promptLabel = dynamic_cast<Label*>(secondaryMenu->FindChildPtr("label_prompt"));
		indicatorBar = dynamic_cast<IndicatorBar*>(FindChildPtr("indicatorbar_main"));

		// Screens are built from the sprite set of this layout. Without a sprite they receive
		// null, and LayoutSprite then gives them an empty reference.
		SpriteManager* sprites = sprite ? sprite->manager : nullptr;
		inventoryScreen = std::make_shared<InventoryScreen>(components, sprites, *this);
		MakeScreen(inventoryScreen);
		toolsScreen = std::make_shared<ToolsScreen>(components, sprites, *this);
		MakeScreen(toolsScreen);
		mapScreen = std::make_shared<MapScreen>(components, sprites, *this);
		MakeScreen(mapScreen);
		systemScreen = std::make_shared<SystemMenuScreen>(components, sprites, *this);
		MakeScreen(systemScreen);
		systemScreen->openOptions = [this] { OpenOptions(); };
		collectiblesScreen = std::make_shared<CollectiblesScreen>(components, sprites, *this);
		MakeScreen(collectiblesScreen);

		SetupTabButton(0, "button_tab_map", Map);
		SetupTabButton(1, "button_tab_inventory", Inventory);
		SetupTabButton(2, "button_tab_upgrades", Tools);
		SetupTabButton(3, "button_tab_collectibles", Collectibles);
		SetupTabButton(4, "button_tab_options", System);
		if (tabButtons[0])
		{
			// Taken before PlaceTabButton moves anything, since the tabs are later put back at
			// this index. Without the map button it stays -1 and tabs are appended instead.
			const auto found = std::find(children.begin(), children.end(), tabButtons[0]);
			firstTabIndex = static_cast<int>(found - children.begin());
		}

		previousTabIndicator = FindChildPtr("indicator_previous_tab");
		nextTabIndicator = FindChildPtr("indicator_next_tab");

		toolsTabButton = std::dynamic_pointer_cast<Button>(FindChild("button_workbench_tab_tools"));
		cogsTabButton = std::dynamic_pointer_cast<Button>(FindChild("button_workbench_tab_cogs"));
		if (toolsTabButton && cogsTabButton)
		{
			// The argument is 1 for the tools tab and 0 for the cogs tab, as OnWorkbenchTab reads
			// it.
			toolsTabButton->onActivate = [this] { OnWorkbenchTab(1); };
			cogsTabButton->onActivate = [this] { OnWorkbenchTab(0); };
			toolsTabButton->unselectable = true;
			cogsTabButton->unselectable = true;
		}

		// The menus' own pieces (tabs, indicators, the screen area) are never
		// selected: the visible screen moves its own selection, and a selected
		// piece here would take the menu keys before the screen sees them.
		for (const std::shared_ptr<MenuItem>& child : children)
			child->unselectable = true;

		// No screen is current yet, so none gets an OnHide; what remains is ending a tutorial and
		// reporting a pending upgrade change.
		Close();
		TrackScreenSize();
		TrackCustomScale();

		const DebugSwitchKey workbenchFake(DebugSwitchKey::Toggle, "workbenchFake", "game cheats");
		const DebugSwitchKey hideMenuTabIndicators(DebugSwitchKey::Toggle, "hideMenuTabIndicators", "game debug");
		(void)workbenchFake;
		(void)hideMenuTabIndicators;
	}

	// The options menu first, then the rest in member order.
	GameMenusUI::~GameMenusUI()
	{
		optionsMenu.reset();
	}

	// Moves a new screen to 0, 0 with its size kept and lays it out. It is not attached here;
	// ShowScreen does that when the screen is first wanted.
	std::shared_ptr<GameMenuScreen> GameMenusUI::MakeScreen(const std::shared_ptr<GameMenuScreen>& screen)
	{
		if (!NearlyAt(screen->localRect, 0.0f, 0.0f))
			screen->localRect = fpRect{0.0f, 0.0f, screen->localRect.width, screen->localRect.height};
		screen->UpdateLayout();
		return screen;
	}

	// Stores the button and its screen type at the same position, since ShowScreen walks both
	// arrays in parallel. A missing button leaves a null entry, but its type is still stored, so
	// the tab keys can reach that screen.
	void GameMenusUI::SetupTabButton(int position, const char* childName, int type)
	{
		const std::shared_ptr<Button> button = std::dynamic_pointer_cast<Button>(FindChild(childName));
		tabButtons[position] = button;
		tabScreens[position] = type;
		if (!button)
			return;
		button->onActivate = [this, type] { ShowScreen(type); };
		button->unselectable = true;
		button->activateSound = "menu_next";
	}

	// Looked up on each call because there may be no world; callers have to check for null.
	MenuHandler* GameMenusUI::Handler() const
	{
		return gameComponents->world != nullptr ? &gameComponents->world->menus : nullptr;
	}

	ScreenTutorial* GameMenusUI::Tutorial() const
	{
		const MenuHandler* handler = Handler();
		return handler != nullptr ? handler->screenTutorial.get() : nullptr;
	}

	void GameMenusUI::EndTutorial() const
	{
		if (ScreenTutorial* tutorial = Tutorial())
			tutorial->End();
	}

	// NoScreen and unknown types give null, which callers take as no visible screen.
	std::shared_ptr<GameMenuScreen> GameMenusUI::GetScreen(int type) const
	{
		switch (type)
		{
		case Map: return mapScreen;
		case Inventory: return inventoryScreen;
		case Tools: return toolsScreen;
		case Collectibles: return collectiblesScreen;
		case System: return systemScreen;
		default: return nullptr;
		}
	}

	std::shared_ptr<GameMenuScreen> GameMenusUI::GetCurrentScreen() const
	{
		return GetScreen(currentScreen);
	}

	// The mode has to be stored before the prompts are refreshed, because SetPrompts reads it to
	// decide on the back prompt. Screens get their mode or tab before ShowScreen, whose OnShow may
	// already depend on it.
	void GameMenusUI::Open(int mode)
	{
		EndTutorial();
		open = true;
		openMode = mode;
		RefreshPrompts();
		bool tabsHidden = true;
		MenuHandler* handler = Handler();
		// The map takes its mode before it shows.
		if (mapScreen)
		{
			if (mode == Teleporter)
				mapScreen->SetMapMode(MapScreen::TeleporterMap);
			else if (mode == QuestMap)
				mapScreen->SetMapMode(MapScreen::QuestPointerMap);
			else if (mode == Normal && mapScreen->model)
				mapScreen->model->SetMode(MapScreen::NormalMap);
		}
		switch (mode)
		{
		case WorkbenchTools:
			toolsScreen->SetTab(ToolsScreen::UpgradesTab, true);
			ShowScreen(Tools);
			break;
		case WorkbenchCogs:
			toolsScreen->SetTab(ToolsScreen::CogsTab, true);
			ShowScreen(Tools);
			break;
		case Teleporter:
		case QuestMap: ShowScreen(Map); break;
		case Gift:
			// Set before the screen shows, because its Refresh freezes or frees the slots by this
			// flag.
			collectiblesScreen->giftMode = true;
			ShowScreen(Collectibles);
			break;
		default:
			collectiblesScreen->giftMode = false;
			// An ordinary opening goes to the screen in the handler's hintState. If that is the
			// collectibles screen, the newest entry is selected instead of the first.
			collectiblesScreen->selectNewestOnShow = handler != nullptr && handler->hintState == Collectibles;
			// The cheat lets an ordinary opening shop as at a workbench.
			toolsScreen->SetTab(ToolsScreen::CogsTab, debugSwitches.workbenchFake);
			ShowScreen(handler != nullptr ? handler->hintState : Map);
			if (handler != nullptr)
				handler->hintTime = 0.0f;
			tabsHidden = false;
			break;
		}
		const bool workbench = mode == WorkbenchTools || mode == WorkbenchCogs;
		for (const std::shared_ptr<Button>& button : tabButtons)
			if (button)
				button->hidden = tabsHidden;
		// The arrows also serve the workbench's two tabs: there tabsHidden is true but workbench
		// is too, so they stay visible. On the quest map tabsHidden is true and workbench false,
		// so they are hidden.
		for (MenuItem* indicator : {previousTabIndicator, nextTabIndicator})
			if (indicator != nullptr)
				indicator->hidden = (tabsHidden && !workbench) || debugSwitches.hideMenuTabIndicators;
		if (toolsTabButton && cogsTabButton)
		{
			toolsTabButton->hidden = !workbench || debugSwitches.workbenchFake;
			cogsTabButton->hidden = !workbench || debugSwitches.workbenchFake;
		}
		if (sprite)
			GotoLabel(workbench ? "workbench" : "normal");
		// ShowScreen returns early if the wanted screen is already current, as after a Close, and
		// then nothing has activated it. The active test keeps OnShow from running a second time
		// when ShowScreen did switch.
		if (const std::shared_ptr<GameMenuScreen> screen = GetCurrentScreen(); screen && !screen->active)
		{
			screen->active = true;
			screen->OnShow();
		}
	}

	// Leaves currentScreen and the attached child as they are, so reopening on the same screen
	// needs no switch.
	void GameMenusUI::Close()
	{
		EndTutorial();
		open = false;
		if (const std::shared_ptr<GameMenuScreen> screen = GetCurrentScreen(); screen && screen->active)
		{
			screen->active = false;
			screen->OnHide();
		}
		if (gameComponents->simulators == nullptr)
			return;
		PlayerSimulator& player = gameComponents->simulators->GetPlayerSimulator();
		if (player.upgradesChanged)
		{
			// Cleared before the events fire, so a listener that leads back here does not fire
			// them again. However many upgrades changed while the menus were open, closing reports
			// them once.
			player.upgradesChanged = false;
			GameEvents::UpgradesChangedEvent.Fire();
			GameEvents::ImportantActionEvent.Fire();
		}
	}

	void GameMenusUI::ShowScreen(int type)
	{
		if (type == currentScreen)
			return;
		// A running tutorial keeps the player on the tools screen: tab buttons and tab keys have
		// no effect until it stops.
		if (const ScreenTutorial* tutorial = Tutorial(); currentScreen == Tools && tutorial && tutorial->IsRunning())
			return;
		if (const std::shared_ptr<GameMenuScreen> screen = GetCurrentScreen())
		{
			// After a Close the old screen is inactive and has had its OnHide, so it is only
			// detached here.
			if (screen->active)
			{
				screen->active = false;
				screen->OnHide();
			}
			if (screen->parent != nullptr)
				screen->parent->RemoveChild(screen.get());
		}
		// Reset before OnShow, so that prompts or information the new screen sets there are kept.
		HideInformation();
		RefreshPrompts();
		currentScreen = type;
		if (const std::shared_ptr<GameMenuScreen> screen = GetCurrentScreen())
		{
			if (screenArea != nullptr)
				screenArea->AddChild(screen);
			screen->active = true;
			screen->OnShow();
		}
		for (int position = 0; position < 5; ++position)
			if (tabButtons[position])
				tabButtons[position]->toggled = tabScreens[position] == type;
		// The chosen tab goes last, so that it is drawn over its neighbours.
		std::shared_ptr<Button> chosen;
		for (int position = 0; position < 5; ++position)
		{
			if (!tabButtons[position])
				continue;
			if (tabScreens[position] == type)
				chosen = tabButtons[position];
			else
				PlaceTabButton(tabButtons[position], false);
		}
		if (chosen)
			PlaceTabButton(chosen, true);
		EndTutorial();
	}

	// Moves a button within the children, whose order decides what is drawn over what. Each button
	// not on top goes to firstTabIndex and pushes back the ones placed before it: with index 3,
	// placing A and then B leaves B at 3 and A at 4.
	void GameMenusUI::PlaceTabButton(const std::shared_ptr<Button>& button, bool onTop)
	{
		if (button->parent != nullptr)
			button->parent->RemoveChild(button.get());
		if (onTop || firstTabIndex < 0)
		{
			AddChild(button);
			return;
		}
		// Clamped because the list can be shorter than when the index was taken, and inserting
		// past its end would be undefined.
		const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(firstTabIndex), children.size());
		children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), button);
		// The button was put straight into the list and not through AddChild, so its parent and
		// layout are set by hand.
		button->parent = this;
		button->UpdateLayout();
	}

	// True for an active map screen in quest map mode and for an active workbench screen; in the
	// other modes the answer is false.
	bool GameMenusUI::LetsWorldRun() const
	{
		if (openMode == QuestMap && GetCurrentScreen() && mapScreen && mapScreen->active)
			return true;
		return IsWorkbenchScreenShown();
	}

	bool GameMenusUI::IsWorkbenchScreenShown() const
	{
		const std::shared_ptr<GameMenuScreen> screen = GetCurrentScreen();
		return (openMode == WorkbenchTools || openMode == WorkbenchCogs) && screen && screen->active;
	}

	// Offers input in order to the options, the information panel, the menus and, in normal mode,
	// the tab keys. The tab keys are tried even if the menus already used some input.
	bool GameMenusUI::HandleInput(UserInput& input)
	{
		if (optionsMenu)
			return optionsMenu->HandleInput(input);
		// Only a shown information panel takes input: hidden, its selection
		// would still take the menu keys before the visible screen sees them.
		if (secondaryMenu && !secondaryMenu->hidden && secondaryMenu->HandleInput(input))
			return true;
		const bool used = Menu::HandleInput(input);
		if (openMode != Normal)
			return used;
		// Going back is written as four steps forward, which avoids a negative index: from
		// position 0, (0 + 4) % 5 = 4, the last tab.
		int step = 0;
		if (InputHandler::ConsumeActionPressed(input, "menu_next_tab"))
			step = 1;
		else if (InputHandler::ConsumeActionPressed(input, "menu_previous_tab"))
			step = 4;
		else
			return used;
		if (gameComponents->soundPlayer)
			gameComponents->soundPlayer->Play("menu_next", 0, fpVector3{}, 1.0f, 1.0f, 0);
		// Here currentScreen serves as a tab position, so the screen types must be numbered in the
		// order of tabScreens.
		ShowScreen(tabScreens[static_cast<std::size_t>((currentScreen + step) % 5)]);
		return true;
	}

	void GameMenusUI::Update(UpdateContext& context)
	{
		// Done first, so that closed options get no further update and the menus below are updated
		// in this same call.
		if (closeOptions)
		{
			optionsMenu.reset();
			closeOptions = false;
		}
		if (optionsMenu)
		{
			optionsMenu->Update(context);
			return;
		}
		if (secondaryMenu)
			secondaryMenu->Update(context);
		Layout();
		if (selection)
			selection->Refresh();
		MenuItem::Update(context);
	}

	void GameMenusUI::Draw(DrawContext& context)
	{
		if (!open)
			return;
		// The HUD before the menus may leave the quad batch closed; what is
		// added to a closed batch is lost at its next Begin, which took the
		// options' frame and category column while the panel's own pass
		// still drew the options. The batch is left as it was found.
		GenericBatch* batch = context.quadBatch;
		const bool opened = batch != nullptr && !batch->IsOpen();
		if (opened)
			batch->Begin(fpMatrix4::Identity(), 1, nullptr);
		if (optionsMenu)
			optionsMenu->Draw(context);
		else
		{
			Menu::Draw(context);
			if (secondaryMenu)
				secondaryMenu->Draw(context);
		}
		// Ended only if this call began it and the drawing above has not already closed it.
		if (opened && batch->IsOpen())
			batch->End();
	}

	// Without the main label nothing is shown and the panel stays as it was. The other two labels
	// are optional, and an empty string replaces their former text.
	void GameMenusUI::ShowInformation(const std::string& information, const std::string& sub,
		const std::string& prompt)
	{
		if (informationLabel == nullptr)
			return;
		informationLabel->SetText(information);
		if (informationSubLabel != nullptr)
			informationSubLabel->SetText(sub);
		if (promptLabel != nullptr)
			promptLabel->SetText(prompt);
		secondaryMenu->hidden = false;
	}

	void GameMenusUI::HideInformation()
	{
		if (secondaryMenu)
			secondaryMenu->hidden = true;
	}

	// An empty list leaves just the menus' own back prompt, or no prompt at all on the quest map.
	void GameMenusUI::RefreshPrompts()
	{
		SetPrompts(std::vector<IndicatorBarEntry>{});
	}

	void GameMenusUI::SetPrompts(const IndicatorBarEntry& entry)
	{
		SetPrompts(std::vector<IndicatorBarEntry>{entry});
	}

	void GameMenusUI::SetPrompts(const IndicatorBarEntry& first, const IndicatorBarEntry& second)
	{
		SetPrompts(std::vector<IndicatorBarEntry>{first, second});
	}

	// The other overloads end here. One given entry makes two prompts in normal mode, with back
	// first, but one on the quest map. The handler is looked up when back is pressed, not when the
	// prompt is made.
	void GameMenusUI::SetPrompts(const std::vector<IndicatorBarEntry>& entries)
	{
		if (indicatorBar == nullptr)
			return;
		std::vector<IndicatorBarEntry> all;
		if (openMode != QuestMap)
			all.emplace_back("menu_cancel", "back", [this] {
				if (MenuHandler* handler = Handler())
					handler->ToggleGameMenus();
			});
		all.insert(all.end(), entries.begin(), entries.end());
		indicatorBar->SetEntries(all);
	}

	void GameMenusUI::SetWorkbenchTabButtons(bool toolsShown)
	{
		if (!toolsTabButton || !cogsTabButton)
			return;
		// The button placed last lies on top, so the hidden tab's button has to go first. This
		// also holds when firstTabIndex is -1 and both are appended.
		PlaceTabButton(toolsShown ? cogsTabButton : toolsTabButton, false);
		PlaceTabButton(toolsShown ? toolsTabButton : cogsTabButton, true);
		toolsTabButton->toggled = toolsShown;
		cogsTabButton->toggled = !toolsShown;
	}

	// Passes the screen's atWorkbench value on unchanged, so switching tabs does not alter whether
	// it counts as being at a workbench.
	void GameMenusUI::OnWorkbenchTab(int tab)
	{
		// The screen's tab switch puts the buttons in order.
		toolsScreen->SetTab(tab != 0 ? ToolsScreen::UpgradesTab : ToolsScreen::CogsTab, toolsScreen->atWorkbench);
	}

	void GameMenusUI::OpenOptions()
	{
		// The old options are destroyed before new ones are built, so two never exist at once.
		optionsMenu.reset();
		optionsMenu = std::make_unique<OptionsMenu>(*gameComponents, true, versionText);
		// Only sets a flag: resetting optionsMenu here would destroy the menu, and this callback
		// with it, while it is still running.
		optionsMenu->onClosed = [this] { closeOptions = true; };
	}

	bool GameMenusUI::WorldPageKeepsUndimmed() const { return optionsMenu && !optionsMenu->WantsWorldDimmed(); }

	// Without a map screen or its model the request is dropped and not kept for later.
	void GameMenusUI::PreselectTeleporter(const std::string& teleporter)
	{
		if (mapScreen && mapScreen->model)
			mapScreen->model->SetCurrentTeleporter(InternString(teleporter.c_str()));
	}

	ObjectiveList* GameMenusUI::GetObjectiveList() { return mapScreen ? mapScreen->objectiveList : nullptr; }

	// Without a map screen nothing here holds the menus open.
	bool GameMenusUI::MapRefusesClose() const { return mapScreen && !mapScreen->CanClose(); }

	// Reads and clears the request in one go, so each request is reported once.
	bool GameMenusUI::TakeMapCloseRequest()
	{
		if (!mapScreen || !mapScreen->closeRequested)
			return false;
		mapScreen->closeRequested = false;
		return true;
	}
}
