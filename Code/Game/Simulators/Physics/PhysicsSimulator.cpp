/*
 * Builds the physics world of a level and steps its bodies. The constructor sets up the cell grid
 * if there is none, the physics system over it and the still bodies for the level's bounds and
 * tiles, then listens for physics components being added and removed. Each update takes the listed
 * components through timers, body step, liquid, downward direction and fall distance, and runs
 * conveyors and force generators after them all. Liquid state is kept on the component between
 * steps, so that entering, staying and leaving can be told apart.
 */
#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "Common/Engine/CellSystem.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/DirectionMode.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Physics/MotionState.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Physics/Shapes.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{
		// The size in tiles of the level's foreground layer; 0 by 0 without one.
		iVector2 LevelSizeInTiles(const LevelState& level)
		{
			const LevelTilemap& map = level.level;
			if (map.foregroundIndex < 0 || map.foregroundIndex >= static_cast<int32_t>(map.layers.size()) ||
				!map.layers[map.foregroundIndex])
				return {0, 0};
			const TilemapLayer& layer = *map.layers[map.foregroundIndex];
			return {layer.width, layer.height};
		}

		const LiquidDefinition& LiquidOf(const LiquidComponent& liquid)
		{
			const mapped_const_string_ref type = liquid.definition ? liquid.definition->type : mapped_const_string_ref();
			return DefinitionTable<LiquidDefinition>::Instance().Get(type);
		}
	}

	PhysicsSimulator::PhysicsSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world), level_(world.levelState), thrownLastFrame_(1.0f, 11),
		  thrownThisFrame_(1.0f, 11)
	{
		{
			const DebugSwitchKey physics(DebugSwitchKey::Toggle, "physics", "game debug");
			const DebugSwitchKey forces(DebugSwitchKey::Toggle, "showForceGeneration", "game debug");
			(void)physics;
			(void)forces;
		}

		// A simulator built again over the same level takes the old world
		// objects out of the grid before their system goes.
		RemoveWorldObjects();
		// The query list starts with room for a busy area's objects: the
		// first large query comes while the level plays.
		scratchObjects_.reserve(64);

		const iVector2 tiles = LevelSizeInTiles(level_);
		// The level's cell grid is kept by the cell simulation; until it is
		// there the physics makes one over the level's area.
		if (!level_.cellSystem)
		{
			// A level of 20 by 10 tiles gives an area of 2400 by 1200. The minimum of one tile
			// keeps the area from being empty when there is no foreground layer.
			const fpRect area{0.0f, 0.0f, static_cast<float>(std::max(tiles.x, 1)) * 120.0f,
				static_cast<float>(std::max(tiles.y, 1)) * 120.0f};
			level_.cellSystem = std::make_shared<CellSystem>(fpVector2{480.0f, 480.0f}, area, -1.0f);
		}
		level_.physicsSystem = std::make_unique<PhysicsSystem>(level_.cellSystem);
		PhysicsSystem& physics = *level_.physicsSystem;

		const LevelDefinition* definition = level_.level.definition;
		if (definition && definition->hasPhysicalBounds)
		{
			// The world bodies have no entity behind them, so they point at the shared still
			// motion and position.
			level_.boundsBody = std::make_unique<PhysicalObject>(&StillMotion(), &StillPosition(), -2);
			const fpRect rect{
				0.0f, 0.0f, static_cast<float>(tiles.x) * 120.0f, static_cast<float>(tiles.y) * 120.0f};
			level_.boundsBody->AddBody(ShapeRef(new BoundsShape(rect)), CollisionType::WorldBounds, 0);
			physics.AttachObject(*level_.boundsBody);
		}
		else
			level_.boundsBody.reset();

		level_.tileMapBody = std::make_unique<PhysicalObject>(&StillMotion(), &StillPosition(), -1);
		level_.tileMapBody->AddBody(ShapeRef(new TilemapShape(&level_.tileFlags)), CollisionType::Tilemap, 0);
		physics.AttachObject(*level_.tileMapBody);

		ComponentTypeSlot& slot = level_.entitySystem.GetSlot<PhysicsComponent>();
		connections_.push_back(slot.added.Connect(
			[this](IEntityComponent& component) { OnPhysicsComponentAdded(static_cast<PhysicsComponent&>(component)); }));
		connections_.push_back(slot.removed.Connect([this](IEntityComponent& component) {
			OnPhysicsComponentRemoved(static_cast<PhysicsComponent&>(component));
		}));
	}

	PhysicsSimulator::~PhysicsSimulator()
	{
		// The handlers hold a plain pointer to this simulator, so they must be disconnected before
		// it is gone; a component added or removed later would otherwise call into a destroyed
		// object.
		connections_.clear();
	}

	void PhysicsSimulator::RemoveWorldObjects()
	{
		if (!level_.physicsSystem)
			return;
		// A body without a cell system is not in a grid and is passed over.
		if (level_.boundsBody && level_.boundsBody->cellSystem)
			level_.physicsSystem->RemoveObject(*level_.boundsBody);
		if (level_.tileMapBody && level_.tileMapBody->cellSystem)
			level_.physicsSystem->RemoveObject(*level_.tileMapBody);
	}

	MotionState& PhysicsSimulator::StillMotion()
	{
		// One object serves all bodies built on it, across simulators too. It must stay unchanged,
		// since a write would reach the world bounds and the tile map alike.
		static MotionState motion;
		return motion;
	}

	fpVector2& PhysicsSimulator::StillPosition()
	{
		static fpVector2 position;
		return position;
	}

	fpVector2 PhysicsSimulator::Gravity(float multiplier)
	{
		// Without loaded constants there is no gravity at all.
		const fpVector2 gravity = Constants::Current ? Constants::Current->gravity : fpVector2{};
		return {gravity.x * multiplier, gravity.y * multiplier};
	}

	fpRect PhysicsSimulator::WorldBounds(const Entity& entity)
	{
		return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
			entity.bounds.height};
	}

	bool PhysicsSimulator::IsGridCellValid(const PhysicsComponent& component)
	{
		return component.attachedCell.x >= 0 && component.attachedCell.y >= 0;
	}

	fpVector2 PhysicsSimulator::GetFallDirection(const PhysicsComponent& component) const
	{
		const fpVector2 down = component.definition ? component.definition->downward : fpVector2{0.0f, 1.0f};
		const Entity* entity = component.owner;
		if (!entity)
			return down;
		if (entity->directionMode == static_cast<int32_t>(DirectionMode::Rotate))
		{
			// Turns the defined downward vector by the entity's angle. With down (0, 1) and a
			// direction of (0, 1) the angle is 90 degrees and the result is (-1, 0); a direction
			// of (1, 0) leaves it as it is.
			float angle = std::atan2(entity->direction.y, entity->direction.x);
			if (angle < 0.0f)
				angle += 2.0f * std::numbers::pi_v<float>;
			const float c = std::cos(angle);
			const float s = std::sin(angle);
			return {down.x * c - down.y * s, down.y * c + down.x * s};
		}
		// Flipping mirrors only the sideways part: (0.5, 1) with a direction of (-1, 0) becomes
		// (-0.5, 1). A zero x is left out because it would wipe that part away.
		if (entity->directionMode == static_cast<int32_t>(DirectionMode::Flip) && entity->direction.x != 0.0f)
			return {down.x * entity->direction.x, down.y};
		return down;
	}

	void PhysicsSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		PhysicsSystem& physics = *level_.physicsSystem;
		physics.SetDebugReport(switches.physics != 0);

		if (level_.updateList)
		{
			const bool inCutscene = collection.IsInCutscene();
			ComponentListHandle list = ComponentList::Filter<PhysicsComponent>(level_.updateList);
			for (const ComponentList::Entry& entry : *list)
				UpdateComponent(entry.Get<PhysicsComponent>(), dt, inCutscene);
			// Back to the pool, so that the next frame's list allocates nothing.
			ComponentList::Release(list);
		}

		physics.ReportDebugCounts();
		// These two run once all listed bodies have stepped, and also when there is no update
		// list.
		UpdateConveyors(dt);
		UpdateForceGenerators(dt);
	}

	void PhysicsSimulator::UpdateComponent(PhysicsComponent& component, float dt, bool inCutscene)
	{
		// Cleared ahead of the early returns, so that a component skipped below does not keep the
		// flag from an earlier step.
		component.inForceField = false;
		Entity* entity = component.owner;
		PhysicalObject* object = component.physicalObject.get();
		if (!entity || !object || !component.definition)
			return;
		const PhysicsComponentDefinition& definition = *component.definition;
		// In a cutscene only entities with the script flag are held. Their timers below stand
		// still as well, not just their bodies.
		if ((inCutscene && entity->scriptFlag) || definition.disableUpdate)
			return;

		// With a movement component, resting follows the ground contact. Without one, a block at
		// zero velocity keeps the value it had, and anything else loses it.
		MovementComponent* movement = entity->GetComponentIfPresent<MovementComponent>();
		if (movement)
			component.resting = movement->onGround;
		else if ((definition.collisionType & CollisionType::Block) == 0 || !component.motion.velocity.IsZero())
			component.resting = false;

		component.forceGeneratorCountdown = std::max(component.forceGeneratorCountdown - dt, 0.0f);
		// A crusher's shove wears off: while its time lasts the body slides
		// free of its speed caps and friction.
		component.crusherPushTimer = std::max(component.crusherPushTimer - dt, 0.0f);
		if (component.bounceCooldown > 0.0f)
			component.bounceCooldown -= dt;
		component.declumpTimer -= dt;
		Declumpify(component);

		const fpVector2 before = entity->position;
		component.bodyPosition = before;
		// Support and conveyor contact are cleared before the step, so that values from the last
		// one do not linger.
		object->supportObject = nullptr;
		object->onConveyor = false;
		level_.physicsSystem->StepObject(*object, dt);
		// This is the distance really covered, after collisions: a blocked body has moved nothing
		// even if it still has velocity. The fall distance below depends on that difference.
		const fpVector2 moved = entity->position - before;

		// Liquid is looked for after the step, so that the overlap is tested at the new position.
		if (definition.liquidCollision)
			UpdateLiquid(component, *entity, dt);

		if (!moved.IsZero() && definition.forceUpdateOnMove)
			collection.GetEntitySimulator().ForceUpdate(*entity);

		fpVector2 down;
		if (definition.downwardFromRotation)
		{
			down = entity->direction.Normalized();
			if (definition.downwardFromRotationOffset != 0.0f)
			{
				// The offset is in degrees: a direction of (1, 0) with an offset of 90 gives (0,
				// 1).
				const float angle = definition.downwardFromRotationOffset * std::numbers::pi_v<float> / 180.0f;
				const float c = std::cos(angle);
				const float s = std::sin(angle);
				down = {down.x * c - down.y * s, down.x * s + down.y * c};
			}
		}
		else if (definition.fallDirectionIgnoreRotation)
			down = definition.downward;
		else
			down = GetFallDirection(component);
		component.downDirection = down;

		bool onLadder = false;
		if (entity->id == level_.playerId)
			if (const PlayerMovementComponent* player = entity->GetComponentIfPresent<PlayerMovementComponent>())
				onLadder = player->ladder != 0;
		const float movedDown = Dot(moved, down);
		// A fall counts only while the body has downward speed and really moves down. A step of 6
		// units down adds 6; landing gives no movement and clears the sum, as does a ladder. The
		// test on dt keeps a step of zero length, in which nothing can move, from ending the fall.
		if (Dot(component.motion.velocity, down) <= 0.5f || (movedDown <= 0.0f && dt > 0.0f) || onLadder)
			component.fallDistance = 0.0f;
		else
			component.fallDistance += movedDown;

		// At zero velocity the entity keeps its last direction, as there is none to take over.
		if (definition.directionFromVelocity && !component.motion.velocity.IsZero())
			collection.GetEntitySimulator().SetDirection(*entity, component.motion.velocity.Normalized());

		if (switches.physics && IsGridCellValid(component))
		{
			const fpRect cell{static_cast<float>(component.attachedCell.x) * 120.0f,
				static_cast<float>(component.attachedCell.y) * 120.0f, 120.0f, 120.0f};
			GetDebugDraw().AddFill(cell, 0.0f, Color32{0x18, 0x48, 0x60, 0x60});
		}
	}

	void PhysicsSimulator::UpdateLiquid(PhysicsComponent& component, Entity& entity, float dt)
	{
		const PhysicsComponentDefinition& definition = *component.definition;
		PhysicalObject& object = *component.physicalObject;
		liquidComponents_.clear();
		// A liquid body does not look for other liquids. The list is a member used again for each
		// entity, hence the clearing before the query.
		const bool found = definition.collisionType != CollisionType::Liquid &&
			QueryArea(CollisionType::Liquid, WorldBounds(entity), liquidComponents_);
		if (!found)
		{
			// The liquid time carries a sign: it counts down from 0 while the body is dry and up
			// from 0 while it is in liquid. After 0.4 seconds dry it stands at -0.4.
			if (component.liquid == 0)
				component.liquidTime = std::min(component.liquidTime - dt, 0.0f);
			else
				LeaveLiquid(component, entity);
			return;
		}

		// Where liquids overlap, only the first one found has an effect.
		Entity* liquidEntity = liquidComponents_.front()->owner;
		LiquidComponent* liquid = liquidEntity ? liquidEntity->GetComponentIfPresent<LiquidComponent>() : nullptr;
		if (!liquid)
		{
			VEK_LOG_WARNING("Found a liquid without a LiquidComponent.");
			return;
		}
		const LiquidDefinition& type = LiquidOf(*liquid);
		const Constants::LiquidSplash splash =
			Constants::Current ? Constants::Current->liquidSplash : Constants::LiquidSplash{};

		if (liquidEntity->id != component.liquid)
		{
			// With an enter cooldown of 0.3, a body dry for 0.4 seconds splashes and one that
			// hopped out for 0.1 does not. It must also be moving down.
			if (component.liquidTime <= -splash.enterCooldown && component.motion.velocity.y > 0.0f)
				SpawnLiquidEffect(entity, *liquid, type.enterEffect);
			// This also clears the effect's id, so that the block below can start the inside
			// effect of the new liquid.
			StopInsideEffect(component);
			component.liquid = liquidEntity->id;
		}
		if (entity.HasComponent<HealthComponent>() && !definition.prohibitInsideLiquidEffect &&
			component.liquidEffectEntity == 0 && !type.insideEffect.empty())
		{
			if (Entity* effect =
					collection.GetBirthSimulator().SpawnEntity(type.insideEffect, entity.position, {1.0f, 0.0f}))
				component.liquidEffectEntity = effect->id;
		}

		// The first step in liquid lifts a negative time to 0, so the time spent dry does not
		// shorten the time counted inside.
		component.liquidTime = std::max(component.liquidTime + dt, 0.0f);
		// Cleared in each step in liquid, so that a fall does not build up there; the update can
		// add only this step's movement afterwards.
		component.fallDistance = 0.0f;
		// The body has already stepped, so both factors take hold from the next step on. They stay
		// until leaving the liquid sets them back to 1.
		object.dragFactor = definition.liquidsResistanceMultiplier * type.airResistanceMultiplier;
		object.gravityFactor = type.gravityMultiplier;
		if (type.maxSpeed > 0.0f)
		{
			fpVector2& velocity = component.motion.velocity;
			// Each axis is capped by itself: with a limit of 100, (150, -300) becomes (100, -100).
			// A limit of 0 means no cap.
			velocity.x = std::clamp(velocity.x, -type.maxSpeed, type.maxSpeed);
			velocity.y = std::clamp(velocity.y, -type.maxSpeed, type.maxSpeed);
		}
		if (component.liquidEffectEntity != 0)
			if (Entity* effect = level_.entitySystem.GetComponent<Entity>(component.liquidEffectEntity))
				collection.GetEntitySimulator().SetPosition(*effect, entity.position);
	}

	// Needs a component with a physical object, which the update has checked. If the liquid's
	// entity no longer exists, the effect and impulse are skipped but the state is still reset.
	void PhysicsSimulator::LeaveLiquid(PhysicsComponent& component, Entity& entity)
	{
		if (component.liquid == 0)
			return;
		Entity* liquidEntity = level_.entitySystem.GetComponent<Entity>(component.liquid);
		if (LiquidComponent* liquid = liquidEntity ? liquidEntity->GetComponentIfPresent<LiquidComponent>() : nullptr)
		{
			const float exitCooldown = Constants::Current ? Constants::Current->liquidSplash.exitCooldown : 0.0f;
			// A body that only touched the liquid briefly leaves without an exit effect, and
			// without the impulse that a jumping player gets.
			if (component.liquidTime >= exitCooldown)
			{
				const LiquidDefinition& type = LiquidOf(*liquid);
				SpawnLiquidEffect(entity, *liquid, type.exitEffect);
				const MovementComponent* movement = entity.GetComponentIfPresent<MovementComponent>();
				if (entity.id == level_.playerId && movement && movement->jumping)
					AddImpulse({0.0f, type.exitImpulse}, component);
			}
		}
		component.liquidTime = 0.0f;
		component.liquid = 0;
		component.physicalObject->dragFactor = 1.0f;
		component.physicalObject->gravityFactor = 1.0f;
		StopInsideEffect(component);
	}

	void PhysicsSimulator::StopInsideEffect(PhysicsComponent& component)
	{
		if (component.liquidEffectEntity == 0)
			return;
		// The effect is switched off, not removed here. Its id is forgotten either way, so that
		// the next liquid can spawn a new one.
		if (Entity* effect = level_.entitySystem.GetComponent<Entity>(component.liquidEffectEntity))
			collection.GetEffectSimulator().SetEffectsActive(*effect, false);
		component.liquidEffectEntity = 0;
	}
}
