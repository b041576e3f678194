/*
 * Steers flying bodies in two halves of a step. Update writes what the fliers want into their
 * bodies as a velocity or an acceleration, and LimitSpeed later shortens what the velocity has
 * become. The halves share no state but the components: Update counts bounceTime down, and
 * LimitSpeed reads what is left of it.
 */
#include "Game/Simulators/Movement/FlyMovementSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <algorithm>

namespace vek
{
	void FlyMovementSimulator::Update(const UpdateContext& time)
	{
		const bool inCutscene = collection.IsInCutscene();
		const ComponentListHandle fliers = ComponentList::Filter<FlyMovementComponent>(world.levelState.updateList);
		for (const ComponentList::Entry& entry : *fliers)
		{
			auto& flier = entry.Get<FlyMovementComponent>();
			// A frozen flier keeps its input and timers for after the scene.
			if (inCutscene && flier.owner && flier.owner->scriptFlag)
				continue;
			UpdateFlier(flier, time.timeStep);
		}
	}

	// A flier without a body still has its timers run down and its input used up.
	void FlyMovementSimulator::UpdateFlier(FlyMovementComponent& flier, float step)
	{
		PhysicsComponent* physics = flier.physics;
		if (flier.knockbackTime > 0.0f)
		{
			flier.knockbackTime -= step;
			if (physics)
				physics->motion.velocity = flier.knockbackVelocity;
		}
		else if (flier.fixedSpeed > 0.0f)
		{
			if (physics)
				physics->motion.velocity = {flier.flyInput.x * flier.fixedSpeed, flier.flyInput.y * flier.fixedSpeed};
		}
		else if (physics && flier.definition)
		{
			const float acceleration = flier.definition->acceleration;
			physics->motion.acceleration = {flier.flyInput.x * acceleration, flier.flyInput.y * acceleration};
		}
		if (flier.bounceTime > 0.0f)
			flier.bounceTime -= step;
		flier.flyInput = {0.0f, 0.0f};
	}

	void FlyMovementSimulator::LimitSpeed()
	{
		const ComponentListHandle fliers = ComponentList::Filter<FlyMovementComponent>(world.levelState.updateList);
		for (const ComponentList::Entry& entry : *fliers)
			LimitFlier(entry.Get<FlyMovementComponent>());
	}

	void FlyMovementSimulator::LimitFlier(FlyMovementComponent& flier)
	{
		// The knockback of a flier without a fixed speed is capped here too, as knockbackTime is
		// not looked at.
		if (flier.fixedSpeed > 0.0f || !flier.physics || !flier.definition)
			return;
		const FlyMovementComponentDefinition& definition = *flier.definition;
		float extra = 0.0f;
		// The bonus fades with the time left: with 0.5 of 2 seconds to go and an increase of 200,
		// extra is 50.
		if (flier.bounceTime > 0.0f && definition.bounceTime > 0.0f)
			extra = definition.bounceMaxSpeedIncrease * std::clamp(flier.bounceTime / definition.bounceTime, 0.0f, 1.0f);
		const float limit = definition.maxSpeed + extra;
		fpVector2& velocity = flier.physics->motion.velocity;
		const float length = velocity.Length();
		if (length > limit && length > 0.0f)
		{
			// Scaling both axes alike keeps the direction: (300, 400) has length 500, so a limit
			// of 250 gives (150, 200).
			const float scale = limit / length;
			velocity = {velocity.x * scale, velocity.y * scale};
		}
	}
}
