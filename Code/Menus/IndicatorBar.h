#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/UserInterface/MenuItem.h"
#include "Desktop/Graphics/Texture.h"
#include "Menus/IndicatorBarEntry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class IndicatorBarButton;

	// The strip of button prompts at the bottom of a screen (widget type
	// "indicatorbar"): one IndicatorBarButton for each entry that is not
	// skipped, laid out across the bar (equal shares, or natural widths
	// centred with "buttonfill$center") over a background ("fill": the full
	// texture, "minimal" a piece behind each prompt, "no" none). Owners find
	// it by name and hand it entries whenever their actions change, as often
	// as every update: the buttons follow at the next update or draw, and the
	// same number of shown prompts reconfigures the buttons in place without
	// making new ones. The bar and its buttons never take the owning menu's
	// selection. A missing texture leaves out only its part of the
	// background. Main thread only.
	class IndicatorBar : public MenuItem
	{
	public:
		enum FillMode : std::int32_t
		{
			FillFull = 0,
			FillMinimal = 1,
			FillNone = 2,
		};

		// The debug switch "hideIndicatorBar" of "visualizer": no bar draws.
		inline static bool hideIndicatorBar = false;

		IndicatorBar(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~IndicatorBar() override;

		void SetEntries(const std::vector<IndicatorBarEntry>& newEntries);
		void SetEntries(const IndicatorBarEntry& first);
		void SetEntries(const IndicatorBarEntry& first, const IndicatorBarEntry& second);
		void SetEntries(const IndicatorBarEntry& first, const IndicatorBarEntry& second,
			const IndicatorBarEntry& third);
		void ClearEntries();

		// Rebuilds, lays out, then updates the buttons as children.
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// Applies the entries when they changed, then gives every button the
		// bar's colour.
		void RebuildButtons();
		// Places the buttons when the bar's rectangle changed since the last
		// time.
		void LayoutButtons();
		void OnLanguageChanged() { dirty = true; }

		std::int32_t fillMode = FillFull;
		bool centerButtons = false;
		std::vector<IndicatorBarEntry> entries;
		std::vector<std::shared_ptr<IndicatorBarButton>> buttons;
		bool dirty = false;
		// The entries were handed again alike but for their callbacks, which
		// the buttons take at the next rebuild; nothing else changes.
		bool callbacksChanged = false;
		// All zero forces the next layout.
		fpRect laidOutRect;
		Texture backgroundTexture;
		Texture fillTexture;
		Texture cornerTexture;
		// Buttons made by the last rebuild; -1 before the first.
		std::int32_t builtCount = -1;
		std::vector<EventConnection> connections;

	protected:
		virtual std::shared_ptr<IndicatorBarButton> MakeButton(std::int32_t displayOnly, bool peekInput);

	private:
		void Init();
		void ApplyEntry(const IndicatorBarEntry& entry, IndicatorBarButton& button);
		// The entries from the list; when it shows the same prompts as the
		// present ones, only the callbacks are taken, so that a menu handing
		// its prompts every update leaves the buttons (and a press's glow) as
		// they are.
		void AssignEntries(const IndicatorBarEntry* const* list, std::size_t count);
		void ShareColor();
		void DrawBackground(DrawContext& context);
	};
}
