#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Entities/InterpolatedEntityFrame.h"

#include <cstdint>

namespace vek
{
	// The last two simulated positions and directions of an entity, which
	// the draw code blends by the frame's interpolation fraction. The
	// interpolated entity simulator steps it after every simulation step.
	// No snapshot data: after a load it starts without history.
	class InterpolatedEntityComponent : public EntityComponent<InterpolatedEntityComponent>
	{
	public:
		// lastStep of a component that has nothing to blend from.
		static constexpr int32_t NoHistory = -2;
		// A move longer than this in one step is a jump, not motion.
		static constexpr float MaxBlendedDistance = 200.0f;

		// At the second last step.
		fpVector2 previousPosition;
		fpVector2 previousDirection;
		// At the last step.
		fpVector2 currentPosition;
		fpVector2 currentDirection;
		// The step that filled the current pair. The physics code sets it to
		// NoHistory when it moves the entity in one jump (a teleport).
		int32_t lastStep = NoHistory;

		// Takes the entity's position and direction at simulation step n (the
		// simulator's counter, incremented before each update). After a move
		// of at most MaxBlendedDistance from the last step or the one before,
		// the old current pair becomes the previous one; after a longer move,
		// a missed step or without history, both pairs are the new state.
		void Step(int32_t n, const fpVector2& position, const fpVector2& direction);

		// Where to draw the entity at fraction (0 to 1) of the way from the
		// second last step to the last.
		InterpolatedEntityFrame Interpolate(float fraction) const
		{
			return Blend({previousPosition, previousDirection}, {currentPosition, currentDirection}, fraction);
		}
	};
}
