#pragma once

#include "Common/Engine/Popup.h"
#include "Common/UserInterface/Menu.h"
#include "Desktop/Graphics/Texture.h"

namespace vek
{
	class ComplexLabel;
	class IndicatorBar;

	// A popup with a picture ("image_menu" of "Menus/popups"): the picture
	// loads in the background while the popup waits at least Wait seconds;
	// then the menu plays "intro", shows the title and types the text out
	// page by page in "complexlabel_desc", and a single "continue" prompt
	// fades in under each finished page. "continue" (or "menu_accept" and
	// "menu_cancel", which mean the same) finishes the typing, shows the
	// next page, or answers the popup with 0 after the last. Nothing draws
	// before the picture is there; a picture that cannot be loaded still
	// lets the text show, without it. Any child the layout lacks is left out;
	// without a description the first "continue" answers. Main thread only.
	class PopupImageMenu : public Menu
	{
	public:
		static constexpr const char* LayoutName = "Menus/popups";
		static constexpr float Wait = 0.5f;

		// Owned by a shared pointer: the menu keeps itself alive while its
		// picture loads.
		PopupImageMenu(MenuComponents& components, const PopupPtr& popup);
		~PopupImageMenu() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// The picture is there (empty when it could not be loaded).
		void SetImage(const Texture& texture);
		void Continue();

		PopupPtr popup;
		ComplexLabel* description = nullptr;
		IndicatorBar* promptBar = nullptr;
		bool started = false;
		bool imageReady = false;
		bool textShown = false;
		bool closing = false;
		float timer = Wait;

	private:
		void RequestImage();
		void ShowText();
		void SetBarOpacity(float opacity);
	};
}
