#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/Menu.h"
#include "Common/UserInterface/ScrollArea.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vek
{
	class Font;

	// The base of the developer menus: plain menus built in code from four
	// item kinds (text lines, pressable lines, clipped scrolling lists and
	// sliders over a float), drawn as untextured rectangles with the
	// monospaced debug font over a darkened view. Debug menus always show in
	// the last view; "menu_cancel" closes them. Main thread only.
	class DebugMenu : public Menu
	{
	public:
		// Where a new item goes and how it looks.
		struct ItemSettings
		{
			// Relative to the parent.
			fpRect rect;
			// Empty: the menu itself.
			std::shared_ptr<MenuItem> parent;
			// Surface::ResizeFlags bits.
			std::int32_t resizeFlags = 0;
			// The anchor: 0 centre, 1 n, 2 ne, 3 e, 4 se, 5 s, 6 sw, 7 w, 8 nw.
			std::int32_t alignment = 0;
			// Unset: the item kind's default.
			std::optional<Color4> borderColour;
			std::optional<Color4> backgroundColour;
			bool unselectable = false;
		};

		// A line of literal text, never selectable.
		class DebugLabel : public Label
		{
		public:
			explicit DebugLabel(MenuComponents& components);
			// The background unless it is fully transparent, the outline, then the text.
			void Draw(DrawContext& context) override;

			Color4 borderColour;
			Color4 backgroundColour;
		};

		// A pressable line; its look is computed from its state.
		class DebugButton : public Button
		{
		public:
			enum Indicator : std::int32_t
			{
				NoIndicator = 0,
				DotIndicator = 1,
				BarIndicator = 2,
			};

			explicit DebugButton(MenuComponents& components);
			// The background tinted by the selected, hovered and toggled
			// states (a pressed button shows its own colour whatever else
			// holds), the toggle indicator, the outline, then the text.
			void Draw(DrawContext& context) override;

			Color4 borderColour;
			Color4 backgroundColour;
			// What marks the button while it is toggled.
			std::int32_t indicator = NoIndicator;
		};

		// A scrolling container: items placed with it as their parent scroll
		// inside it, clipped to its rectangle.
		class DebugList : public ScrollArea
		{
		public:
			explicit DebugList(MenuComponents& components);
			void Draw(DrawContext& context) override;

			Color4 borderColour;
			Color4 backgroundColour;
		};

		// A horizontal slider over a float the owner keeps (which must outlive
		// it), set by pressing and dragging the pointer over it.
		class DebugValueSlider : public MenuItem
		{
		public:
			DebugValueSlider(MenuComponents& components, const std::string& name, float minValue, float maxValue,
				float* value);
			// While the pointer button is held after a press inside the hit area
			// (the rectangle widened by 9 on each side, around the knob's half
			// of the height), the pointer's x sets the value, clamped to the
			// range. A slider with an empty range or no width takes the press
			// and writes nothing.
			bool HandleInput(UserInput& input) override;
			// The rectangle half dark, the track and the knob in cyan, and the
			// caption "name: value" in the font "debug_small".
			void Draw(DrawContext& context) override;

			std::string name;
			float minValue = 0.0f;
			float maxValue = 0.0f;
			float* value = nullptr;
			// Remade after the value changed or the rectangle moved.
			FontLayoutPtr textLayout;
			fpRect layoutRect;
		};

		// The default colours of the item kinds.
		static const Color4 LabelBorder;
		static const Color4 LabelBackground;
		static const Color4 ButtonBorder;
		static const Color4 ButtonBackground;
		static const Color4 ListBorder;
		static const Color4 ListBackground;

		explicit DebugMenu(MenuComponents& components);
		~DebugMenu() override;

		// "menu_cancel" closes the menu through its outro; a modal menu takes
		// every input, clearing every action so that nothing behind it reacts.
		bool HandleInput(UserInput& input) override;
		// Both batches opened with the identity, the view darkened, the items,
		// then both batches closed.
		void Draw(DrawContext& context) override;

		std::shared_ptr<DebugLabel> AddLabel(const ItemSettings& settings, const std::string& text,
			std::int32_t textAlignment);
		// The callback runs on each activation, by pointer or by the selection.
		std::shared_ptr<DebugButton> AddButton(const ItemSettings& settings, const std::string& text,
			std::int32_t textAlignment, std::function<void()> callback);
		std::shared_ptr<DebugList> AddList(const ItemSettings& settings);
		std::shared_ptr<DebugValueSlider> AddValueSlider(const ItemSettings& settings, const std::string& name,
			float minValue, float maxValue, float* value);

		bool drawBackground = true;
		bool modal = true;
		// "debug_mono" of the components' fonts; null without it (items show no text).
		Font* debugFont = nullptr;

	protected:
		// The rectangle, resize flags and alignment (laid out again only when
		// one changed), the selectable flag, and the item appended to its parent.
		void PlaceItem(const std::shared_ptr<MenuItem>& item, const ItemSettings& settings);
	};
}
