/*
 * Works out the rectangle, position and direction mode of an entity before it exists, from its
 * definition alone. ComputePlacement picks the component record that supplies the bounds, then
 * mirrors or turns them to the direction, then rounds.
 */
#include "Game/World/Level/EntityPlacement.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/MathTools.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	namespace
	{
		// The direction is used as cosine and sine, so it must have length 1 or it scales the
		// corner too. Corner 2 1 with direction 0 1 gives -1 2.
		fpVector2 Rotated(fpVector2 corner, fpVector2 direction)
		{
			return {corner.x * direction.x - corner.y * direction.y, corner.y * direction.x + corner.x * direction.y};
		}
	}

	Placement ComputePlacement(const EntityDefinition& definition, fpVector2 position, fpVector2 direction,
		const fpRect& area)
	{
		Placement placement;
		placement.position = position;
		if (!area.IsZero())
		{
			placement.bounds = area;
			placement.explicitBounds = true;
			return placement;
		}

		bool round = false;
		bool turn = true;
		const PhysicsComponentDefinition* physics = FirstComponentRecord<PhysicsComponent>(definition);
		// A physics record with zero bounds is passed over whole, its mode and rounding included.
		if (physics && !physics->bounds.IsZero())
		{
			placement.bounds = physics->bounds;
			placement.directionMode = int32_t(physics->directionMode);
			round = physics->roundPosition;
			turn = !physics->noBoundsRotation;
		}
		else if (const CellComponentDefinition* cell = FirstComponentRecord<CellComponent>(definition))
		{
			if (!cell->bounds.IsZero())
				placement.bounds = cell->bounds;
			placement.directionMode = cell->directionMode;
		}
		else if (const EffectComponentDefinition* effect = FirstComponentRecord<EffectComponent>(definition))
			placement.directionMode = int32_t(effect->directionMode);

		fpRect& bounds = placement.bounds;
		if (turn && placement.directionMode == int32_t(DirectionMode::Flip))
		{
			// Bounds from -10, 30 wide, reach 20; mirrored they start at -20 and reach 10.
			if (direction.x < 0.0f)
				bounds.x = -(bounds.x + bounds.width);
		}
		else if (turn && placement.directionMode == int32_t(DirectionMode::Rotate))
		{
			const fpVector2 a = Rotated({bounds.x, bounds.y}, direction);
			const fpVector2 b = Rotated({bounds.x + bounds.width, bounds.y + bounds.height}, direction);
			bounds = fpRect::FromPoints(a, b);
		}

		if (round)
		{
			// Rounding comes after the turn, which can leave fractions even in whole bounds.
			bounds = fpRect{MathTools::Round(bounds.x), MathTools::Round(bounds.y), MathTools::Round(bounds.width),
				MathTools::Round(bounds.height)};
			placement.position = fpVector2{MathTools::Round(position.x), MathTools::Round(position.y)};
		}
		return placement;
	}
}
