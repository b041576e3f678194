/*
 * Keeps a row of prompt buttons in step with a list of entries. The setters only store entries and
 * note what is due: dirty when the buttons must be configured again, callbacksChanged when new
 * callbacks are enough. The next Update, or Draw of a visible bar, has RebuildButtons carry this
 * out and LayoutButtons place the buttons. That order matters, since a rebuild may clear
 * laidOutRect to force a new placement.
 */
#include "Menus/IndicatorBar.h"

#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/UserInterface/Indicator.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Menus/IndicatorBarButton.h"
#include "Menus/MenuLines.h"

#include <cmath>

namespace vek
{
	namespace
	{
		// Keeps tiny rounding differences from causing a new layout: 0.5 and 0.500001 count as
		// equal, 0.5 and 0.5001 do not. From 128 upwards neighbouring floats lie further apart
		// than the tolerance, so there the test is exact.
		bool Differs(const fpRect& a, const fpRect& b)
		{
			constexpr float Epsilon = 1e-5f;
			return std::fabs(a.x - b.x) >= Epsilon || std::fabs(a.y - b.y) >= Epsilon ||
				   std::fabs(a.width - b.width) >= Epsilon || std::fabs(a.height - b.height) >= Epsilon;
		}

		// What decides whether reapplying an entry moved its button.
		struct IndicatorPtrCheck
		{
			// Compared only, never followed, as the indicator may be gone by then. SetPrompt
			// creates the new indicator before the old one is freed, so a replacement has a
			// different address.
			const Indicator* indicator;
			bool hidden;
		};

		// Drawn stretched from its top-left corner; a negative width mirrors
		// it about that corner.
		void Stretch(GenericBatch& batch, const Texture& texture, fpVector2 at, float width, float height,
			Color32 colour)
		{
			const float w = texture.region.width;
			const float h = texture.region.height;
			// The region's size is the divisor of the scale below. A region 64 wide drawn 320 wide
			// gets the scale 5; one 8 wide drawn at -8 gets -1.
			if (w <= 0.0f || h <= 0.0f)
				return;
			batch.DrawRegion(texture, at, texture.region, colour, colour, 0.0f, fpVector2{},
				fpVector2{width / w, height / h}, 0, 0.0f);
		}
	}

	IndicatorBar::IndicatorBar(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: MenuItem(menuComponents, newParent, properties, spriteRef, NeverSelectable)
	{
		const std::string fill = properties.GetString("fill");
		// Any other word gives the full background.
		fillMode = fill == "minimal" ? FillMinimal : fill == "no" ? FillNone : FillFull;
		centerButtons = properties.GetString("buttonfill") == "center";
		Init();
	}

	IndicatorBar::~IndicatorBar() = default;

	void IndicatorBar::Init()
	{
		// Has to follow the reading of the properties, because this setting overrides the bar's
		// own "fill".
		if (DefinitionTable<MenuDefinition>::Instance().GetDefault().indicatorBarsForceBorders)
			fillMode = FillFull;
		// A language change only sets dirty. The rebuild then looks each textKey up again, and a
		// line that differs gives its button a new indicator, which in turn forces a layout.
		if (LocalizationHandler* localization = LocalizationHandler::Instance())
			connections.push_back(localization->languageChanged.Connect([this] { OnLanguageChanged(); }));
		unselectable = true;
		DebugSwitchKey(DebugSwitchKey::Toggle, "hideIndicatorBar", "visualizer");
		if (TextureHandler* textures = components->GetTextureHandler())
		{
			backgroundTexture = textures->LoadTexture("Textures/IndicatorBar/bg");
			fillTexture = textures->LoadTexture("Textures/IndicatorBar/bar_bg_fill");
			cornerTexture = textures->LoadTexture("Textures/IndicatorBar/bar_bg_corner");
		}
	}

	namespace
	{
		// Everything of an entry that its button shows or does, but the
		// callbacks, which cannot be compared.
		bool ShowsAlike(const IndicatorBarEntry& a, const IndicatorBarEntry& b)
		{
			// A new field that a button shows or obeys must be compared here too; otherwise a
			// change in that field alone would be taken for the same prompts and dropped.
			return a.action == b.action && a.textKey == b.textKey && a.text == b.text &&
				a.displayOnly == b.displayOnly && a.skip == b.skip && a.highlighted == b.highlighted &&
				a.hidden == b.hidden && a.frozen == b.frozen && a.peekInput == b.peekInput &&
				a.alignment == b.alignment && a.sound == b.sound;
		}
	}

	void IndicatorBar::AssignEntries(const IndicatorBarEntry* const* list, std::size_t count)
	{
		bool alike = count == entries.size();
		for (std::size_t i = 0; alike && i < count; ++i)
			alike = ShowsAlike(*list[i], entries[i]);
		if (!alike)
		{
			// The list must not point into entries, whose elements are destroyed here before the
			// copying starts.
			entries.clear();
			for (std::size_t i = 0; i < count; ++i)
				entries.push_back(*list[i]);
			dirty = true;
			return;
		}
		for (std::size_t i = 0; i < count; ++i)
		{
			entries[i].onActivate = list[i]->onActivate;
			entries[i].onPress = list[i]->onPress;
			entries[i].onRelease = list[i]->onRelease;
		}
		callbacksChanged = true;
	}

	void IndicatorBar::SetEntries(const std::vector<IndicatorBarEntry>& newEntries)
	{
		// Up to a bar's usual few prompts without a list of pointers on the heap.
		constexpr std::size_t Few = 8;
		if (newEntries.size() <= Few)
		{
			const IndicatorBarEntry* list[Few];
			for (std::size_t i = 0; i < newEntries.size(); ++i)
				list[i] = &newEntries[i];
			AssignEntries(list, newEntries.size());
			return;
		}
		// Longer lists are not compared and count as changed each time. The rebuild still keeps
		// the layout if no indicator was replaced.
		entries = newEntries;
		dirty = true;
	}

	void IndicatorBar::SetEntries(const IndicatorBarEntry& first)
	{
		const IndicatorBarEntry* list[] = {&first};
		AssignEntries(list, 1);
	}

	void IndicatorBar::SetEntries(const IndicatorBarEntry& first, const IndicatorBarEntry& second)
	{
		const IndicatorBarEntry* list[] = {&first, &second};
		AssignEntries(list, 2);
	}

	void IndicatorBar::SetEntries(const IndicatorBarEntry& first, const IndicatorBarEntry& second,
		const IndicatorBarEntry& third)
	{
		const IndicatorBarEntry* list[] = {&first, &second, &third};
		AssignEntries(list, 3);
	}

	void IndicatorBar::ClearEntries()
	{
		// The buttons remain until the next rebuild, which counts no shown entry and removes them.
		entries.clear();
		dirty = true;
	}

	// A derived bar can supply its own kind of button here. RebuildButtons uses the result at
	// once, so it must not be null.
	std::shared_ptr<IndicatorBarButton> IndicatorBar::MakeButton(std::int32_t displayOnly, bool peekInput)
	{
		return std::make_shared<IndicatorBarButton>(*components, displayOnly, peekInput);
	}

	void IndicatorBar::ApplyEntry(const IndicatorBarEntry& entry, IndicatorBarButton& button)
	{
		button.displayOnly = entry.displayOnly;
		button.toggled = entry.highlighted;
		// The entry's own text is read in place: a menu hands the same
		// prompts every update, and a copy of each text would be made for
		// nothing.
		if (entry.textKey.empty())
			button.SetPrompt(entry.action, entry.text, entry.alignment);
		else
			button.SetPrompt(entry.action, LineOf(entry.textKey), entry.alignment);
		button.onActivate = entry.onActivate;
		button.onPress = entry.onPress;
		button.onRelease = entry.onRelease;
		button.frozen = entry.frozen;
		button.hidden = entry.hidden;
		if (entry.sound)
			button.activateSound = *entry.sound;
	}

	void IndicatorBar::RebuildButtons()
	{
		// Skipped entries have no button, so the second shown entry belongs to buttons[1] wherever
		// it stands in the list. When dirty is set as well, ApplyEntry below brings the callbacks
		// along.
		if (callbacksChanged && !dirty)
		{
			std::size_t next = 0;
			for (const IndicatorBarEntry& entry : entries)
			{
				if (entry.skip || next >= buttons.size())
					continue;
				IndicatorBarButton& button = *buttons[next++];
				button.onActivate = entry.onActivate;
				button.onPress = entry.onPress;
				button.onRelease = entry.onRelease;
			}
		}
		callbacksChanged = false;
		if (dirty)
		{
			dirty = false;
			std::int32_t shown = 0;
			for (const IndicatorBarEntry& entry : entries)
				shown += entry.skip ? 0 : 1;
			// Only the number of shown entries decides: three entries with one skipped reuse two
			// existing buttons. The initial -1 matches no count, so the first rebuild takes this
			// branch even without prompts.
			if (shown != builtCount)
			{
				for (const std::shared_ptr<IndicatorBarButton>& button : buttons)
					RemoveChild(button.get());
				buttons.clear();
				builtCount = 0;
				float x = 0.0f;
				for (const IndicatorBarEntry& entry : entries)
				{
					if (entry.skip)
						continue;
					++builtCount;
					std::shared_ptr<IndicatorBarButton> button = MakeButton(entry.displayOnly, entry.peekInput);
					button->alignment = 8;
					AddChild(button);
					buttons.push_back(button);
					// A provisional place beside the previous button. LayoutButtons sets the final
					// one as soon as the bar's rectangle is not all zero.
					button->localRect = fpRect{x, 0.0f, button->localRect.width, button->localRect.height};
					button->UpdateLayout();
					x += button->localRect.width;
					ApplyEntry(entry, *button);
				}
			}
			else
			{
				// The same prompts again, as menus hand them every update, leave
				// the layout as it is: only a new or dropped indicator moves it.
				bool moved = false;
				std::size_t next = 0;
				for (const IndicatorBarEntry& entry : entries)
				{
					if (entry.skip)
						continue;
					IndicatorBarButton& button = *buttons[next++];
					// Taken before ApplyEntry, which may replace the indicator or change hidden.
					const IndicatorPtrCheck before{button.indicator.get(), button.hidden};
					ApplyEntry(entry, button);
					moved = moved || before.indicator != button.indicator.get() || before.hidden != button.hidden;
				}
				if (!moved)
				{
					ShareColor();
					return;
				}
			}
			laidOutRect = fpRect{};
			LayoutButtons();
		}
		ShareColor();
	}

	void IndicatorBar::ShareColor()
	{
		for (const std::shared_ptr<IndicatorBarButton>& button : buttons)
			button->color = color;
	}

	void IndicatorBar::LayoutButtons()
	{
		if (screenRect.x == laidOutRect.x && screenRect.y == laidOutRect.y && screenRect.width == laidOutRect.width &&
			screenRect.height == laidOutRect.height)
			return;
		laidOutRect = screenRect;
		if (buttons.empty())
			return;
		// Hidden buttons count and keep their share; skipped entries do not. A bar 900 wide with
		// three buttons gives each 300, at 0, 300 and 600. Centred, with natural widths 100, 150
		// and 50, the row is 300 wide and starts at 300, so the buttons stand at 300, 400 and 550.
		const float n = static_cast<float>(buttons.size());
		float x = 0.0f;
		if (centerButtons)
		{
			float total = 0.0f;
			for (const std::shared_ptr<IndicatorBarButton>& button : buttons)
				total += button->GetNaturalWidth();
			x = (screenRect.width - total) / 2.0f;
		}
		for (const std::shared_ptr<IndicatorBarButton>& button : buttons)
		{
			const float width = centerButtons ? button->GetNaturalWidth() : screenRect.width / n;
			const fpRect rect{x, 0.0f, width, screenRect.height};
			if (Differs(rect, button->localRect))
			{
				button->localRect = rect;
				button->UpdateLayout();
				button->MarkLayoutDirty();
			}
			// Done even when the rectangle stayed the same, because a replaced indicator may have
			// another size.
			button->PlaceIndicator();
			x += width;
		}
	}

	void IndicatorBar::Update(UpdateContext& context)
	{
		RebuildButtons();
		LayoutButtons();
		MenuItem::Update(context);
	}

	void IndicatorBar::DrawBackground(DrawContext& context)
	{
		if (context.quadBatch == nullptr)
			return;
		GenericBatch& batch = *context.quadBatch;
		const Color32 colour = color.ToPremultipliedColor32();
		if (fillMode == FillFull)
		{
			if (!backgroundTexture.IsEmpty())
				Stretch(batch, backgroundTexture, fpVector2{screenRect.x, screenRect.y}, screenRect.width,
					screenRect.height, colour);
			return;
		}
		// The minimal style needs both textures; with one missing, nothing is drawn behind the
		// prompts.
		if (fillMode != FillMinimal || fillTexture.IsEmpty() || cornerTexture.IsEmpty())
			return;
		const float c = cornerTexture.region.width;
		for (const std::shared_ptr<IndicatorBarButton>& button : buttons)
		{
			if (button->hidden || button->action.empty())
				continue;
			const fpRect& r = button->screenRect;
			// With corners 10 wide, a button at 100 of width 200 gets its fill from 110 to 290.
			// The right corner starts at 300 and is drawn back to 290. A button no wider than 20
			// has no room for the fill and gets its corners only.
			if (r.width - 2.0f * c > 0.0f)
				Stretch(batch, fillTexture, fpVector2{r.x + c, r.y}, r.width - 2.0f * c, r.height, colour);
			Stretch(batch, cornerTexture, fpVector2{r.x, r.y}, c, r.height, colour);
			Stretch(batch, cornerTexture, fpVector2{r.x + r.width, r.y}, -c, r.height, colour);
		}
	}

	void IndicatorBar::Draw(DrawContext& context)
	{
		if (hideIndicatorBar || hidden || clipped)
			return;
		// Entries may have been handed over since the last update, so the pending work is done
		// here as well; with nothing pending, both calls change no placement. A hidden bar returns
		// above and leaves the work to its next update.
		RebuildButtons();
		LayoutButtons();
		DrawBackground(context);
		MenuItem::Draw(context);
	}
}
