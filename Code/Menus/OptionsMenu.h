#pragma once

#include "Common/UserInterface/Menu.h"
#include "Menus/IndicatorBarEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Button;
	class IndicatorBar;
	class InputContext;
	class Label;
	class OptionsMenuItem;
	class SaveNotification;
	class ScrollArea;
	class SpriteManager;

	// An extra prompt of a category, shown while the focus is in its panel.
	struct OptionsPrompt
	{
		std::string textKey;
		std::string action;
		std::function<void()> onActivate;
	};

	// One category: its button in the list and its panel of options.
	struct OptionsCategory
	{
		std::vector<std::shared_ptr<OptionsMenuItem>> items;
		std::shared_ptr<ScrollArea> panel;
		std::shared_ptr<Button> button;
		// The option selected when the focus last left the panel.
		std::shared_ptr<OptionsMenuItem> lastSelection;
		// When set, entering the category runs it instead of focusing the panel.
		std::function<void()> onActivate;
		std::string descriptionKey;
		std::vector<OptionsPrompt> prompts;
	};

	// The key-binding request in progress: which slot of which action, what
	// the two slots held when it was asked, and the button pressed since.
	struct OptionsBindingCapture
	{
		std::int32_t slot = 0;
		std::string action;
		std::string slotBinding;
		std::string otherBinding;
		std::string pressedButton;
	};

	// The settings screen of the front end and of the game's system screen:
	// the column of category buttons, the open category's options in a
	// scrolling panel, the description line and the prompt bar. The options
	// read and write their settings through the functions of OptionValues.h;
	// the input category rebinds the "controls" context. What changed is
	// written when the menu is destroyed, with the settings' save notice.
	//
	// Main thread only. Popups it asks (the reset questions, the wrong-input
	// notice, the language change's wait) are shown by the host's popup host;
	// the message that waits for a button is its own modalMenu.
	class OptionsMenu : public Menu
	{
	public:
		static constexpr const char* LayoutName = "Menus/options";
		static constexpr const char* VideoCategory = "menu_options_category_video";
		static constexpr const char* SecondVideoCategory = "menu_options_category_video2";
		// Together at least this many video options split into two categories.
		static constexpr std::size_t VideoSplitCount = 11;

		// The version text is shown in the front end only (hidden in game).
		OptionsMenu(MenuComponents& components, bool inGame, const std::string& versionText);
		// Saves what changed (SaveChanges).
		~OptionsMenu() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// Opens the category with the focus in the list or in its panel
		// (byKeys: by the keyboard or a controller); false when nothing changed.
		bool SelectCategory(std::int32_t index, bool focusOptions, bool byKeys);
		void AddCategory(const std::string& textKey, const std::string& descriptionKey,
			const std::vector<std::shared_ptr<OptionsMenuItem>>& items, bool scrollLock,
			const std::vector<OptionsPrompt>& prompts, std::function<void()> onActivate);
		// Appends "back" (the outro) and "menu_options_reset" (AskReset).
		void SetStandardPrompts(std::vector<IndicatorBarEntry>& entries);
		void ReturnToCategories();
		// False while an option of the (first) video category is selected, so
		// the world behind shows its effect undimmed.
		bool WantsWorldDimmed() const;
		// Writes the settings and the controls when they changed, under the
		// settings' save notice, which it returns (null when nothing changed).
		std::shared_ptr<SaveNotification> SaveChanges();

		// The reset of every setting to its default (OptionValues.cpp).
		void AskReset();
		void OnResetAnswer(std::int32_t answer);
		void FinishReset();

		// Key bindings (OptionBindings.cpp).
		void RequestBinding(std::int32_t kind, const std::string& action, const std::string& slotBinding,
			const std::string& otherBinding);
		void SetSelectedBinding();
		void ClearSelectedBinding();
		void AskResetControls();
		void OnResetControlsAnswer(std::int32_t answer);
		void OnButtonPressed(std::int32_t code);
		void ApplyCapturedBinding();

		// Whether the device type is a game controller (2 to 9).
		static bool IsControllerDevice(std::int32_t deviceType);
		// The input handler's "controls" context; null without one.
		std::shared_ptr<InputContext> Controls() const;

		// The video options of the two groups as categories: one category
		// below the split count, else two (one when the first group is empty).
		struct VideoCategoryPlan
		{
			std::string textKey;
			std::vector<std::shared_ptr<OptionsMenuItem>> items;
			bool scrollLock = false;
		};
		static std::vector<VideoCategoryPlan> PlanVideoCategories(
			const std::vector<std::shared_ptr<OptionsMenuItem>>& first,
			const std::vector<std::shared_ptr<OptionsMenuItem>>& second);

		bool inGame = false;
		std::int32_t currentCategory = -1;
		bool optionsFocused = false;
		bool controlsChanged = false;
		bool busy = false;
		std::int32_t hoveredCategory = -1;
		std::int32_t hoveredOption = -1;
		IndicatorBar* indicatorBar = nullptr;
		MenuItem* categoryPanel = nullptr;
		MenuItem* optionsPanel = nullptr;
		Label* descriptionLabel = nullptr;
		Label* versionLabel = nullptr;
		std::vector<OptionsCategory> categories;
		std::int32_t lastDeviceType = 1;
		std::unique_ptr<OptionsBindingCapture> capture;
		std::unique_ptr<Menu> modalMenu;
		// The layout's sprite set, from which the options are made.
		std::shared_ptr<SpriteManager> spriteManager;

	private:
		MenuItem& CategoryParent() { return categoryPanel != nullptr ? *categoryPanel : *this; }
		MenuItem& OptionsParent() { return optionsPanel != nullptr ? *optionsPanel : *this; }
		void SetPrompts(const std::vector<IndicatorBarEntry>& entries);
		void ShowStandardPrompts();
		void RefreshOpenCategory();
		void UpdateDescription();
		void PlayButtonActivateSound(const Button& button);
		void BuildCategories(const std::string& versionText);

		// Lets jobs posted to the main thread know whether the menu still exists.
		std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
	};
}
