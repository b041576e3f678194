#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	class IIndicator;
	class MenuComponents;

	// The indicators that text markup places inline ("{indicator jump}").
	//
	// The system wires them at start-up: SetTextIndicatorComponents with its
	// own MenuComponents, then CreateTextIndicator as FontLayout::CreateIndicator
	// (the type FontLayout::CreateIndicatorFunction); at shutdown it removes
	// the hook and binds null. The system keeps the indicators it hands out
	// by weak reference, to tell them of changed bindings.

	// The services the indicators are made with; null unbinds them. Not owned:
	// the caller keeps them alive while the hook is installed.
	void SetTextIndicatorComponents(MenuComponents* components);

	// A new Indicator of the controls in the name, centred, without label,
	// first binding; taller than a positive height, it is scaled down to it.
	// Never empty: without bound services it shows the "unassigned" cap.
	std::shared_ptr<IIndicator> CreateTextIndicator(const std::string& name, std::int32_t height);
}
