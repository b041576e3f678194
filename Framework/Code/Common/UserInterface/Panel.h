#pragma once

#include "Common/UserInterface/MenuItem.h"

namespace vek
{
	// The plain container the builder makes for sprite instances that name no
	// widget type: it lays out, updates, draws its sprite and passes input to
	// its children as any item does, and is never selectable.
	class Panel : public MenuItem
	{
	public:
		using MenuItem::MenuItem;
		~Panel() override;
	};
}
