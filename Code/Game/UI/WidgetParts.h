#pragma once

#include "Common/Graphics/SpriteManager.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/MenuItem.h"

#include <string>
#include <string_view>

namespace vek::HudWidgets
{
	// The direct child of that name and kind. The HUD's art lives in the
	// sprite sets, so a sprite may lack a part its widget works with: that is
	// logged, naming the widget and the part, and the widget does without it.
	template <class T>
	T* FindPart(const MenuItem& item, const std::string& childName)
	{
		T* part = dynamic_cast<T*>(item.FindChildPtr(childName));
		if (part == nullptr)
			VEK_LOG_WARNING("HUD widget '" << item.name << "' has no part '" << childName << "'");
		return part;
	}

	// A new root sprite of that name from the source, for an item built over
	// a sprite of its own; none without a source or such a sprite (the
	// manager reports a missing one).
	inline SpriteRef NewSprite(SpriteManager* source, std::string_view spriteName)
	{
		if (source == nullptr)
			return SpriteRef();
		const boost::intrusive_ptr<Sprite> sprite = source->CreateSprite(spriteName);
		return sprite ? SpriteRef(sprite) : SpriteRef();
	}

	// An item built over a sprite of its own (not a child sprite of its
	// parent's) keeps that sprite on its laid-out corner; the layout moves
	// only child sprites.
	inline void FollowLayout(MenuItem& item)
	{
		if (!item.sprite || item.sprite->parent != nullptr)
			return;
		const fpVector2 corner = item.spriteOffset + fpVector2{item.screenRect.x, item.screenRect.y};
		if (corner.x != item.sprite->position.x || corner.y != item.sprite->position.y)
		{
			item.sprite->position = corner;
			item.sprite->dirty = true;
		}
	}

	// The opacity of the item's sprite; a change marks the colour for the
	// next draw.
	inline void SetSpriteAlpha(MenuItem& item, float alpha)
	{
		if (!item.sprite || item.sprite->color.a == alpha)
			return;
		item.sprite->color.a = alpha;
		item.sprite->dirty = true;
	}
}
