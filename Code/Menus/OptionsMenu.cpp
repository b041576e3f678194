/*
 * Builds the settings screen's categories and steers the focus between the column of category
 * buttons and the open category's panel. The constructor finds the layout's children, fills the
 * categories once, and opens the first. SelectCategory is where currentCategory and optionsFocused
 * change, and it also attaches the panel, refreshes its rows and picks the prompts. HandleInput
 * turns pointer and menu actions into calls to it, while Update feeds the description line and
 * remembers the selected row. Changed settings and bindings are written together by SaveChanges,
 * which the destructor calls.
 */
#include "Menus/OptionsMenu.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Definitions/TextSettingsDefinition.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Graphics/GraphicsContextInfo.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Input/IInputHandler.h"
#include "Common/Input/InputContext.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuInputScope.h"
#include "Common/UserInterface/MenuSelection.h"
#include "Common/UserInterface/MenuTools.h"
#include "Common/UserInterface/OptionsKeyBinding.h"
#include "Common/UserInterface/OptionsLabel.h"
#include "Common/UserInterface/OptionsSlider.h"
#include "Common/UserInterface/OptionsToggle.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/UI/SaveNotification.h"
#include "Menus/IndicatorBar.h"
#include "Menus/MenuSound.h"
#include "Menus/OptionValues.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// Serves twice in AddCategory: as the panel's vertical margin and, negated, as its
		// starting scroll position.
		constexpr float PanelMarginY = 40.0f;

		// Without a settings handler the answer is false, so a missing handler reads the same as a
		// setting that is off.
		bool SettingOn(const char* name)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->GetBool(name);
		}

		bool SettingExists(const char* name)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->Exists(name);
		}

		// The right and bottom edges are excluded: a row at y 0 with height 30 holds 29.9 but not
		// 30. Rows that touch therefore never both claim one point.
		bool Contains(const MenuItem& item, const fpVector2& point)
		{
			const fpRect& r = item.screenRect;
			return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
		}

		// Null when the table has no such definition; BuildCategories then makes no input
		// category.
		const MenuDefinition* DefaultMenu()
		{
			return DefinitionTable<MenuDefinition>::Instance().Find(InternString("default"));
		}
	}

	OptionsMenu::OptionsMenu(MenuComponents& menuComponents, bool newInGame, const std::string& versionText)
		: Menu(menuComponents, LayoutName, "menu_options"), inGame(newInGame)
	{
		// A child that is absent or of another type leaves its pointer null, and the code below
		// copes with that. The lookups must come before BuildCategories, which sizes the panels
		// from optionsPanel and tests versionLabel.
		indicatorBar = dynamic_cast<IndicatorBar*>(FindChildPtr("indicatorbar_bot"));
		categoryPanel = FindChildPtr("panel_categories");
		optionsPanel = FindChildPtr("panel_options");
		descriptionLabel = dynamic_cast<Label*>(FindChildPtr("label_description"));
		versionLabel = dynamic_cast<Label*>(FindChildPtr("label_version"));
		if (versionLabel != nullptr)
		{
			versionLabel->hidden = inGame;
			versionLabel->SetText(versionText);
		}
		// Needed in its own right: with no categories, SelectCategory returns before it sets
		// prompts, and the player would have no way back on the bar.
		ShowStandardPrompts();

		if (menuComponents.assetHandler != nullptr)
			spriteManager = menuComponents.assetHandler->Get<SpriteManager>(InternString(LayoutName));
		// A set that exists but is not loaded is dropped, so the test below covers both cases and
		// no row is made from it.
		if (spriteManager && !spriteManager->IsLoaded())
			spriteManager.reset();
		if (spriteManager)
			BuildCategories(versionText);
		else
			VEK_LOG_ERROR("The options menu has no sprite set " << LayoutName << "; it shows no options.");

		// currentCategory starts at -1, so this call is not taken for a repeat. If nothing was
		// built it still becomes 0, which is why the other methods check the range before they
		// index categories.
		SelectCategory(0, false, false);
		selection->Deselect();
		selection->SelectFirst();
		TrackScreenSize();
		TrackCustomScale();
	}

	// The flag is shared, so a job that holds a copy can still read it after the menu is freed. It
	// is cleared before the save, and the save runs while the members still exist.
	OptionsMenu::~OptionsMenu()
	{
		*alive_ = false;
		SaveChanges();
	}

	// Rows are gathered in a list per category and handed to AddCategory, whose call order is the
	// order of the buttons. Which rows and categories appear depends on the settings, the
	// constants, the graphics context, the languages and the menu definition, all read once here.
	void OptionsMenu::BuildCategories(const std::string& versionText)
	{
		MenuComponents& c = *components;
		SpriteManager& sprites = *spriteManager;
		using Items = std::vector<std::shared_ptr<OptionsMenuItem>>;
		// One key gives both texts of a row: the key itself for the label and the key with "_desc"
		// for the description line.
		const auto toggle = [&](const std::string& key, std::function<bool()> get, std::function<void(bool)> set) {
			return std::make_shared<OptionsToggle>(
				c, sprites, key, key + "_desc", "options_toggle", std::move(get), std::move(set));
		};
		const auto boolToggle = [&](const std::string& key, const std::string& setting) {
			return toggle(key, OptionValues::BoolGetter(setting), OptionValues::BoolSetter(setting));
		};
		const auto slider = [&](const std::string& key, bool onRelease, float (*get)(), void (*set)(float)) {
			return std::make_shared<OptionsSlider>(sprites, c, key, key + "_desc", onRelease ? 1 : 0, get, set);
		};
		// Rows that depend on post-processing are still listed when it is disabled, but frozen.
		const bool noPostProcess = SettingOn("Screen.DisablePostProcess");
		const Constants* constants = Constants::Current;

		Items items;
		items.push_back(boolToggle("menu_options_disable_flashing", "Game.DisableFlashing"));
		items.push_back(boolToggle("menu_options_lost_focus_pause", "Game.LostFocusPause"));
		// Without constants the rumble row is offered.
		if (constants == nullptr || constants->hasRumble)
			items.push_back(slider("menu_options_rumble", false, &OptionValues::GetRumbleFactor,
				&OptionValues::SetRumbleFactor));
		// The layout has no place for the version, so it becomes the last row of this category.
		if (versionLabel == nullptr)
			items.push_back(std::make_shared<OptionsLabel>(sprites, c, "", "", versionText, "body_xsmall"));
		AddCategory("menu_options_category_game", "menu_options_category_game_desc", items, false, {}, nullptr);

		Items first;
		first.push_back(boolToggle("menu_options_fullscreen", "Screen.Fullscreen"));
		first.push_back(toggle("menu_options_vsync", &OptionValues::GetVSync, &OptionValues::SetVSync));
		first.push_back(boolToggle("menu_options_blackbars", "Screen.Blackbars"));
		first.push_back(boolToggle("menu_options_enable_ao", "Visualizer.EnableAO"));
		first.push_back(boolToggle("menu_options_enable_bloom", "Visualizer.Bloom"));
		// Applies to the row pushed just before, here bloom. A row inserted between the two lines
		// would be frozen in its place; the same holds for gamma and the resolution scale below.
		first.back()->frozen = noPostProcess;
		if (GetGraphicsContextInfo().openGL30)
			first.push_back(boolToggle("menu_options_hiqualitylight", "Visualizer.HiQualityLight"));
		Items second;
		second.push_back(slider("menu_options_gamma", false, &OptionValues::GetBrightness, &OptionValues::SetBrightness));
		second.back()->frozen = noPostProcess;
		if (SettingExists("Screen.CustomScale"))
			second.push_back(slider("menu_options_screen_custom_scale", true, &OptionValues::GetCustomScale,
				&OptionValues::SetCustomScale));
		second.push_back(slider("menu_options_safe_area_resize", true, &OptionValues::GetSafeAreaScale,
			&OptionValues::SetSafeAreaScale));
		second.push_back(slider("menu_options_res_scale", false, &OptionValues::GetResolutionScale,
			&OptionValues::SetResolutionScale));
		second.back()->frozen = noPostProcess;
		// At most 6 rows in the first group and 4 in the second make 10, below VideoSplitCount, so
		// they share one category.
		for (const VideoCategoryPlan& plan : PlanVideoCategories(first, second))
			AddCategory(plan.textKey, plan.textKey + "_desc", plan.items, plan.scrollLock, {}, nullptr);

		// AddCategory copied the list of shared pointers, so emptying it here does not touch the
		// category already made.
		items.clear();
		items.push_back(slider("menu_options_sound_music", false, &OptionValues::GetMusicVolume,
			&OptionValues::SetMusicVolume));
		items.push_back(slider("menu_options_sound_sound", false, &OptionValues::GetSoundVolume,
			&OptionValues::SetSoundVolume));
		AddCategory("menu_options_category_sound", "menu_options_category_sound_desc", items, true, {}, nullptr);

		items.clear();
		if (const LocalizationHandler* localization = LocalizationHandler::Instance())
		{
			const auto& languages = localization->GetLanguages();
			// With fewer than two languages there is nothing to choose, and the category is left
			// out.
			if (languages.Size() >= 2)
			{
				for (const LanguageDefinition& language : languages)
				{
					// The row's callbacks outlive this loop, so they hold their own copy of the
					// file name.
					const std::string file = language.File;
					auto row = std::make_shared<OptionsToggle>(c, sprites, language.LocalizedNameId.ToStdString(),
						language.LocalizedDescriptionId.ToStdString(), "options_toggle",
						[file] { return OptionValues::IsCurrentLanguage(file); },
						[file](bool on) { OptionValues::RequestLanguageChange(on, file); });
					// The rows together are one choice, and the row that is on marks the current
					// language. Switching it off would leave none chosen; the change comes from
					// switching another row on.
					row->allowSwitchOff = false;
					items.push_back(row);
				}
				AddCategory("menu_options_category_language", "menu_options_category_language_desc", items, false, {},
					nullptr);
			}
		}

		const MenuDefinition* menuDefinition = DefaultMenu();
		// Without constants the category still appears, with its prompts but no rows.
		if (menuDefinition != nullptr && menuDefinition->inputOptions)
		{
			items.clear();
			if (constants != nullptr)
			{
				for (const mapped_const_string_ref& action : constants->bindableInputs)
				{
					// An action named "jump" gives the label key "menu_options_input_jump" and the
					// description key "menu_options_input_jump_desc".
					const std::string key = "menu_options_input_" + action.ToStdString();
					items.push_back(std::make_shared<OptionsKeyBinding>(c, sprites, key, key + "_desc",
						action.ToStdString(),
						[this](std::int32_t kind, const std::string& name, const std::string& slotBinding,
							const std::string& otherBinding) { RequestBinding(kind, name, slotBinding, otherBinding); },
						0));
				}
			}
			// These replace the standard prompts while the focus is in this panel; SelectCategory
			// puts its own way back in front of them.
			const std::vector<OptionsPrompt> prompts = {
				{"menu_options_set_input", "menu_accept", [this] { SetSelectedBinding(); }},
				{"menu_options_clear_input", "menu_discard", [this] { ClearSelectedBinding(); }},
				{"menu_options_reset_all_inputs", "menu_discard_all", [this] { AskResetControls(); }},
			};
			AddCategory("menu_options_category_input", "menu_options_category_input_desc", items, false, prompts, nullptr);
			// The button event is listened to only when the input category exists, since
			// OnButtonPressed serves the capture of a new binding.
			if (c.inputHandler != nullptr)
				connections.push_back(c.inputHandler->GetButtonEvent().Connect(
					[this](ButtonEnum code) { OnButtonPressed(static_cast<std::int32_t>(code)); }));
		}
	}

	// Works from the two lists alone. With 6 and 4 rows the sum of 10 stays below 11 and gives one
	// category that may scroll; 7 and 4 reach 11 and give two with scrolling locked. Two empty
	// lists give no category.
	std::vector<OptionsMenu::VideoCategoryPlan> OptionsMenu::PlanVideoCategories(
		const std::vector<std::shared_ptr<OptionsMenuItem>>& first,
		const std::vector<std::shared_ptr<OptionsMenuItem>>& second)
	{
		std::vector<VideoCategoryPlan> plans;
		if (first.empty() && second.empty())
			return plans;
		if (first.size() + second.size() < VideoSplitCount)
		{
			// The first group's rows stay ahead of the second's in the joined list.
			VideoCategoryPlan plan{VideoCategory, first, false};
			plan.items.insert(plan.items.end(), second.begin(), second.end());
			plans.push_back(std::move(plan));
		}
		else if (!first.empty())
		{
			plans.push_back({VideoCategory, first, true});
			plans.push_back({SecondVideoCategory, second, true});
		}
		else
		{
			// A lone second group takes the first category's key, the one WantsWorldDimmed looks
			// for.
			plans.push_back({VideoCategory, second, false});
		}
		return plans;
	}

	// Makes the button and the panel and stacks the rows. The button joins the menu at once, but
	// the panel stays detached until SelectCategory opens the category.
	void OptionsMenu::AddCategory(const std::string& textKey, const std::string& descriptionKey,
		const std::vector<std::shared_ptr<OptionsMenuItem>>& items, bool scrollLock,
		const std::vector<OptionsPrompt>& prompts, std::function<void()> onActivate)
	{
		// Stays empty when the sprite set or the sprite is missing; the button is made all the
		// same, so the category can still be reached.
		SpriteRef look;
		if (spriteManager)
		{
			if (const boost::intrusive_ptr<Sprite> root = spriteManager->CreateSprite("button_category"))
				look = SpriteRef(root);
		}
		auto button = std::make_shared<Button>(*components, nullptr, MenuProperties(), look);
		button->SetTextKey(textKey);
		if (const TextSettingsDefinition* style =
				DefinitionTable<TextSettingsDefinition>::Instance().Find(InternString("menu_button")))
			button->ApplyTextSettings(*style);

		OptionsCategory category;
		category.items = items;
		category.button = button;
		category.onActivate = std::move(onActivate);
		category.descriptionKey = descriptionKey;
		category.prompts = prompts;
		// This stores a copy, so later changes to the local category would be lost. The panel is
		// therefore set through categories.back() further down, and nothing may be added to the
		// list in between.
		categories.push_back(category);

		const fpRect area = optionsPanel != nullptr ? optionsPanel->screenRect : GetOwnViewport().marginRect;
		auto panel = std::make_shared<ScrollArea>(fpRect{0.0f, 0.0f, area.width, area.height}, *components);
		panel->scrollLocked = scrollLock;
		panel->margins = fpVector2{0.0f, PanelMarginY};
		// Target and position are equal and the velocity is zero, so the panel opens at rest
		// instead of scrolling into place.
		panel->target = panel->position = fpVector2{0.0f, -PanelMarginY};
		panel->velocity = fpVector2{};
		// The menu chooses the panel's option itself, as the focus enters it;
		// a panel that picked its first option whenever it had none showed a
		// second selection while the category list held the focus.
		panel->selection->flags &= ~MenuSelection::KeepSelection;
		// Each row starts where the one above ends: heights 30, 30 and 50 give y 0, 30 and 60. The
		// width and height a row came with are kept.
		float y = 0.0f;
		for (const std::shared_ptr<OptionsMenuItem>& item : items)
		{
			const fpRect own = item->localRect;
			item->localRect = fpRect{0.0f, y, own.width, own.height};
			item->designRect = item->localRect;
			panel->AddChild(item);
			y += own.height;
		}
		categories.back().panel = panel;
		// A gapless column in the order of creation.
		const float height = button->localRect.height;
		// The new category is already counted, hence the minus one: with a height of 48 the third
		// button sits at 2 * 48 = 96. This assumes buttons of equal height.
		button->localRect = fpRect{0.0f, static_cast<float>(categories.size() - 1) * height, button->localRect.width,
			height};
		button->designRect = button->localRect;
		CategoryParent().AddChild(button);
	}

	void OptionsMenu::SetStandardPrompts(std::vector<IndicatorBarEntry>& entries)
	{
		entries.emplace_back("menu_cancel", "back", [this] { PlayOutro(); });
		entries.emplace_back("menu_discard", "menu_options_reset", [this] { AskReset(); });
	}

	void OptionsMenu::SetPrompts(const std::vector<IndicatorBarEntry>& entries)
	{
		if (indicatorBar != nullptr)
			indicatorBar->SetEntries(entries);
	}

	void OptionsMenu::ShowStandardPrompts()
	{
		std::vector<IndicatorBarEntry> entries;
		SetStandardPrompts(entries);
		SetPrompts(entries);
	}

	// Does nothing when the focus is already in the list, as SelectCategory then sees no change.
	void OptionsMenu::ReturnToCategories() { SelectCategory(currentCategory, false, false); }

	// Closes what is open, then opens the new state from scratch, even when only the focus moves
	// within one category. An index out of range closes the open category and leaves none open,
	// which still counts as a change.
	bool OptionsMenu::SelectCategory(std::int32_t index, bool focusOptions, bool byKeys)
	{
		if (index == currentCategory && focusOptions == optionsFocused)
			return false;
		const auto valid = [this](std::int32_t i) { return i >= 0 && i < static_cast<std::int32_t>(categories.size()); };
		if (valid(currentCategory))
		{
			OptionsCategory& open = categories[static_cast<std::size_t>(currentCategory)];
			open.button->OnDeselected();
			open.button->toggled = false;
			// The panel forgets its option here; lastSelection, kept up to date by
			// UpdateDescription, is what brings it back.
			open.panel->selection->Deselect();
			// Removing the child does not destroy the panel, because the category holds a shared
			// pointer to it.
			if (open.panel->parent != nullptr)
				open.panel->parent->RemoveChild(open.panel.get());
		}
		currentCategory = index;
		optionsFocused = focusOptions;
		if (!valid(index))
			return true;

		OptionsCategory& category = categories[static_cast<std::size_t>(index)];
		category.button->OnSelected();
		category.button->toggled = false;
		OptionsParent().AddChild(category.panel);
		// Values may have changed while the panel was detached, so the rows read them again each
		// time it is shown.
		for (const std::shared_ptr<OptionsMenuItem>& item : category.items)
			item->RefreshFromSetting();

		if (!focusOptions)
		{
			ShowStandardPrompts();
			return true;
		}
		if (category.onActivate)
		{
			// Reset before the callback, so that it runs with the focus recorded as being in the
			// list.
			optionsFocused = false;
			category.onActivate();
			PlayMenuSound(*components, components->sounds.activate);
			return true;
		}
		// Marks the button as the one whose panel holds the focus; it is cleared again when the
		// category closes.
		category.button->toggled = true;
		// Keys need a row to start from: the remembered one, or the first if there is none or it
		// can no longer be selected. With the pointer no row is chosen here.
		if (byKeys)
		{
			if (!category.lastSelection || !category.panel->selection->Select(category.lastSelection))
				category.panel->selection->SelectFirst();
			category.panel->JumpToTarget();
		}
		if (category.prompts.empty())
		{
			ShowStandardPrompts();
			return true;
		}
		std::vector<IndicatorBarEntry> entries;
		// A category with prompts of its own goes back to the list here, whereas the standard
		// entry plays the outro.
		entries.emplace_back("menu_cancel", "back", [this] { ReturnToCategories(); });
		for (const OptionsPrompt& prompt : category.prompts)
			entries.emplace_back(prompt.action, prompt.textKey, prompt.onActivate);
		SetPrompts(entries);
		return true;
	}

	// The menu's common activate sound stands in when the button names none or there is no sound
	// player.
	void OptionsMenu::PlayButtonActivateSound(const Button& button)
	{
		if (!button.activateSound.empty() && components->soundPlayer)
			components->soundPlayer->Play(button.activateSound.c_str(), 0, fpVector3{}, 1.0f, 1.0f, 0);
		else
			PlayMenuSound(*components, components->sounds.activate);
	}

	// Offers the input in a fixed order: modal menu, category buttons, focused panel, list
	// navigation, unfocused panel, prompt bar. True means that it was taken here.
	bool OptionsMenu::HandleInput(UserInput& input)
	{
		// Input is swallowed, not passed on, so nothing behind the menu reacts to it meanwhile.
		if (IsPlayingOutro() || busy)
			return true;
		MenuInputScope scope(*this, input);
		if (modalMenu)
		{
			modalMenu->HandleInput(input);
			// Whatever the modal menu left unused is cleared, so one press cannot act on both
			// menus.
			InputHandler::ClearActions(input);
			return true;
		}
		lastDeviceType = static_cast<std::int32_t>(input.flavor);
		const auto count = static_cast<std::int32_t>(categories.size());
		const bool open = currentCategory >= 0 && currentCategory < count;

		// At most one of the two hover indexes is set, and over a gap the last one stays. While an
		// option is hovered, hoveredCategory is -1, so UpdateDescription looks the index up in the
		// open panel, where it was found.
		if (input.pointerActive && input.hover)
		{
			for (std::int32_t i = 0; i < count; ++i)
			{
				if (Contains(*categories[static_cast<std::size_t>(i)].button, input.pointer))
				{
					hoveredCategory = i;
					hoveredOption = -1;
					break;
				}
			}
			if (open)
			{
				const ScrollArea& panel = *categories[static_cast<std::size_t>(currentCategory)].panel;
				// Rows scrolled out of view keep their rectangles, so the pointer must be inside
				// the panel before a row can match.
				if (Contains(panel, input.pointer))
				{
					for (std::size_t i = 0; i < panel.children.size(); ++i)
					{
						if (Contains(*panel.children[i], input.pointer))
						{
							hoveredOption = static_cast<std::int32_t>(i);
							hoveredCategory = -1;
							break;
						}
					}
				}
			}
		}
		// Once keys or a controller are used, the description follows the selection instead of a
		// resting pointer.
		if (MenuTools::IsAnyMenuActionDown(input))
			hoveredCategory = hoveredOption = -1;

		// Tried before the focused panel, so another category can be picked while the focus is
		// among the options.
		for (std::int32_t i = 0; i < count; ++i)
		{
			if (categories[static_cast<std::size_t>(i)].button->HandleInput(input))
			{
				SelectCategory(i, false, false);
				return true;
			}
		}

		if (optionsFocused && open)
		{
			OptionsCategory& category = categories[static_cast<std::size_t>(currentCategory)];
			// The panel comes first, so left goes back to the list only when no row has used it.
			if (category.panel->HandleInput(input))
				return true;
			if (InputHandler::WasActionPressed(input, "menu_cancel") || MenuTools::MenuLeftRepeated(input))
			{
				SelectCategory(currentCategory, false, false);
				PlayMenuSound(*components, components->sounds.cancel);
			}
			else if (indicatorBar != nullptr)
			{
				indicatorBar->HandleInput(input);
			}
			MenuTools::ConsumeMenuActions(input);
			return true;
		}

		if (open)
		{
			OptionsCategory& category = categories[static_cast<std::size_t>(currentCategory)];
			// Right enters a panel but does not run an onActivate callback; that takes an explicit
			// accept.
			if (MenuTools::MenuAcceptPressed(input) || (MenuTools::MenuRightRepeated(input) && !category.onActivate))
			{
				SelectCategory(currentCategory, true, true);
				PlayButtonActivateSound(*category.button);
			}
		}

		// Up and down together cancel out and leave the category as it is.
		std::int32_t step = 0;
		if (MenuTools::MenuUpRepeated(input))
			step -= 1;
		if (MenuTools::MenuDownRepeated(input))
			step += 1;
		if (step != 0 && count > 0)
		{
			// Wraps at both ends: with four categories, down from 3 gives 4 and becomes 0, and up
			// from 0 gives -1 and becomes 3.
			std::int32_t next = (currentCategory < 0 ? 0 : currentCategory) + step;
			if (next < 0)
				next = count - 1;
			else if (next >= count)
				next = 0;
			SelectCategory(next, false, false);
			PlayMenuSound(*components, components->sounds.select);
		}

		if (!optionsFocused && InputHandler::WasActionPressed(input, "menu_cancel"))
		{
			PlayMenuSound(*components, components->sounds.cancel);
			PlayOutro();
			return true;
		}

		// The menu actions are used up first, so the panel cannot take the focus because of one of
		// them; entering by keys is handled above. The range is checked again because
		// currentCategory may have changed since open was worked out.
		MenuTools::ConsumeMenuActions(input);
		if (!optionsFocused && currentCategory >= 0 && currentCategory < count &&
			categories[static_cast<std::size_t>(currentCategory)].panel->HandleInput(input))
		{
			SelectCategory(currentCategory, true, false);
			return true;
		}
		return indicatorBar != nullptr && indicatorBar->HandleInput(input);
	}

	// A hovered category or option takes precedence over the selected one for the text. With
	// neither a hover nor the focus in the panel, the category's own description shows.
	void OptionsMenu::UpdateDescription()
	{
		const auto count = static_cast<std::int32_t>(categories.size());
		if (currentCategory < 0 || currentCategory >= count)
			return;
		const std::int32_t highlighted =
			hoveredCategory >= 0 && hoveredCategory < count ? hoveredCategory : currentCategory;
		const OptionsCategory& category = categories[static_cast<std::size_t>(highlighted)];
		std::shared_ptr<MenuItem> candidate = category.panel->selection->GetSelected();
		// The index dates from an earlier input, so it is checked against the panel's present
		// children.
		const bool hovering = hoveredOption >= 0 && hoveredOption < static_cast<std::int32_t>(category.panel->children.size());
		if (hovering)
			candidate = category.panel->children[static_cast<std::size_t>(hoveredOption)];
		const auto* option = dynamic_cast<const OptionsMenuItem*>(candidate.get());
		if (descriptionLabel != nullptr)
		{
			if ((hovering || optionsFocused) && option != nullptr)
				descriptionLabel->SetTextKey(option->descriptionKey);
			else
				descriptionLabel->SetTextKey(category.descriptionKey);
		}
		// Uses the open category, not the highlighted one, since the pointer may rest on another
		// button. An empty selection leaves the remembered option alone.
		OptionsCategory& open = categories[static_cast<std::size_t>(currentCategory)];
		if (optionsFocused)
		{
			if (auto selected = std::dynamic_pointer_cast<OptionsMenuItem>(open.panel->selection->GetSelected()))
				open.lastSelection = selected;
		}
	}

	// The open category is enough, because SelectCategory refreshes the others when they are
	// opened.
	void OptionsMenu::RefreshOpenCategory()
	{
		if (currentCategory < 0 || currentCategory >= static_cast<std::int32_t>(categories.size()))
			return;
		for (const std::shared_ptr<OptionsMenuItem>& item : categories[static_cast<std::size_t>(currentCategory)].items)
			item->RefreshFromSetting();
	}

	void OptionsMenu::Update(UpdateContext& context)
	{
		Layout();
		if (modalMenu)
		{
			modalMenu->Update(context);
			// An open modal menu holds back everything below, including the progress of a language
			// change. It is destroyed here, after its own Update has returned, and the menu
			// resumes in the same frame.
			if (!modalMenu->closed)
				return;
			modalMenu.reset();
		}
		UpdateDescription();
		OptionValues::UpdateLanguageChange(context.timeStep);
		OptionValues::LanguageChange& change = OptionValues::GetLanguageChange();
		// The flag is cleared only when a category is open to be refreshed; otherwise it stays set
		// for a later update.
		if (change.optionsNeedRefresh && currentCategory >= 0 &&
			currentCategory < static_cast<std::int32_t>(categories.size()))
		{
			change.optionsNeedRefresh = false;
			RefreshOpenCategory();
		}
		MenuItem::Update(context);
	}

	// The modal menu is drawn in place of this one, not on top of it.
	void OptionsMenu::Draw(DrawContext& context)
	{
		Layout();
		if (modalMenu)
			modalMenu->Draw(context);
		else
			Menu::Draw(context);
	}

	bool OptionsMenu::WantsWorldDimmed() const
	{
		if (currentCategory < 0 || currentCategory >= static_cast<std::int32_t>(categories.size()))
			return true;
		const OptionsCategory& category = categories[static_cast<std::size_t>(currentCategory)];
		// Recognised by its text key, so its position in the list does not matter. SelectCategory
		// drops the panel's selection when the focus leaves, which brings the dimming back.
		if (category.button->textKey != VideoCategory)
			return true;
		return !category.panel->selection->GetSelected();
	}

	SaveNotificationPtr OptionsMenu::SaveChanges()
	{
		SettingsHandler* settings = SettingsHandler::Instance();
		// True only with a settings handler, so the save below needs no null check of its own.
		const bool settingsChanged = settings != nullptr && settings->IsDirty();
		if (!settingsChanged && !controlsChanged)
			return nullptr;
		// Shown before anything is written, so that the outcome has a notice to report to.
		const SaveNotificationPtr notice = MakeSettingsSaveNotification();
		Notifications::Push(notice);
		// A throwing write reports the failure too.
		SaveNotificationGuard outcome(notice);
		bool result = true;
		if (settingsChanged)
			result = settings->Save();
		if (controlsChanged)
		{
			// The controls are written even if the settings failed, and a missing context counts
			// as a failed write. The notice reports Done only if all that had to be written was.
			const std::shared_ptr<InputContext> controls = Controls();
			const bool saved = controls != nullptr && controls->Save();
			// Written once; a failed write is tried again when the menu closes.
			if (saved)
				controlsChanged = false;
			result = saved && result;
		}
		outcome.Report(result ? SaveNotification::Done : SaveNotification::Failed);
		return notice;
	}

	// The initial lastDeviceType of 1 lies below the range, so before the first input the menu
	// does not count as controller-driven.
	bool OptionsMenu::IsControllerDevice(std::int32_t deviceType) { return deviceType >= 2 && deviceType <= 9; }

	std::shared_ptr<InputContext> OptionsMenu::Controls() const
	{
		return components->inputHandler != nullptr ? components->inputHandler->GetContext("controls") : nullptr;
	}
}
