#include "Game/Simulators/Combat/DeathCharacterSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/DeathCharacterComponent.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

namespace vek
{
	namespace
	{
		// Stages below Start wait; Start sets the input and moves straight on.
		constexpr int32_t Waiting = 1;
		constexpr int32_t Start = 2;
		constexpr int32_t Playing = 3;
		constexpr float WaitTime = 0.08f;
		constexpr float MinPlayTime = 0.25f;
		constexpr int32_t Dying = 2;
		constexpr int32_t Restored = 2;
	}

	DeathCharacterSimulator::DeathCharacterSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<DeathCharacterComponent>().added.Connect(
			CastedEntityEvent<DeathCharacterComponent>::Call(*this, &DeathCharacterSimulator::OnDeathCharacterAdded)));
	}

	void DeathCharacterSimulator::OnDeathCharacterAdded(DeathCharacterComponent& component)
	{
		// A figure rebuilt from a snapshot goes on from its saved stage and
		// timer; starting it over would set its input a second time.
		if (component.owner && component.owner->spawnState == Restored)
			return;
		component.stageTimer = WaitTime;
		component.deathStage = Waiting;
	}

	void DeathCharacterSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		EntitySystem& entities = world.levelState.entitySystem;
		const ComponentListHandle all = entities.GetAll<DeathCharacterComponent>();
		for (const auto& entry : *all)
		{
			DeathCharacterComponent& c = entry.Get<DeathCharacterComponent>();
			if (c.deathStage < Start)
			{
				// The stage set here is handled by the next update.
				c.stageTimer -= dt;
				if (c.stageTimer < 0.0f)
				{
					c.stageTimer = MinPlayTime;
					c.deathStage = Start;
				}
				continue;
			}
			if (c.deathStage == Start)
			{
				if (c.animation && c.definition)
					collection.GetAnimationSimulator().SetInput(c.definition->animationInput, true, *c.animation);
				c.deathStage = Playing;
			}
			c.stageTimer -= dt;
			if (c.stageTimer >= 0.0f)
				continue;
			// Without an animation there is nothing to wait for.
			if (c.animation && !collection.GetAnimationSimulator().IsAnimationFinished(*c.animation))
				continue;
			Entity* owner = entities.GetComponent<Entity>(c.GetEntityId());
			if (owner == nullptr)
				continue;
			owner->removalCause = Dying;
			entities.RemoveEntity(owner->id);
		}
	}
}
