/*
 * Moves and turns an entity, sending a position through its physical body when it has one, because
 * writing the position alone would leave the body behind.
 */
#include "Game/Simulators/EntitySimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Physics/PhysicalObject.h"

namespace vek
{
	void EntitySimulator::SetPosition(Entity& entity, const fpVector2& position)
	{
		// The body writes the entity's position as it refiles itself.
		if (PhysicsComponent* physics = entity.GetComponentIfPresent<PhysicsComponent>();
			physics && physics->physicalObject)
			physics->physicalObject->SetPosition(position);
		else
			entity.position = position;
	}

	void EntitySimulator::SetDirection(Entity& entity, const fpVector2& direction)
	{
		entity.direction = direction;
	}
}
