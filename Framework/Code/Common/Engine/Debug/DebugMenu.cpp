/*
 * Provides a menu for developer tools and its own labels, buttons, lists and value sliders, which
 * draw plain boxes instead of reading menu properties. The Add methods make an item, fill in its
 * colours and text, and pass it to PlaceItem, which sets its geometry and hangs it under its
 * parent. DebugMenu::Draw opens the quad and primitive batches, the items draw into them, and the
 * menu closes them at the end. A list interrupts the batches to clip its content, so it has to
 * leave them as it found them.
 */
#include "Common/Engine/Debug/DebugMenu.h"

#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuProperties.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr const char* CancelAction = "menu_cancel";
		constexpr const char* MonospacedFont = "debug_mono";
		constexpr const char* SliderFont = "debug_small";

		// How far the slider's hit area reaches beyond the rectangle and the knob.
		constexpr float SliderHitMargin = 9.0f;

		constexpr Color4 Bytes(float r, float g, float b, float a)
		{
			return Color4{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
		}

		// Adds alpha as well and does not clamp, which is why the tints of the buttons have an
		// alpha of 0.
		Color4 Plus(const Color4& c, const Color4& d)
		{
			return Color4{c.r + d.r, c.g + d.g, c.b + d.b, c.a + d.a};
		}

		// What the debug items are made from: they read no properties.
		const MenuProperties& NoProperties()
		{
			static const MenuProperties none;
			return none;
		}

		std::int32_t LastViewIndex()
		{
			// Without viewports the index is 0; subtracting from an unsigned count of 0 would wrap
			// around.
			const std::size_t count = GetViewports().size();
			return count > 0 ? static_cast<std::int32_t>(count - 1) : 0;
		}

		bool SameRect(const fpRect& a, const fpRect& b)
		{
			// From 128 upwards neighbouring floats lie further apart than this, so for such values
			// the test amounts to exact equality.
			constexpr float Epsilon = 1e-5f;
			return std::fabs(a.x - b.x) < Epsilon && std::fabs(a.y - b.y) < Epsilon &&
				   std::fabs(a.width - b.width) < Epsilon && std::fabs(a.height - b.height) < Epsilon;
		}

		// The background unless fully transparent, then the outline.
		void DrawBox(CommonPrimitiveBatch* primitives, const fpRect& rect, const Color4& background,
			const Color4& border)
		{
			if (primitives == nullptr)
				return;
			if (background.a != 0.0f)
				primitives->AddRect(rect, background.ToPremultipliedColor32());
			primitives->AddRectOutline(rect, border.ToPremultipliedColor32());
		}

		// Which of the two batches were open, so that they can be put back so.
		struct OpenBatches
		{
			bool quads = false;
			bool primitives = false;

			explicit OpenBatches(const DrawContext& context)
				: quads(context.quadBatch != nullptr && context.quadBatch->IsOpen()),
				  primitives(context.primitiveBatch != nullptr && context.primitiveBatch->IsOpen())
			{
			}
		};

		// Ends just the batches that are open, so it may be called in any state. The primitives
		// end first, so that boxes go out before the texts that stand on them.
		void EndBatches(DrawContext& context)
		{
			if (context.primitiveBatch != nullptr && context.primitiveBatch->IsOpen())
				context.primitiveBatch->End();
			if (context.quadBatch != nullptr && context.quadBatch->IsOpen())
				context.quadBatch->End();
		}

		// Does not look whether a batch is open already, so open ones have to be ended first. With
		// the identity transform the items' screen rectangles go in unchanged.
		void BeginBatches(DrawContext& context, bool quads = true, bool primitives = true)
		{
			if (quads && context.quadBatch != nullptr)
				context.quadBatch->Begin(fpMatrix4::Identity(), 1, nullptr);
			if (primitives && context.primitiveBatch != nullptr)
				context.primitiveBatch->Begin(1, fpMatrix4::Identity());
		}
	}

	const Color4 DebugMenu::LabelBorder = Bytes(0, 0, 0, 50);
	const Color4 DebugMenu::LabelBackground = Bytes(0, 0, 0, 255);
	const Color4 DebugMenu::ButtonBorder = Bytes(0, 0, 0, 50);
	const Color4 DebugMenu::ButtonBackground = Bytes(43, 43, 43, 255);
	const Color4 DebugMenu::ListBorder = Bytes(0, 0, 0, 50);
	const Color4 DebugMenu::ListBackground = Bytes(0, 0, 0, 255);

	// --- Labels.

	DebugMenu::DebugLabel::DebugLabel(MenuComponents& menuComponents)
		: Label(menuComponents, nullptr, NoProperties(), SpriteRef(), NeverSelectable)
	{
	}

	void DebugMenu::DebugLabel::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		DrawBox(context.primitiveBatch, screenRect, backgroundColour, borderColour);
		Label::Draw(context);
	}

	// --- Buttons.

	DebugMenu::DebugButton::DebugButton(MenuComponents& menuComponents)
		: Button(menuComponents, nullptr, NoProperties(), SpriteRef())
	{
	}

	void DebugMenu::DebugButton::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		// The states add up: selection, hovering and toggling each tint the background, and the
		// default 43, 43, 43 with all three gives 181, 197, 242, still within 255. Pressing comes
		// last because it replaces the sum.
		Color4 background = backgroundColour;
		Color4 border = borderColour;
		if (selected)
			background = Plus(background, Bytes(50, 70, 150, 0));
		if (hovered)
		{
			border = Bytes(75, 75, 75, 255);
			background = Plus(background, Bytes(76, 51, 20, 0));
		}
		if (toggled)
			background = Plus(background, Bytes(12, 33, 29, 0));
		if (pressed)
			background = Bytes(136, 153, 99, 255);

		if (CommonPrimitiveBatch* primitives = context.primitiveBatch)
		{
			const fpRect& r = screenRect;
			if (background.a != 0.0f)
				primitives->AddRect(r, background.ToPremultipliedColor32());
			// The dot sits in the middle of a square at the left end: a button 50 high at 0, 0 has
			// it at 25, 25.
			if (toggled && indicator == DotIndicator)
				primitives->AddCircle(r.x + r.height / 2.0f, r.y + r.height / 2.0f, 10.0f);
			else if (toggled && indicator == BarIndicator)
				primitives->AddRect(fpRect{r.x, r.y, 8.0f, r.height}, CircleColour);
			primitives->AddRectOutline(r, border.ToPremultipliedColor32());
		}
		UpdateLook();
		// Names Label::Draw directly, so that the box above is the button's whole background and
		// the label adds its part on top.
		Label::Draw(context);
	}

	// --- Lists.

	DebugMenu::DebugList::DebugList(MenuComponents& menuComponents)
		: ScrollArea(menuComponents, nullptr, NoProperties(), SpriteRef())
	{
	}

	void DebugMenu::DebugList::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		// Comes before any drawing, so that the children are drawn at the current scroll position.
		ApplyScroll();
		// Taken before the first EndBatches, which would wipe out what has to be remembered.
		const OpenBatches open(context);

		// What came before is drawn first, so that the list covers it; the
		// box itself is drawn unclipped, its outline on the very edges.
		EndBatches(context);
		BeginBatches(context);
		DrawBox(context.primitiveBatch, screenRect, backgroundColour, borderColour);
		EndBatches(context);

		if (context.scissor)
			context.scissor(context.GetViewport(), screenRect);
		// The batches are begun after the scissor is set and ended before it is lifted, so that
		// the children, and nothing else, are drawn clipped.
		BeginBatches(context);
		MenuItem::Draw(context);
		EndBatches(context);
		if (context.scissor)
			context.scissor(context.GetViewport(), std::nullopt);
		// Reopens just what was open on entry, so that the items after the list can go on drawing
		// and the menu's closing End calls find their batches.
		BeginBatches(context, open.quads, open.primitives);
	}

	// --- Value sliders.

	DebugMenu::DebugValueSlider::DebugValueSlider(MenuComponents& menuComponents, const std::string& sliderName,
		float minimum, float maximum, float* target)
		: MenuItem(menuComponents, nullptr, NoProperties(), SpriteRef(), 0), name(sliderName), minValue(minimum),
		  maxValue(maximum), value(target)
	{
	}

	// Returns true when the drag began on the slider, even if no value can be set, so that the
	// press counts as handled.
	bool DebugMenu::DebugValueSlider::HandleInput(UserInput& input)
	{
		if (hidden || !input.leftDown)
			return false;
		const fpRect& r = screenRect;
		const float cy = r.y + r.height / 2.0f;
		// Where the press began decides, so that a drag that started elsewhere
		// never takes the slider along.
		const fpVector2& start = input.dragStart;
		// The area runs from 9 above the vertical middle to 9 below the bottom edge. For a slider
		// at 100, 200 of 200 by 40 that is x from 91 to 309 and y from 211 to 249, the upper
		// bounds excluded.
		const bool inside = start.x >= r.x - SliderHitMargin && start.x < r.x + r.width + SliderHitMargin &&
							start.y >= cy - SliderHitMargin &&
							start.y < cy - SliderHitMargin + r.height / 2.0f + 2.0f * SliderHitMargin;
		if (!inside)
			return false;
		// An empty range or a slider without width has no fraction to give.
		if (value == nullptr || !(maxValue != minValue) || !(r.width > 0.0f))
			return true;
		// Sorted for the clamp below, because a slider may run backwards, with its minimum above
		// its maximum.
		const float lo = std::min(minValue, maxValue);
		const float hi = std::max(minValue, maxValue);
		// With a track from x 100, 200 wide, and a range of 0 to 10, a pointer at 150 gives 2.5.
		// One at 350 gives 12.5, which the clamp brings back to 10, so a drag may leave the track.
		const float picked = (input.pointer.x - r.x) / r.width * (maxValue - minValue) + minValue;
		*value = std::min(std::max(picked, lo), hi);
		// The caption contains the value, so the next Draw has to lay it out anew.
		textLayout.reset();
		return true;
	}

	void DebugMenu::DebugValueSlider::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		const fpRect& r = screenRect;
		const float current = value != nullptr ? *value : minValue;
		const float range = maxValue - minValue;
		// An empty range would divide by 0, so the knob then rests at the left end, as it does
		// without a target.
		const float t = range != 0.0f ? (current - minValue) / range : 0.0f;
		constexpr Color32 Cyan{0, 255, 255, 255};
		if (CommonPrimitiveBatch* primitives = context.primitiveBatch)
		{
			primitives->AddRect(r, Color4{0.0f, 0.0f, 0.0f, 0.5f}.ToPremultipliedColor32());
			// The track runs through the middle of the lower half, which the knob fills. The knob
			// is 6 wide and starts 3 to the left, so it is centred on the value: 2.5 of 10 on a
			// track from 100 to 300 gives 147 to 153.
			const float trackY = r.y + 0.75f * r.height;
			primitives->AddSegment(r.x, trackY, r.x + r.width, trackY, Cyan);
			primitives->AddRect(fpRect{r.x + r.width * t - 3.0f, r.y + r.height / 2.0f, 6.0f, r.height / 2.0f}, Cyan);
		}

		// The caption is laid out where the slider stands; a slider scrolled
		// along in a list lays it out again.
		if (textLayout && !SameRect(layoutRect, r))
			textLayout.reset();
		// Without a font the layout stays empty, the slider is drawn without a caption, and the
		// next Draw tries again.
		if (!textLayout && components->fonts != nullptr)
		{
			if (const Font* font = components->fonts->GetFont(SliderFont))
			{
				std::ostringstream caption;
				caption << name << ": " << current;
				FontLayout::LayoutCharacterWrapped(components->GetTextureHandler(), *font, textLayout, caption.str(),
					r, true);
				// Remembered for the comparison above, which is how a moved slider is noticed.
				layoutRect = r;
			}
		}
		if (textLayout && context.quadBatch != nullptr)
			FontLayout::Draw(*textLayout, *context.quadBatch, Color32::White(), fpMatrix4::Identity());
	}

	// --- The menu.

	DebugMenu::DebugMenu(MenuComponents& menuComponents) : Menu(menuComponents, LastViewIndex())
	{
		drawBackground = true;
		modal = true;
		if (menuComponents.fonts != nullptr)
			debugFont = menuComponents.fonts->GetFont(MonospacedFont);
	}

	DebugMenu::~DebugMenu() = default;

	bool DebugMenu::HandleInput(UserInput& input)
	{
		// Cancelling is checked before the items see the input, so no item can keep the menu from
		// closing.
		if (InputHandler::WasActionPressed(input, CancelAction))
		{
			PlayOutro();
			return true;
		}
		const bool handled = Menu::HandleInput(input);
		if (!modal)
			return handled;
		// The items have had their turn by now. A modal menu then clears the actions and reports
		// the input as handled whether or not an item used it, so that nothing behind the menu
		// reacts.
		InputHandler::ClearActions(input);
		return true;
	}

	void DebugMenu::Draw(DrawContext& context)
	{
		const Viewport viewport = context.GetViewport();
		// Runs before the drawing, because the items draw at their screen rectangles.
		Layout();
		BeginBatches(context);
		// Goes in ahead of the items, so that it dims what lies behind the menu and not the menu
		// itself.
		if (drawBackground && context.primitiveBatch != nullptr)
			context.primitiveBatch->AddRect(viewport.marginRect, Color32{0, 0, 0, 128});
		Menu::Draw(context);
		if (context.primitiveBatch != nullptr)
			context.primitiveBatch->End();
		if (context.quadBatch != nullptr)
			context.quadBatch->End();
	}

	// Shared last step of the Add methods. The layout is updated only if the rectangle, the resize
	// flags or the alignment differ from what the item already has.
	void DebugMenu::PlaceItem(const std::shared_ptr<MenuItem>& item, const ItemSettings& settings)
	{
		bool changed = false;
		if (!SameRect(item->localRect, settings.rect))
		{
			// Both rectangles are set together, so that the item starts with its design size as
			// its current one.
			item->designRect = item->localRect = settings.rect;
			changed = true;
		}
		if (item->resizeFlags != settings.resizeFlags)
		{
			item->resizeFlags = settings.resizeFlags;
			changed = true;
		}
		if (item->alignment != settings.alignment)
		{
			item->alignment = settings.alignment;
			changed = true;
		}
		if (changed)
			item->UpdateLayout();
		item->unselectable = settings.unselectable;
		// Without a parent in the settings the item becomes a direct child of the menu.
		MenuItem& parentItem = settings.parent ? *settings.parent : static_cast<MenuItem&>(*this);
		parentItem.AddChild(item);
	}

	std::shared_ptr<DebugMenu::DebugLabel> DebugMenu::AddLabel(const ItemSettings& settings, const std::string& text,
		std::int32_t textAlignment)
	{
		auto label = std::make_shared<DebugLabel>(*components);
		label->quiet = true;
		label->font = debugFont;
		label->SetText(text);
		label->textAlignment = textAlignment;
		// The defaults stand in for colours that were not given. A fully transparent colour counts
		// as given and is kept, which is how a caller gets an item without a visible border.
		label->borderColour = settings.borderColour.value_or(LabelBorder);
		label->backgroundColour = settings.backgroundColour.value_or(LabelBackground);
		PlaceItem(label, settings);
		return label;
	}

	std::shared_ptr<DebugMenu::DebugButton> DebugMenu::AddButton(const ItemSettings& settings,
		const std::string& text, std::int32_t textAlignment, std::function<void()> callback)
	{
		auto button = std::make_shared<DebugButton>(*components);
		button->quiet = true;
		button->font = debugFont;
		button->SetText(text);
		button->textAlignment = textAlignment;
		button->borderColour = settings.borderColour.value_or(ButtonBorder);
		button->backgroundColour = settings.backgroundColour.value_or(ButtonBackground);
		button->onActivate = std::move(callback);
		PlaceItem(button, settings);
		return button;
	}

	std::shared_ptr<DebugMenu::DebugList> DebugMenu::AddList(const ItemSettings& settings)
	{
		// The returned list can be set as the parent in the settings of later items, which places
		// them inside it.
		auto list = std::make_shared<DebugList>(*components);
		list->borderColour = settings.borderColour.value_or(ListBorder);
		list->backgroundColour = settings.backgroundColour.value_or(ListBackground);
		PlaceItem(list, settings);
		return list;
	}

	// The slider keeps the bare pointer, reads it on each visible Draw and writes it during a
	// drag, so the target has to outlive the slider. It may be null, which shows the minimum. The
	// colours in the settings are not used here.
	std::shared_ptr<DebugMenu::DebugValueSlider> DebugMenu::AddValueSlider(const ItemSettings& settings,
		const std::string& sliderName, float minValue, float maxValue, float* value)
	{
		auto slider = std::make_shared<DebugValueSlider>(*components, sliderName, minValue, maxValue, value);
		PlaceItem(slider, settings);
		return slider;
	}
}
