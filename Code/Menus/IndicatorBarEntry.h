#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace vek
{
	// One button prompt of an indicator bar: the glyph of the control bound
	// to an input action and a short text, with what happens when the action
	// is pressed or the prompt is clicked. Menus build these by value and hand
	// the bar a list of them whenever their actions change; copies carry the
	// callbacks too.
	struct IndicatorBarEntry
	{
		IndicatorBarEntry() = default;
		IndicatorBarEntry(std::string action, std::string textKey, std::function<void()> onActivate)
			: action(std::move(action)), textKey(std::move(textKey)), onActivate(std::move(onActivate))
		{
		}

		// The action that triggers the prompt ("menu_cancel"); empty: no glyph,
		// and no action triggers it.
		std::string action;
		// The line shown beside the glyph, looked up each time the entry is
		// applied; empty uses text instead. Owned, so that an entry built from
		// a temporary string never points at freed text.
		std::string textKey;
		std::string text;
		// 1: shown, but takes neither its action nor the pointer.
		std::int32_t displayOnly = 0;
		// No button is made for the entry.
		bool skip = false;
		// The toggled look, with a pulsing glow.
		bool highlighted = false;
		// The button keeps its place but is not shown.
		bool hidden = false;
		// The frozen look; the action does nothing.
		bool frozen = false;
		// The action is tested without being consumed, so handlers after the
		// bar still see the press.
		bool peekInput = false;
		// Where the glyph and text sit inside the button (ApplyAlignment's
		// values, 0 centre).
		std::int32_t alignment = 0;
		// The cue played when the button is activated.
		std::optional<std::string> sound;
		std::function<void()> onActivate;
		// When set, the action's press calls it instead of activating.
		std::function<void()> onPress;
		std::function<void()> onRelease;
	};
}
