/*
 * Turns a noise at a point into a behaviour event. A square query through the physics collects
 * nearby bodies, and those whose own hearing distance reaches the point get its position and then
 * the event. The position is written first, so a behaviour that reacts to the event can already
 * read where the noise was.
 */
#include "Game/Simulators/Combat/NoiseSimulator.h"

#include "Common/EntitySystem/Entity.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <cmath>

namespace vek
{
	namespace
	{
		constexpr uint32_t ListenerMask = CollisionType::Actor | CollisionType::Ghost;
		constexpr uint32_t NoiseEvent = 0x200;
	}

	void NoiseSimulator::EmitNoise(const fpVector2& position, float range, EntityId source)
	{
		scratch_.clear();
		collection.GetPhysicsSimulator().QueryArea(
			ListenerMask, {position.x - range, position.y - range, 2.0f * range, 2.0f * range}, scratch_);
		for (std::size_t i = 0; i < scratch_.size(); ++i)
		{
			const Entity* entity = scratch_[i] ? scratch_[i]->owner : nullptr;
			if (entity == nullptr || entity->id == source)
				continue;
			BehaviorComponent* behavior = entity->GetComponentIfPresent<BehaviorComponent>();
			const ActorComponent* actor = entity->GetComponentIfPresent<ActorComponent>();
			if (behavior == nullptr || actor == nullptr || actor->definition == nullptr)
				continue;
			// A distance of zero or less makes an actor deaf.
			const float listen = actor->definition->noiseListenDistance;
			if (listen <= 0.0f)
				continue;
			// Measured to the centre of the bounds; at exactly the hearing distance nothing is
			// heard.
			const float dx = entity->position.x + entity->bounds.x + entity->bounds.width * 0.5f - position.x;
			const float dy = entity->position.y + entity->bounds.y + entity->bounds.height * 0.5f - position.y;
			if (std::sqrt(dx * dx + dy * dy) >= listen)
				continue;
			// A disabled behaviour still learns the position but gets no event.
			behavior->nodeVector2 = position;
			if (behavior->enabled)
				collection.GetBehaviorSimulator().RaiseEvents(entity->id, NoiseEvent);
		}
	}
}
