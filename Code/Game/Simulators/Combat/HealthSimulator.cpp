#include "Game/Simulators/Combat/HealthSimulator.h"

#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/HealthComponent.h"

#include <algorithm>

namespace vek
{
	HealthComponent* HealthSimulator::FindHealth(EntityId entity, const char* caller) const
	{
		HealthComponent* health = world.levelState.entitySystem.GetComponent<HealthComponent>(entity);
		if (health == nullptr)
			VEK_LOG_WARNING(caller << ": Missing entity with id=" << entity);
		return health;
	}

	void HealthSimulator::SetHealth(EntityId entity, float health)
	{
		if (HealthComponent* component = FindHealth(entity, "SetHealth"))
			component->health = health;
	}

	bool HealthSimulator::Heal(EntityId entity, float amount, float cap)
	{
		HealthComponent* component = FindHealth(entity, "Heal");
		if (component == nullptr)
			return false;
		const float healed = std::min(component->health + amount, cap);
		if (healed <= component->health)
			return false;
		component->health = healed;
		return true;
	}

	void HealthSimulator::CapHealth(EntityId entity, float maximum)
	{
		if (HealthComponent* component = FindHealth(entity, "CapHealth"))
			component->health = std::min(component->health, maximum);
	}
}
