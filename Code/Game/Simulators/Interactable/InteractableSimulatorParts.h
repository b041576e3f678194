#pragma once

#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/MinimapComponent.h"

// What the interactable simulator's source files share; no other code
// includes it.
namespace vek::interactable
{
	// The entity's bounds moved by its position.
	inline fpRect Bounds(const Entity& entity)
	{
		return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
			entity.bounds.height};
	}

	inline fpVector2 Centre(const fpRect& rectangle)
	{
		return {rectangle.x + rectangle.width * 0.5f, rectangle.y + rectangle.height * 0.5f};
	}

	// The player has used the entity, or it has changed state: the minimap
	// redraws it and stops pinging it, for good.
	inline void SetMinimapChanged(const Entity& entity)
	{
		if (auto* minimap = entity.GetComponentIfPresent<MinimapComponent>())
		{
			minimap->changed = true;
			minimap->disableMapPing = true;
		}
	}

	// The loaded constants, or the defaults before any are loaded.
	inline const Constants& GameConstants()
	{
		static const Constants defaults;
		return Constants::Current ? *Constants::Current : defaults;
	}

	inline mapped_const_string_ref Activated()
	{
		static const mapped_const_string_ref name = InternString("activated");
		return name;
	}
}
