#include "Game/Entities/InterpolatedEntityComponent.h"

namespace vek
{
	void InterpolatedEntityComponent::Step(int32_t n, const fpVector2& position, const fpVector2& direction)
	{
		const float dx = position.x - currentPosition.x;
		const float dy = position.y - currentPosition.y;
		if (dx * dx + dy * dy > MaxBlendedDistance * MaxBlendedDistance)
			lastStep = NoHistory;
		// The counter may wrap after a very long session: n - 1 wraps with it
		// instead of overflowing, and the sentinel never counts as a step.
		const int32_t before = static_cast<int32_t>(static_cast<uint32_t>(n) - 1u);
		if (lastStep != NoHistory && (lastStep == n || lastStep == before))
		{
			previousPosition = currentPosition;
			previousDirection = currentDirection;
		}
		else
		{
			previousPosition = position;
			previousDirection = direction;
		}
		currentPosition = position;
		currentDirection = direction;
		lastStep = n;
	}
}
