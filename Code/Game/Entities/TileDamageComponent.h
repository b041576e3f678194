#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// The damage of one foreground tile, on the tile's "tile_damage" entity.
	// Its health only falls: the entity dies when the tile breaks.
	class TileDamageComponent : public EntityComponent<TileDamageComponent>
	{
	public:
		// The fraction of the tile still standing, 1 when new.
		float health = 1.0f;
		// The crack picture the tile's material gives for that health; the
		// entity's texture shows it.
		mapped_const_string_ref crackTexture;
	};
}
