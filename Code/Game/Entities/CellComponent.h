#pragma once

#include "Common/Engine/CellObject.h"
#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/CellComponentDefinition.h"

#include <cstdint>

namespace vek
{
	// Puts its entity into the level's cell system: the component is the
	// cell object, with the entity's rectangle (or one of its own) and the
	// cell collision types of its definition. The cell simulator files it
	// when the entity is added, refiles it when it moves and takes it out
	// when it goes. It has no snapshot data: after a load the simulator
	// files the restored entities again.
	class CellComponent : public EntityComponent<CellComponent, CellComponentDefinition>, public CellObject
	{
	public:
		// The definition's filter, copied when the component is added.
		uint32_t filter = 0;
		// Where the cell system filed the component; all zero when it is not.
		CellRegistration registration;
		// A rectangle of its own, set by the cell simulator; all zero means
		// the entity's rectangle.
		fpRect boundsOverride{};

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system)
		{
			EntityComponent::Bind(id, record, system);
			filter = definition ? definition->filter : 0;
		}

		// The override when any of its values is not 0; else the entity's
		// bounds moved to its position.
		fpRect GetBounds() const override
		{
			if (!boundsOverride.IsZero() || owner == nullptr)
				return boundsOverride;
			return {owner->position.x + owner->bounds.x, owner->position.y + owner->bounds.y, owner->bounds.width,
				owner->bounds.height};
		}
		uint32_t GetFilter() const override { return filter; }
		CellRegistration GetCellRegistration() const override { return registration; }
		void SetCellRegistration(const CellRegistration& stored) override { registration = stored; }
	};
}
