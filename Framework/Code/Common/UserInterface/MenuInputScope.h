#pragma once

#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class Menu;
	struct UserInput;

	// Adapts the pointer while a menu handles input: a menu on another view
	// than the pointer's sees no pointer, and a scaled menu sees it in its own
	// units. Everything it changes is put back when it goes out of scope.
	class MenuInputScope
	{
	public:
		// The view that owns the pointer; 0 on the desktop.
		inline static std::int32_t pointerScreenIndex = 0;

		MenuInputScope(const Menu& menu, UserInput& input);
		~MenuInputScope();
		MenuInputScope(const MenuInputScope&) = delete;
		MenuInputScope& operator=(const MenuInputScope&) = delete;

	private:
		UserInput& input_;
		bool present_;
		bool pressed_;
		bool released_;
		bool click_;
		bool doubleClick_;
		bool dragging_;
		// The pointer belongs to another view, so its flags were cleared.
		bool otherScreen_ = false;
		fpVector2 position_;
	};
}
