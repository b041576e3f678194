#pragma once

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// Where an entity of a definition stands and which rectangle it covers.
	struct Placement
	{
		// Relative to position, in world units.
		fpRect bounds{};
		fpVector2 position{0.0f, 0.0f};
		// A DirectionMode value: 0 flip, 1 rotate.
		int32_t directionMode = 0;
		// The bounds are the caller's area, not the definition's.
		bool explicitBounds = false;
	};

	// The placement of an entity of the definition at position facing
	// direction. A non-zero area (a NaN counts as non-zero) is the bounds as
	// given, mode flip. Otherwise the first physics record with non-zero
	// bounds gives bounds, mode and rounding; failing that the first cell
	// record gives its mode and non-zero bounds, failing that the first effect
	// record its mode. Flip mirrors the bounds about the position when the
	// direction points left; rotate turns both corners by the direction and
	// takes the rectangle they span (unless the physics record says
	// NoBoundsRotation). Rounding takes bounds and position to whole units,
	// halves away from zero. Needs no level and no simulator, only the
	// registered component types the definition was read with.
	Placement ComputePlacement(const EntityDefinition& definition, fpVector2 position, fpVector2 direction,
		const fpRect& area);

	// The centre of the entity's bounds in the world.
	inline fpVector2 BoundsCentreOf(const Entity& entity)
	{
		return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
			entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
	}

	// The definition record of the entity type's first component of that
	// type; null when it has none (or one without a record).
	template<class Component>
	const typename Component::DefinitionType* FirstComponentRecord(const EntityDefinition& definition)
	{
		for (const ComponentRecord& record : definition.records)
			if (record.type == Component::ComponentTypeIndex && record.definition)
				return static_cast<const typename Component::DefinitionType*>(record.definition.get());
		return nullptr;
	}
}
