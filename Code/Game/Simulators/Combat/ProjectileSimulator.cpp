#include "Game/Simulators/Combat/ProjectileSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/ProjectileComponent.h"

namespace vek
{
	void ProjectileSimulator::ReturnHook(ProjectileComponent& projectile)
	{
		if (projectile.returning)
			return;
		projectile.returning = true;
		if (PhysicsComponent* physics = projectile.GetSiblingComponent<PhysicsComponent>())
			physics->motion.velocity = fpVector2{0.0f, 0.0f};
	}
}
