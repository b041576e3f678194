#pragma once

#include "Common/UserInterface/Menu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Button;

	// A menu whose buttons are made in code from the set's "button_big" and
	// laid out as a centred column in the bounds of the menu sprite's shape
	// "dynamic_bounds" (the menu's own rectangle without one), with a fade-in
	// of their opacity.
	class DynamicMenu : public Menu
	{
	public:
		static constexpr const char* ButtonSprite = "button_big";
		static constexpr const char* BoundsShape = "dynamic_bounds";
		static constexpr const char* ButtonTextSettings = "menu_button";

		DynamicMenu(MenuComponents& components, const std::string& layoutName, const std::string& menuName);
		~DynamicMenu() override;

		// One button with the label key; the callback runs when it is pressed.
		std::shared_ptr<Button> AddButton(const std::string& textKey, std::function<void()> callback);
		// The index in buttons of the selected child; -1 when nothing or
		// something else is selected.
		std::int32_t GetSelectedIndex() const;
		// Selects the button at the index; an index outside the list changes
		// nothing.
		void SetSelectedIndex(std::int32_t index);

		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		// Places the buttons: the middle of the column at the middle of the
		// bounds, spacing plus a button's height from one to the next.
		virtual void LayoutButtons();

		std::vector<std::shared_ptr<Button>> buttons;
		std::int32_t spacing = 25;
		float alpha = 1.0f;
		float fadeDuration = 0.0f;
		float fadeElapsed = 0.0f;
		bool fadeIn = false;

	protected:
		std::string layoutName_;

	private:
		void ApplyAlpha();
	};
}
