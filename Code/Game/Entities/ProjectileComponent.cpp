#include "Game/Entities/ProjectileComponent.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	bool ProjectileComponent::HasContactOrValidCell() const
	{
		if (stuck || stuckTo != 0)
			return true;
		const PhysicsComponent* physics = GetSiblingComponent<PhysicsComponent>();
		return physics && physics->attachedCell.x >= 0 && physics->attachedCell.y >= 0;
	}
}
