/*
 * Builds a picker over the last viewport: a title and a close button above a list with one button
 * per string. The constructor places everything from one margin, and activating an entry goes
 * through ActivateEntry to the owner's callbacks.
 */
#include "Common/Engine/Debug/DebugListMenu.h"

#include "Common/Graphics/Viewport.h"

namespace vek
{
	namespace
	{
		constexpr float RowHeight = 50.0f;
		// The title's height, and the close button's side.
		constexpr float TitleHeight = 50.0f;

		fpVector2 LastViewSize()
		{
			const std::vector<Viewport>& viewports = GetViewports();
			return viewports.empty() ? fpVector2{} : viewports.back().virtualSize;
		}
	}

	DebugListMenu::DebugListMenu(MenuComponents& menuComponents, const std::vector<std::string>& entries,
		const std::string& title)
		: DebugMenu(menuComponents)
	{
		const fpVector2 size = LastViewSize();
		const float w = size.x;
		const float h = size.y;
		// One margin, taken from the width, on all four sides.
		const float m = 0.1f * w;

		ItemSettings listSettings;
		// On a view of 1280 by 720 the margin is 128, so the list stands at 128, 178 and measures
		// 1024 by 414.
		listSettings.rect = fpRect{m, m + TitleHeight, w - 2.0f * m, h - 2.0f * m - TitleHeight};
		listSettings.resizeFlags = ResizeAll;
		listSettings.alignment = 0;
		const std::shared_ptr<DebugList> list = AddList(listSettings);

		for (std::size_t i = 0; i < entries.size(); ++i)
		{
			ItemSettings entrySettings;
			entrySettings.rect = fpRect{0.0f, RowHeight * static_cast<float>(i), w - 2.0f * m, RowHeight};
			entrySettings.parent = list;
			entrySettings.resizeFlags = ResizeLeft | ResizeRight;
			entrySettings.alignment = 0;
			entrySettings.borderColour = Color4{0.0f, 0.0f, 0.0f, 0.0f};
			const std::int32_t index = static_cast<std::int32_t>(i);
			const std::string& entry = entries[i];
			// The lambda copies the string although entry is a reference, so the button does not
			// depend on the caller's vector. The callbacks are looked up on activation, which lets
			// the owner set them after construction.
			entryButtons.push_back(
				AddButton(entrySettings, entry, 7, [this, index, entry] { ActivateEntry(index, entry); }));
		}

		ItemSettings titleSettings;
		titleSettings.rect = fpRect{m, m, w - 2.0f * m - TitleHeight, TitleHeight};
		titleSettings.resizeFlags = ResizeLeft | ResizeRight;
		titleSettings.alignment = 1;
		AddLabel(titleSettings, title, 0);

		ItemSettings closeSettings;
		// Ends flush with the list's right edge: at a width of 1280 it starts at 1102 and ends at
		// 1152, where the title's 974 units leave off.
		closeSettings.rect = fpRect{m + w - 2.0f * m - TitleHeight, m, TitleHeight, TitleHeight};
		closeSettings.resizeFlags = 0;
		closeSettings.alignment = 2;
		// Reached by the pointer only: the selection keeps to the entries, and
		// "menu_cancel" closes the menu from the keyboard or a controller.
		closeSettings.unselectable = true;
		AddButton(closeSettings, "X", 0, [this] { PlayOutro(); });

		UpdateLayout();
	}

	DebugListMenu::~DebugListMenu()
	{
		onSelect = nullptr;
		onSelectIndex = nullptr;
		entryButtons.clear();
	}

	void DebugListMenu::ActivateEntry(std::int32_t index, const std::string& entry)
	{
		if (onSelect)
			onSelect(entry);
		if (onSelectIndex)
			onSelectIndex(index);
	}
}
