/*
 * Moves the level's characters in two passes around the physics. Update first serves sequences and
 * roaming, then filters the step's update list into movementList_ and runs every character on it,
 * and ends with push blocks, teleports and wisps. PostPhysicsUpdate walks the same list, so it
 * must follow Update: it takes the velocity the physics left, applies the speed limits, probes for
 * edges, writes the velocity back and derives the animation inputs from it. The player's final
 * speed then goes into a short history.
 */
#include "Game/Simulators/Movement/MovementSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/RoamingComponent.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Movement/MovementNames.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// -1, 0 or +1.
		int32_t SignOf(float value)
		{
			return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
		}
	}

	MovementSimulator::MovementSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// A declaration builds the switch's key and drops it: nothing
		// registers it, so its byte keeps its default.
		{
			const DebugSwitchKey noclip(DebugSwitchKey::Toggle, "noclip", "game cheats");
			const DebugSwitchKey text(DebugSwitchKey::Toggle, "showDebugMovement", "game debug");
			const DebugSwitchKey wisps(DebugSwitchKey::Toggle, "wispMovement", "game debug");
			const DebugSwitchKey roaming(DebugSwitchKey::Toggle, "roaming", "game debug");
			(void)noclip;
			(void)text;
			(void)wisps;
			(void)roaming;
		}
		ComponentTypeSlot& pushSlot = world.levelState.entitySystem.GetSlot<PushComponent>();
		connections_.push_back(pushSlot.removed.Connect([this](IEntityComponent& component) {
			OnPushComponentRemoved(static_cast<PushComponent&>(component));
		}));
		ComponentTypeSlot& roamingSlot = world.levelState.entitySystem.GetSlot<RoamingComponent>();
		connections_.push_back(roamingSlot.added.Connect([this](IEntityComponent& component) {
			OnRoamingComponentAdded(static_cast<RoamingComponent&>(component));
		}));
	}

	MovementSimulator::~MovementSimulator()
	{
		if (movementList_)
			ComponentList::Release(movementList_);
	}

	void MovementSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		LevelState& level = world.levelState;
		UpdateSequenceMovement(dt);
		UpdateRoaming(dt);

		// The previous list stays held until here because PostPhysicsUpdate needs it after Update
		// has returned; it is given back before a new one takes its place.
		if (movementList_)
			ComponentList::Release(movementList_);
		if (level.updateList)
		{
			movementList_ = ComponentList::Filter<MovementComponent>(level.updateList);
			for (const ComponentList::Entry& entry : *movementList_)
				UpdateCharacter(entry.Get<MovementComponent>(), time);
		}

		UpdatePushBlocks(dt);
		UpdateTeleports(dt);
		UpdateWisps(dt);
	}

	void MovementSimulator::PostPhysicsUpdate(const UpdateContext& time)
	{
		// The list of this step's Update; the physics in between removes
		// nothing from it.
		if (!movementList_)
			return;
		for (const ComponentList::Entry& entry : *movementList_)
			UpdatePostPhysics(entry.Get<MovementComponent>(), time.timeStep);
		// Runs after the loop so that it records the limited velocity, not the one the physics
		// left.
		RecordSpeedHistory();
	}

	// Works on a copy of the velocity, which the stages below change in turn: steam pack clamp,
	// choice of the limit, caps, edge probe. Negative y is up, so the limits on rising test for
	// values below a negative bound. A movement without body, definition or owner is left
	// untouched.
	void MovementSimulator::UpdatePostPhysics(MovementComponent& movement, float dt)
	{
		PhysicsComponent* physics = movement.physics;
		if (physics == nullptr || movement.definition == nullptr || movement.owner == nullptr)
			return;
		const MovementComponentDefinition& definition = *movement.definition;
		Entity& entity = *movement.owner;
		fpVector2 v = physics->motion.velocity;
		// With groundShake 0.25, walkSpeed 400 and speedFactor 1 this gives 300.
		const float walkLimit = (1.0f - movement.groundShake) * definition.walkSpeed * movement.speedFactor;
		const float maxRun = definition.maxRunSpeed;

		PlayerMovementComponent* player = movement.GetSiblingComponent<PlayerMovementComponent>();
		bool hooked = false;
		bool steam = false;
		bool hookJump = false;
		bool dash = false;
		if (player)
		{
			hooked = IsHookAttached(*player, 0);
			steam = player->steampackActive;
			hookJump = player->hookJumpTime > 0.0f;
			dash = player->pushTimer > 0.0f;
			if (steam && player->definition)
			{
				// Never below 1, so an upgrade value of 0 cannot shrink the top speed.
				float boost = 1.0f;
				if (world.persistent)
					boost = std::max(1.0f,
						world.persistent->upgrades.GetTierValues(MovementNames::SteamPackBoost()).value2);
				const fpVector2& maxSpeed = player->definition->steamPackMaxSpeed;
				// Sideways speed is capped both ways, vertical speed just upwards; falling stays
				// as it is.
				if (std::fabs(v.x) > maxSpeed.x * boost)
					v.x = std::copysign(maxSpeed.x * boost, v.x);
				if (v.y < -(maxSpeed.y * boost))
					v.y = -(maxSpeed.y * boost);
			}
		}

		float limit = walkLimit;
		if (definition.checkOnGround)
		{
			bool capFromRun = true;
			if (physics->inForceField)
			{
				// Walking with the push counts as no field at all; anything else
				// lets the field set the pace.
				const bool withThePush = player && physics->force.x * float(player->controlDirection.x) > 0.0f;
				if (!withThePush)
				{
					capFromRun = false;
					if (player)
					{
						// Counts how long the player has not been moving the way the controls
						// point. No direction held gives a product of 0 and counts as well.
						// UpdateAnimationInputs compares the time with slideStopMoveTime.
						if (float(player->controlDirection.x) * v.x > 0.0f)
							player->forcePushTime = 0.0f;
						else
							player->forcePushTime += dt;
					}
				}
			}
			if (capFromRun)
			{
				if (player)
					player->forcePushTime = 0.0f;
				// On the ground a runner's limit follows the real speed: with a walk limit of 300
				// and a top of 600, a speed of 450 sets 450. Once running ends it sinks step by
				// step towards the walk limit instead of dropping at once. Running in the air
				// matches neither branch, so the last value is kept.
				if (movement.running && movement.onGround)
					movement.runSpeed = std::min(std::max(std::fabs(v.x), walkLimit), maxRun);
				else if (!movement.running && movement.runSpeed > walkLimit)
					movement.runSpeed -= definition.runSpeedDeceleration * dt;
				if (movement.runSpeed > walkLimit)
					limit = movement.runSpeed;
			}
			if (!movement.onGround)
				limit *= 1.1f;
		}
		if (const PlayerComponent* carrier = movement.GetSiblingComponent<PlayerComponent>();
			carrier && carrier->carrying)
			limit *= carrier->maxSpeedMultiplier;

		if (std::fabs(v.x) < 0.5f)
			v.x = 0.0f;

		// Any one of these states lifts the sideways cap and the cap on a jump's rise together;
		// the limit for aimed jumps below still holds.
		const bool freeOfCaps = !hooked && !steam && !hookJump && !dash && !movement.keepAirSpeed &&
			physics->crusherPushTimer <= 0.0f && movement.inputLockTime <= 0.0f;
		if (freeOfCaps)
		{
			if (limit > 0.0f && std::fabs(v.x) > limit)
			{
				const float constant = definition.capSpeedDeclineConstant;
				const float linear = definition.capSpeedDeclineLinear;
				if (constant == 0.0f && linear == 0.0f)
					v.x = std::copysign(limit, v.x);
				else
				{
					// The excess melts away over time: 400 against a limit of 300 leaves 100, and
					// with linear 2, constant 50 and a step of 0.1 it drops by 25, giving 375. The
					// max keeps a large step from going below the limit.
					float excess = std::fabs(v.x) - limit;
					excess = std::max(0.0f, excess - (linear * excess + constant) * dt);
					v.x = std::copysign(limit + excess, v.x);
				}
			}
			CapJumpRise(movement, v);
		}
		// A jump aimed at a target below rises no faster than its limit.
		if (movement.jumping && v.y < -movement.jumpVelocityLimit)
			v.y = -movement.jumpVelocityLimit;

		if (movement.onGround && std::fabs(v.x) > 0.00001f && definition.checkEdgeTimer > 0.0f)
		{
			movement.edgeCheckTimer -= dt;
			if (movement.edgeCheckTimer <= 0.0f)
			{
				movement.edgeCheckTimer += definition.checkEdgeTimer;
				const bool aheadRight = definition.checkEdgeWithDirection ? entity.direction.x > 0.0f : v.x > 0.0f;
				const float left = entity.position.x + entity.bounds.x;
				const float top = entity.position.y + entity.bounds.y;
				const float d = definition.checkEdgeDistance;
				// A one-unit square just past the leading side and below the feet: with left 100,
				// width 80 and distance 10 it starts at x 190 going right and at 90 going left.
				// Nothing hard there means an edge.
				const fpRect probe = aheadRight
					? fpRect{left + entity.bounds.width + d, top + entity.bounds.height + d, 1.0f, 1.0f}
					: fpRect{left - d, top + entity.bounds.height + d, 1.0f, 1.0f};
				if (!collection.GetPhysicsSimulator().TestArea(HardMask, probe))
					collection.GetBehaviorSimulator().RaiseEvents(entity.id, AtEdgeEvent);
			}
		}

		// Written after the edge event, so anything put into motion.velocity since the copy was
		// taken is lost.
		physics->motion.velocity = v;
		movement.groundShake = 0.0f;
		movement.staggerAmplitude = 0.0f;
		movement.staggerRate = 0.0f;
		UpdateAnimationInputs(movement, v);
	}

	// Keeps the player's last six recorded sideways speeds in a ring: after slot 5 the index
	// returns to 0. Nothing is written during a jump, if the definition has a cooldown, or while
	// the reset timer runs, so the speeds from before stay readable.
	void MovementSimulator::RecordSpeedHistory()
	{
		LevelState& level = world.levelState;
		const Entity* playerEntity =
			level.playerId != 0 ? level.entitySystem.GetComponent<Entity>(level.playerId) : nullptr;
		PlayerMovementComponent* player =
			playerEntity ? playerEntity->GetComponentIfPresent<PlayerMovementComponent>() : nullptr;
		if (player == nullptr || player->movement == nullptr || player->physics == nullptr || !player->definition)
			return;
		const MovementComponent& movement = *player->movement;
		const bool jumpFreezes = player->definition->resetSpeedHistoryCooldown > 0.0f && movement.jumping;
		if (jumpFreezes || player->speedHistoryResetTimer > 0.0f)
			return;
		float speed = std::fabs(player->physics->motion.velocity.x);
		// Speed gained without running counts up to the walk speed at most: 420 at a walk speed of
		// 300 is stored as 300.
		if (!movement.running && movement.definition)
			speed = std::min(speed, movement.definition->walkSpeed);
		const int32_t index = std::clamp(player->speedHistoryIndex, 0, 5);
		player->speedHistory[std::size_t(index)] = speed;
		player->speedHistoryIndex = (index + 1) % 6;
	}

	void MovementSimulator::UpdateAnimationInputs(MovementComponent& movement, const fpVector2& v)
	{
		AnimationComponent* animation = movement.GetSiblingComponent<AnimationComponent>();
		if (animation == nullptr)
			return;
		AnimationSimulator& animations = collection.GetAnimationSimulator();
		const PhysicsComponent* physics = movement.physics;
		const float speed = std::fabs(v.x);
		const bool inLiquid = physics && physics->liquid != 0;
		const bool onGround = movement.onGround;

		animations.SetInput(MovementNames::InLiquid(), inLiquid, *animation);
		animations.SetInput(MovementNames::OnGround(), onGround, *animation);
		animations.SetInput(MovementNames::Walking(), speed >= 4.0f, *animation);
		animations.SetInput(MovementNames::Running(), movement.running, *animation);

		const PlayerMovementComponent* player = movement.GetSiblingComponent<PlayerMovementComponent>();
		if (player == nullptr)
		{
			const int32_t facing = movement.owner ? SignOf(movement.owner->direction.x) : 0;
			animations.SetInput(MovementNames::Slide(), onGround && SignOf(v.x) != facing, *animation);
		}
		else
		{
			animations.SetInput(MovementNames::OnLadder(), player->ladder != 0, *animation);
			const int32_t look = player->controlDirection.x;
			const bool inField = physics && physics->inForceField;
			bool slide = false;
			if (onGround)
			{
				slide = (inField && std::fabs(physics->force.x) > 100.0f) || movement.staggerTime > 0.0f;
				const float walkSpeed = movement.definition ? movement.definition->walkSpeed : 0.0f;
				// Controls that go along with the motion at over 0.666 of the walk speed cancel
				// the slide: at 300 the bound is 199.8. Holding left while moving left gives a
				// positive product too.
				if (look != 0 && float(look) * v.x > 0.666f * walkSpeed)
					slide = false;
			}
			animations.SetInput(MovementNames::Slide(), slide, *animation);
			const float slideStop = player->definition ? player->definition->slideStopMoveTime : 0.0f;
			// Replaces the Walking value set from the speed above: in a field or a stagger the
			// motion need not come from the legs, so the held direction decides.
			if (inField)
				animations.SetInput(MovementNames::Walking(), look != 0 && player->forcePushTime <= slideStop,
					*animation);
			else if (movement.staggerTime > 0.0f)
				animations.SetInput(MovementNames::Walking(), look != 0, *animation);
		}

		if (!onGround)
		{
			if (player)
			{
				animations.SetInput(MovementNames::WallGliding(), player->wallSide != 0, *animation);
				animations.SetInput(MovementNames::SteamPack(),
					(player->steampackActive && player->steampackThrusting) || player->featherFalling, *animation);
			}
			animations.SetInput(MovementNames::Falling(), v.y > 0.0f, *animation);
		}
		else
		{
			// Cleared here because the airborne branch that sets them does not run on the ground.
			animations.SetInput(MovementNames::WallGliding(), false, *animation);
			animations.SetInput(MovementNames::Falling(), false, *animation);
			animations.SetInput(MovementNames::SteamPack(), false, *animation);
		}

		const bool standing = onGround && speed < 4.0f;
		bool look = standing && inLiquid;
		if (const DropShadowComponent* shadow = movement.GetSiblingComponent<DropShadowComponent>();
			shadow && shadow->definition && shadow->definition->enableEdgeAnimation)
		{
			animations.SetInput(MovementNames::EdgeFront(), standing && shadow->edgeAhead, *animation);
			// Ahead wins when both sides are open, so the two inputs are never true together.
			animations.SetInput(MovementNames::EdgeBehind(), standing && shadow->edgeBehind && !shadow->edgeAhead,
				*animation);
			look = look || (standing && (shadow->edgeAhead || shadow->edgeBehind));
		}
		animations.SetInput(MovementNames::Look(), look, *animation);
	}
}
