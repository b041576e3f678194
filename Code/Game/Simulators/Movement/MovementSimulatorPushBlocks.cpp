/*
 * Runs pushable blocks: a hit starts a slide along the ground, lost ground starts a shake, and the
 * shake ends in a fall. Each update first settles the block's state from probes under its feet and
 * then derives the body's velocity from moveDirection. The sign of fallDelay carries the phase:
 * positive while shaking, zero on the ground, negative while falling. The grounded flag keeps hits
 * from sliding a block that shakes or falls, and keeps the shake from starting twice.
 */
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/CollisionSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/Presentation/TextureRef.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		// The shake before a fall.
		constexpr float FallShakeTime = 0.9f;
		constexpr float FallShakeStrength = 5.0f;

		// A probe one unit square whose top left corner is the given point.
		fpRect ProbeAt(float x, float y)
		{
			return fpRect{x, y, 1.0f, 1.0f};
		}
	}

	void MovementSimulator::UpdatePushBlocks(float dt)
	{
		LevelState& level = world.levelState;
		if (!level.updateList)
			return;
		ComponentListHandle blocks = ComponentList::Filter<PushComponent>(level.updateList);
		for (const ComponentList::Entry& entry : *blocks)
			UpdatePushBlock(entry.Get<PushComponent>(), dt);
		ComponentList::Release(blocks);
	}

	// While the shake timer runs, only the timer is handled, without ground probes. Otherwise the
	// block is settled if something may have changed, and the velocity is written in both cases.
	void MovementSimulator::UpdatePushBlock(PushComponent& block, float dt)
	{
		PhysicsComponent* physics = block.GetSiblingComponent<PhysicsComponent>();
		Entity* owner = block.owner;
		if (physics == nullptr || !physics->physicalObject || owner == nullptr || !block.definition)
			return;
		const PushComponentDefinition& definition = *block.definition;
		Entity& entity = *owner;
		PhysicalObject& object = *physics->physicalObject;
		// The contacts of the coming physics step say anew whether it stops.
		block.stopped = false;
		MotionState& motion = physics->motion;
		const float left = entity.position.x + entity.bounds.x;
		const float top = entity.position.y + entity.bounds.y;
		const float w = entity.bounds.width;
		const float bottom = top + entity.bounds.height;
		const fpVector2 foot{left + w * 0.5f, bottom};
		const fpVector2 snapped = block.GetSnappedCenter();

		if (block.fallDelay > 0.0f)
		{
			block.fallDelay -= dt;
			if (block.fallDelay <= 0.0f)
			{
				// The shake is over: the block falls down its grid column (a
				// block a hair over the edge of the tile beside the hole would
				// hang on that tile's corner), and no longer needs updating off
				// screen.
				collection.GetEntitySimulator().SetPosition(entity, fpVector2{snapped.x, entity.position.y});
				collection.GetVisualEffectSimulator().SetPosition(
					fpVector2{snapped.x - entity.position.x, 0.0f}, entity.id);
				collection.GetEntitySimulator().SetAlwaysUpdate(entity, false);
				// A block that held still through the shake may have gone to
				// sleep, and a sleeping body would hang in the air.
				collection.GetPhysicsSimulator().WakeUp(entity.id);
				block.moveDirection.y = 1;
				block.fallDelay = -1.0f;
			}
		}
		else
		{
			// A transient velocity is motion that comes from outside the block's own
			// moveDirection.
			const bool carried = motion.transientVelocity.x != 0.0f || motion.transientVelocity.y != 0.0f;
			if (object.supportObject == nullptr && carried)
				block.moveDirection.y = 0;
			// Losing the support or the carrying motion triggers one settle below, because the
			// ground may then be a different one.
			const bool moved = object.supportObject != nullptr || carried;
			const bool wasMoved = block.moving;
			block.moving = moved;

			// A block resting on the ground with none of these changes skips the probes.
			if (block.needsSettle || !block.grounded || block.moveDirection.x != 0 || (wasMoved && !moved))
				SettlePushBlock(block, *physics, left, w, bottom);
			// Comes after the settle, so a slide that ended there loses its effect in this same
			// update.
			UpdatePushMoveEffect(block, foot);
		}

		float ease = 0.0f;
		// A block that neither slides nor is carried sideways drifts to its grid column. With the
		// column at 600, the block at 590 and an ease factor of 5, the speed is 10 * 5 = 50,
		// shrinking as the gap closes.
		if (motion.transientVelocity.x == 0.0f && block.moveDirection.x == 0)
			ease = snapped.x - entity.position.x;
		motion.velocity = fpVector2{float(block.moveDirection.x) * definition.velocity.x +
				ease * definition.easeBackVelocity.x,
			float(block.moveDirection.y) * definition.velocity.y};
	}

	// Probes one unit below the feet. The leading foot decides where a slide must stop, the
	// trailing foot whether the block still has ground, so a block hanging over an edge does not
	// fall until its rear has left the ground too.
	void MovementSimulator::SettlePushBlock(
		PushComponent& block, PhysicsComponent& physics, float left, float w, float bottom)
	{
		const PushComponentDefinition& definition = *block.definition;
		Entity& entity = *block.owner;
		PhysicsSimulator& bodies = collection.GetPhysicsSimulator();
		block.needsSettle = false;

		// One unit in from each side, so that a neighbouring tile merely touched by the edge is
		// not taken for ground.
		const fpVector2 a{left + 1.0f, bottom + 1.0f};
		const fpVector2 b{left + w - 1.0f, bottom + 1.0f};
		const fpVector2 m{left + w * 0.5f, bottom + 1.0f};
		const int32_t push = block.moveDirection.x;
		// A block without a push uses its middle for both feet.
		const fpVector2 leading = push > 0 ? b : (push < 0 ? a : m);
		const fpVector2 trailing = push > 0 ? a : (push < 0 ? b : m);

		// The ground ends in front: the slide stops at that tile's edge.
		if (!bodies.TestArea(HardMask, ProbeAt(leading.x, leading.y)))
		{
			// A leading foot at 250 lies in the column starting at 240: a push to the right gets
			// its barrier at 360, one to the left at 240.
			const float column = std::floor(leading.x / TileSize) * TileSize;
			if (push > 0)
				bodies.SetMoveBarrierKind(physics, PhysicalObject::BarrierMaxX, column + TileSize);
			else if (push < 0)
				bodies.SetMoveBarrierKind(physics, PhysicalObject::BarrierMinX, column);
		}

		// Floor instead of a plain cast keeps negative positions in the right tile: -10 / 120
		// gives -1, where a cast would give 0.
		collection.GetCollisionSimulator().TouchSinkstoneTile(iVector2{
			int32_t(std::floor(trailing.x / TileSize)), int32_t(std::floor(trailing.y / TileSize))});

		if (bodies.TestArea(HardMask, ProbeAt(trailing.x, trailing.y)))
		{
			// A negative delay means the block was falling; the zero set below keeps the effect to
			// one per landing.
			if (block.fallDelay < 0.0f && !definition.collideEffect.empty())
				collection.GetBirthSimulator().SpawnEntity(
					definition.collideEffect, fpVector2{left + w * 0.5f, bottom}, fpVector2{0.0f, -1.0f});
			block.fallDelay = 0.0f;
			block.grounded = true;
			if (block.moveDirection.x == 0 && block.moveDirection.y == 0)
				block.moveDirection.y = 1;
			return;
		}
		// Already shaken loose and falling: the shake must not start again.
		if (!block.grounded)
			return;

		// The ground went: shake in place first, updated even off screen.
		block.fallDelay = FallShakeTime;
		block.moveDirection = iVector2{0, 0};
		block.grounded = false;
		// UpdatePushBlock takes this back when the shake ends.
		collection.GetEntitySimulator().SetAlwaysUpdate(entity, true);
		world.levelState.QueueFlatSound(definition.fallShakeSound);
		if (VisualEffectComponent* visual = entity.GetComponentIfPresent<VisualEffectComponent>())
		{
			visual->shakeTimer = FallShakeTime;
			visual->shakeDuration = FallShakeTime;
			visual->shakeAmplitude = FallShakeStrength;
			visual->shakeEasing = MathTools::InvLinear;
		}
	}

	// The stored effect id is the state: zero while sliding spawns an effect, a set id makes it
	// follow the foot, and a set id without sliding kills it.
	void MovementSimulator::UpdatePushMoveEffect(PushComponent& block, const fpVector2& foot)
	{
		const PushComponentDefinition& definition = *block.definition;
		Entity& entity = *block.owner;
		const bool sliding = block.moveDirection.x != 0;
		if (sliding && !definition.moveSoundLoop.empty())
			collection.GetAudioSimulator().PlayLoop(entity.id, definition.moveSoundLoop, 1.0f, 1.0f);
		if (definition.moveEffect.empty())
			return;
		if (!sliding && block.moveEffect != 0)
		{
			collection.GetBirthSimulator().KillEntity(block.moveEffect);
			block.moveEffect = 0;
		}
		else if (sliding && block.moveEffect == 0)
		{
			if (Entity* effect =
					collection.GetBirthSimulator().SpawnEntity(definition.moveEffect, foot, fpVector2{1.0f, 0.0f}))
				block.moveEffect = effect->id;
		}
		else if (sliding)
		{
			// The effect may have ended by itself; clearing the id lets the next update spawn a
			// new one.
			if (Entity* effect = world.levelState.entitySystem.GetComponent<Entity>(block.moveEffect))
				collection.GetEntitySimulator().SetPosition(*effect, foot);
			else
				block.moveEffect = 0;
		}
	}

	void MovementSimulator::OnPushBlockHit(PushComponent& block, const DamageRequest& request)
	{
		if (request.damage.minorHit || request.damage.poke || block.owner == nullptr || !block.definition)
			return;
		const PushComponentDefinition& definition = *block.definition;
		Entity& entity = *block.owner;
		collection.GetPhysicsSimulator().WakeUp(entity.id);
		// With hits at zero or below, the block is never destroyed here and can only be pushed.
		if (definition.hits > 0)
		{
			if (request.damage.instaDestroyPush || request.damage.percentAmount >= 1.0f)
				block.hitsTaken = definition.hits;
			else
				++block.hitsTaken;
			if (block.hitsTaken >= definition.hits)
			{
				collection.GetBirthSimulator().KillEntity(entity.id);
				return;
			}
			// Looked up by the exact hit count, so counts without an entry keep the present
			// texture.
			const auto change = definition.textureChanges.find(block.hitsTaken);
			if (change != definition.textureChanges.end())
				if (TextureComponent* texture = entity.GetComponentIfPresent<TextureComponent>())
					TextureRef::Load(*texture, change->second);
		}
		if (block.grounded && request.direction.x != 0.0f)
		{
			// A direction longer than a unit still slides at one speed.
			block.moveDirection.x = std::clamp(int32_t(MathTools::Round(request.direction.x)), -1, 1);
			block.moveDirection.y = 0;
		}
	}

	void MovementSimulator::OnPushComponentRemoved(PushComponent& block)
	{
		if (block.moveEffect == 0)
			return;
		const EntityId effect = block.moveEffect;
		// Cleared before the kill, so that a call coming back here finds no effect left to kill.
		block.moveEffect = 0;
		collection.GetBirthSimulator().KillEntity(effect);
	}
}
