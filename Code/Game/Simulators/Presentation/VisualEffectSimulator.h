#pragma once

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	class VisualEffectComponent;
	struct UpdateContext;

	// Advances the entities' visual effects (flash, blink, fade, shake,
	// displacement) for the entities updated in this step and hands the
	// result to their visuals as a render colour and offset through the
	// graphics simulation. An entity whose effects are at rest costs a look at
	// its fields and no render call. Main thread only.
	class VisualEffectSimulator
	{
	public:
		VisualEffectSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world)
		{}
		virtual ~VisualEffectSimulator() = default;
		VisualEffectSimulator(const VisualEffectSimulator&) = delete;
		VisualEffectSimulator& operator=(const VisualEffectSimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// Pushes the entity's picture aside at once; the push springs back
		// over the next steps. Gives the entity's component, or null (and
		// nothing happens) for an entity without one.
		virtual VisualEffectComponent* SetPosition(const fpVector2& displacement, EntityId entity);
		// Computes the render colour from the flash, blink and fade and sets it.
		void ApplyColor(VisualEffectComponent& component);
		// The components of the entities updated in this step, in that order.
		ComponentListHandle CollectComponents() const;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
