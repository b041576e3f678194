/*
 * Lays out the shared frame in the last viewport and leaves the remaining area in content for the
 * caller to fill. Title and close button both get their settings from Place.
 */
#include "Game/Simulators/Debug/DebugMenuFrame.h"

#include "Common/Graphics/Viewport.h"

namespace vek
{
	DebugMenu::ItemSettings DebugMenuFrame::Place(const fpRect& rect, std::int32_t alignment, std::int32_t resizeFlags,
		const std::shared_ptr<MenuItem>& parent, bool frame)
	{
		DebugMenu::ItemSettings settings;
		settings.rect = rect;
		settings.alignment = alignment;
		settings.resizeFlags = resizeFlags;
		settings.parent = parent;
		if (!frame)
			settings.borderColour = Color4{0.0f, 0.0f, 0.0f, 0.0f};
		return settings;
	}

	DebugMenuFrame::DebugMenuFrame(DebugMenu& menu, const std::string& title)
	{
		const std::vector<Viewport>& views = GetViewports();
		const fpRect view = views.empty() ? fpRect{} : views.back().marginRect;
		// The width sets the margin on both axes: a 1920 x 1080 view gives m = 192, w = 1536 and h
		// = 696, leaving a content height of 646.
		const float m = 0.1f * view.width;
		const float w = view.width - 2.0f * m;
		const float h = view.height - 2.0f * m;
		menu.AddLabel(Place({m, m, w, TitleHeight}, 1, 5),
			title, 0);
		DebugMenu::ItemSettings close = Place({m + w - TitleHeight, m, TitleHeight, TitleHeight}, 2, 0);
		close.unselectable = true;
		menu.AddButton(close, "X", 0, [&menu] { menu.PlayOutro(); });
		content = fpRect{m, m + TitleHeight, w, h - TitleHeight};
	}
}
