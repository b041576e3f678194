#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// The tile decal component of an entity, without a definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class TileDecalComponent : public EntityComponent<TileDecalComponent>
	{
	public:
		// From the centre of the tile the decal belongs to; a restored decal
		// finds its tile by it.
		fpVector2 offset{0.0f, 0.0f};
	};
}
