/*
 * Works in two steps for each fuse in the level's update list: Burn moves the fuse clock forward
 * or back and kills the entity once the clock reaches the fuse time, then Present turns the burnt
 * share into shake, sound, rumble, tint and light. Burn has to come first, because its result says
 * whether there is still an entity to present. The neighbour list is a shared scratch buffer that
 * Burn empties before each query.
 */
#include "Game/Simulators/Combat/FuseSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/FuseComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr uint32_t ProximityMask = CollisionType::Actor | CollisionType::Golem;
		constexpr float ShakeAmplitude = 5.0f;
		// The tint starts once a fifth of the fuse has burnt.
		constexpr float TintStart = 0.2f;

		fpVector2 CentreOf(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
				entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
		}
	}

	void FuseSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		const bool inCutscene = collection.IsInCutscene();
		const ComponentListHandle fuses = ComponentList::Filter<FuseComponent>(world.levelState.updateList);
		for (const auto& entry : *fuses)
		{
			FuseComponent& fuse = entry.Get<FuseComponent>();
			if (fuse.owner == nullptr || fuse.definition == nullptr)
				continue;
			// In a cutscene a flagged entity keeps its clock where it is, but still gets its
			// effects refreshed.
			if (inCutscene && fuse.owner->scriptFlag)
			{
				Present(fuse, dt);
				continue;
			}
			if (Burn(fuse, dt))
				Present(fuse, dt);
		}
	}

	bool FuseSimulator::Burn(FuseComponent& fuse, float dt)
	{
		const FuseComponentDefinition& definition = *fuse.definition;
		const Entity& entity = *fuse.owner;
		const float radius = definition.proximityRadius;
		bool counting = false;
		// A lit fuse no longer looks for neighbours; it burns on by itself.
		if (radius > 0.0f && !fuse.triggered)
		{
			const fpVector2 centre = CentreOf(entity);
			scratch_.clear();
			collection.GetPhysicsSimulator().QueryArea(
				ProximityMask, {centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius}, scratch_);
			for (std::size_t i = 0; i < scratch_.size(); ++i)
			{
				const PhysicsComponent* near = scratch_[i];
				const Entity* other = near ? near->owner : nullptr;
				if (other == nullptr || other == &entity)
					continue;
				// A golem standing still is part of the scenery.
				const bool golem = near->definition && (near->definition->collisionType & CollisionType::Golem) != 0;
				if (golem && near->motion.velocity.x == 0.0f && near->motion.velocity.y == 0.0f)
					continue;
				const fpVector2 c = CentreOf(*other);
				const float distance = std::sqrt((c.x - centre.x) * (c.x - centre.x) + (c.y - centre.y) * (c.y - centre.y));
				// The query covers a square, so this cuts its corners off to leave a circle. It
				// also keeps the share added below above zero.
				if (distance >= radius)
					continue;
				// A fuse lit here already burns in this same update. Otherwise each neighbour adds
				// its own share: with a radius of 100, one at distance 25 adds 0.75 of the time
				// step, and two such add 1.5.
				if (definition.triggerOnProximity)
					fuse.triggered = true;
				else if (definition.countdownOnProximity)
					fuse.fuseTimer += (1.0f - distance / radius) * dt;
				counting = true;
			}
		}
		if (fuse.triggered)
		{
			fuse.fuseTimer += dt;
			counting = true;
		}
		// Only countdown fuses run back, at a second per second and no further than zero.
		if (definition.countdownOnProximity && !counting)
			fuse.fuseTimer = std::max(fuse.fuseTimer - dt, 0.0f);
		if (fuse.fuseTimer >= definition.fuseTime)
		{
			collection.GetBirthSimulator().KillEntity(entity.id);
			return false;
		}
		return true;
	}

	void FuseSimulator::Present(FuseComponent& fuse, float dt)
	{
		const FuseComponentDefinition& definition = *fuse.definition;
		Entity& entity = *fuse.owner;
		// A fuse time of zero counts as burnt through, which avoids the division.
		const float q = definition.fuseTime > 0.0f ? fuse.fuseTimer / definition.fuseTime : 1.0f;
		const float a = std::clamp(q, 0.0f, 1.0f);
		// At 0.6 of the fuse the shake has 0.6 of its strength, the tint (0.6 - 0.2) / 0.8 = 0.5.
		const float b = std::clamp((q - TintStart) / (1.0f - TintStart), 0.0f, 1.0f);
		VisualEffectComponent* effect = fuse.visualEffect;
		if (a > 0.0f)
		{
			if (effect)
			{
				// Timer and duration are refilled each time, so the shake does not fade by itself;
				// the amplitude alone carries the burnt share.
				effect->shakeTimer = 1.0f;
				effect->shakeDuration = 1.0f;
				effect->shakeAmplitude = a * ShakeAmplitude;
				effect->shakeEasing = MathTools::InvLinear;
			}
			if (!definition.countdownAudioLoop.empty())
				collection.GetAudioSimulator().PlayLoop(entity.id, definition.countdownAudioLoop, 1.0f, a);
			if (!definition.shakeRumble.empty())
			{
				fuse.rumbleTimer -= dt;
				if (fuse.rumbleTimer <= 0.0f)
				{
					fuse.rumbleTimer = definition.shakeRumbleCooldown;
					LevelState::RumbleRequest rumble;
					rumble.rumble = definition.shakeRumble;
					rumble.position = CentreOf(entity);
					rumble.strength = a;
					world.levelState.rumbleRequests.push_back(rumble);
				}
			}
		}
		if (b > 0.0f && effect)
		{
			effect->flashTimer = 1.0f;
			effect->flashDuration = 1.0f;
			effect->flashStrength = b;
		}
		if (definition.affectLight)
			if (LightComponent* light = entity.GetComponentIfPresent<LightComponent>())
			{
				// The square makes the flicker quicken towards the end. It swings between 0.2 and
				// 1, about eight times over a whole fuse; an unlit fuse glows steadily.
				const float flicker = fuse.triggered ? 0.2f + 0.8f * (0.5f + 0.5f * std::sin(50.0f * q * q)) : 1.0f;
				light->strength = flicker * q;
				light->radius = 0.4f + 0.6f * q;
			}
	}
}
