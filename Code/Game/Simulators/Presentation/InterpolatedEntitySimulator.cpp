#include "Game/Simulators/Presentation/InterpolatedEntitySimulator.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

namespace vek
{
	namespace
	{
		// Entity::removalCause of an entity that died rather than left.
		constexpr int32_t Killed = 2;
	}

	InterpolatedEntitySimulator::InterpolatedEntitySimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<InterpolatedEntityComponent>().added.Connect(
			CastedEntityEvent<InterpolatedEntityComponent>::Call(*this,
				&InterpolatedEntitySimulator::OnComponentAdded)));
	}

	void InterpolatedEntitySimulator::OnComponentAdded(InterpolatedEntityComponent& component)
	{
		Entity* entity = component.owner;
		if (!entity)
			return;
		const int32_t bit = InterpolatedEntityComponent::ComponentTypeIndex;
		// A second listener (or a second added event) finds the bit gone and
		// must not remove the entity once more.
		if (!entity->keepAlive.Test(bit))
			return;
		entity->keepAlive.Reset(bit);
		if (entity->keepAlive.None())
		{
			entity->removalCause = Killed;
			world.levelState.entitySystem.RemoveEntity(entity->id);
		}
	}

	void InterpolatedEntitySimulator::Update()
	{
		// Wraps after a very long session; the component's step tells the
		// wrapped count from its own sentinel.
		step_ = static_cast<int32_t>(static_cast<uint32_t>(step_) + 1u);
		const ComponentListHandle components =
			ComponentList::Filter<InterpolatedEntityComponent>(world.levelState.updateList);
		for (const ComponentList::Entry& entry : *components)
		{
			auto& interpolated = entry.Get<InterpolatedEntityComponent>();
			if (const Entity* entity = interpolated.owner)
				interpolated.Step(step_, entity->position, entity->direction);
		}
	}
}
