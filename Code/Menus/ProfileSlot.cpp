/*
 * A save slot's button that calls UpdateLook itself and then draws through MenuItem, because that
 * path skips Button's own drawing.
 */
#include "Menus/ProfileSlot.h"

#include "Common/UserInterface/MenuProperties.h"

namespace vek
{
	ProfileSlot::ProfileSlot(MenuComponents& menuComponents, MenuItem* newParent, const SpriteRef& spriteRef)
		: Button(menuComponents, newParent, MenuProperties(), spriteRef)
	{
		panelIcon = FindChild("panel_icon");
		selectBeforeActivate = true;
	}

	ProfileSlot::~ProfileSlot() = default;

	void ProfileSlot::Draw(DrawContext& context)
	{
		UpdateLook();
		MenuItem::Draw(context);
	}
}
