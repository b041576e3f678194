// The spawner step of the birth simulator: timing, triggers, placement and
// the spawn itself.
#include "Game/Simulators/Birth/BirthSimulator.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/World/Level/EntityPlacement.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// The behaviour event a fresh spawn hears.
		constexpr uint32_t SpawnEvent = 2048;
		// Edge of a square tile in world units; dividing a position by it and flooring gives the
		// tile index.
		constexpr float TileSize = 120.0f;
	}

	void BirthSimulator::ConnectSpawners()
	{
		spawnerConnections_.push_back(world.levelState.entitySystem.GetSlot<SpawnerComponent>().added.Connect(
			CastedEntityEvent<SpawnerComponent>::Call(*this, &BirthSimulator::OnSpawnerAdded)));
	}

	// Stretches the spawner's cell rectangle along the way it faces, from the tile ahead of it to
	// the last one before a hard tile, then has the cell grid file the entity again.
	void BirthSimulator::OnSpawnerAdded(SpawnerComponent& spawner)
	{
		Entity* entity = spawner.owner;
		if (!entity)
			return;
		if (spawner.alwaysUpdate)
			collection.GetEntitySimulator().SetAlwaysUpdate(*entity, true);

		CellComponent* cell = entity->GetComponentIfPresent<CellComponent>();
		if (!cell)
			return;
		// Truncation leaves a step only where a component reaches a full 1: {0, -1} stays {0, -1},
		// while {0.7, 0.7} becomes {0, 0}.
		const iVector2 step{MathTools::TruncateToInt(entity->direction.x), MathTools::TruncateToInt(entity->direction.y)};
		// A spawner facing off the axes has no strip to walk along: its cell
		// rectangle stays as it is.
		if (step.x == 0 && step.y == 0)
			return;
		const fpVector2 centre = BoundsCentreOf(*entity);
		// Flooring comes first because truncation alone rounds toward zero: x = -30 gives -0.25
		// and must land in tile -1, not tile 0.
		const iVector2 tile{MathTools::TruncateToInt(std::floor(centre.x / TileSize)), MathTools::TruncateToInt(std::floor(centre.y / TileSize))};
		const iVector2 start{tile.x + step.x, tile.y + step.y};
		iVector2 stop{0, 0};
		collection.GetLevelSimulator().WalkUntilHardTile(stop, start, step);
		// The walk's stop is taken as the blocking tile, so the strip ends one step back. With
		// start 5, stop 9 and step 1, end is 8, and the strip runs from 600 to 1080.
		const iVector2 end{stop.x - step.x, stop.y - step.y};
		const float left = static_cast<float>(std::min(start.x, end.x)) * TileSize;
		const float top = static_cast<float>(std::min(start.y, end.y)) * TileSize;
		const float right = static_cast<float>(std::max(start.x, end.x) + 1) * TileSize;
		const float bottom = static_cast<float>(std::max(start.y, end.y) + 1) * TileSize;
		cell->boundsOverride = {left, top, right - left, bottom - top};
		// Refiling has to follow the new rectangle, or the grid would keep the entity under its
		// old one.
		collection.GetCellSimulator().RefileEntity(*entity);
	}

	void BirthSimulator::UpdateSpawners(float step)
	{
		if (!world.levelState.updateList)
			return;
		const ComponentListHandle spawners = ComponentList::Filter<SpawnerComponent>(world.levelState.updateList);
		for (const ComponentList::Entry& entry : *spawners)
			UpdateSpawner(entry.Get<SpawnerComponent>(), step);
	}

	// Works in three stages: the timing fills pendingSpawns, the loop turns those into triggers,
	// and a delay left by TriggerSpawner is counted down to the actual spawn.
	void BirthSimulator::UpdateSpawner(SpawnerComponent& spawner, float step)
	{
		if (!spawner.definition || !spawner.owner)
			return;
		// An inactive spawner stops here, so its timers and even a running delay stand still until
		// it is active again.
		if ((collection.IsInCutscene() && spawner.owner->scriptFlag) || !spawner.active)
			return;
		const SpawnerComponentDefinition& definition = *spawner.definition;

		if (definition.useGlobalTime || spawner.forceGlobalTimer)
		{
			// Only a positive override counts on the global clock; the local timer below accepts
			// any value other than zero.
			const float interval = spawner.intervalOverride > 0.0f ? spawner.intervalOverride : definition.intervalMin;
			const double period = double(definition.activeTime) + interval;
			// A period of no length has no beat to follow.
			if (period > 0.0 && std::isfinite(period))
			{
				const double offset = double(spawner.phase) * period;
				// The phase is a fraction of the period, and a burst starts when the shifted clock
				// enters a new period. With period 4 and phase 0.25 the offset is 1: going from
				// 2.9 to 3.1 moves 3.9 / 4 to 4.1 / 4, so the whole part steps from 0 to 1.
				if (std::trunc((previousTime + offset) / period) != std::trunc((time + offset) / period))
					spawner.pendingSpawns = definition.spawnsPerActiveTime;
			}
		}
		else
		{
			if (!spawner.inActivePeriod)
			{
				spawner.timer -= step;
				if (spawner.timer <= 0.0f)
				{
					spawner.inActivePeriod = true;
					spawner.timer = definition.activeTime;
					// A zero spawn timer lets the first spawn of the period go out in this same
					// update.
					spawner.spawnTimer = 0.0f;
					spawner.pendingSpawns = definition.spawnsPerActiveTime;
				}
			}
			if (spawner.inActivePeriod)
			{
				spawner.timer -= step;
				if (spawner.timer < 0.0f)
				{
					const float pause = spawner.intervalOverride != 0.0f
						? spawner.intervalOverride
						: GetRandom().NextRange(definition.intervalMin, definition.intervalMax);
					// The loop below still runs in this update, so spawns already pending can go
					// out even when the spawner is deactivated here.
					spawner.inActivePeriod = false;
					spawner.timer = pause;
					if (definition.deactivateAfterActiveTime)
						spawner.active = false;
				}
			}
		}

		// Stopping at zero drops the overshoot, so a long step does not cause a burst of catch-up
		// spawns.
		spawner.spawnTimer = std::max(spawner.spawnTimer - step, 0.0f);
		while (spawner.pendingSpawns > 0 && spawner.spawnTimer <= 0.0f)
		{
			TriggerSpawner(spawner);
			spawner.pendingSpawns -= 1;
			// Spreads the spawns over the active time: 4 spawns in 2 seconds come 0.5 apart. The
			// test also prevents a division by zero, and with an active time of 0 all pending
			// spawns go out at once.
			if (definition.spawnsPerActiveTime > 0)
				spawner.spawnTimer += definition.activeTime / static_cast<float>(definition.spawnsPerActiveTime);
		}

		if (spawner.delay > 0.0f)
		{
			spawner.delay -= step;
			if (spawner.delay < 0.0f)
				SpawnFromSpawner(spawner);
		}
	}

	// Needs a definition and an owner, which UpdateSpawner has checked. A refused trigger is still
	// used up, because the caller lowers pendingSpawns either way.
	void BirthSimulator::TriggerSpawner(SpawnerComponent& spawner)
	{
		if (spawner.maxCount > 0 && spawner.FindFreeSlot() < 0)
			return;
		const SpawnerComponentDefinition& definition = *spawner.definition;
		Entity& entity = *spawner.owner;
		// With a delay, the animation, sound and effect below play now and the entity comes later.
		// Without one, a failed spawn suppresses all three.
		if (definition.spawnDelay > 0.0f)
			spawner.delay = definition.spawnDelay;
		else if (!SpawnFromSpawner(spawner))
			return;

		if (entity.HasComponent<AnimationComponent>())
			collection.GetAnimationSimulator().TriggerEntityInput(entity.id, definition.spawnAnimation);
		if (!definition.triggerSound.empty())
		{
			LevelState::AudioRequest request;
			request.cue = definition.triggerSound;
			request.position = BoundsCentreOf(entity);
			world.levelState.QueueAudioRequest(request);
		}
		if (!definition.triggerEffect.empty())
			SpawnEntity(definition.triggerEffect, ComputeSpawnPlacement(spawner).point, entity.direction);
	}

	// Gives the spawn point before any centring of the body; the trigger effect uses it as it is,
	// while SpawnFromSpawner shifts it by the body's box.
	BirthSimulator::SpawnPlacement BirthSimulator::ComputeSpawnPlacement(const SpawnerComponent& spawner) const
	{
		const SpawnerComponentDefinition& definition = *spawner.definition;
		const Entity& entity = *spawner.owner;
		SpawnPlacement placement;
		if (definition.fixedDirection.x != 0.0f || definition.fixedDirection.y != 0.0f)
			placement.direction = definition.fixedDirection;
		else
		{
			const float a = definition.angleOffset;
			const fpVector2 d = entity.direction;
			// Turns the owner's direction by angleOffset in radians: {1, 0} turned by half of pi
			// becomes {0, 1}.
			placement.direction = {d.x * std::cos(a) - d.y * std::sin(a), d.y * std::cos(a) + d.x * std::sin(a)};
		}
		const float theta = std::atan2(placement.direction.y, placement.direction.x);
		const fpVector2 o = definition.offset;
		// Only the angle of the direction is used, so its length does not scale the offset. An
		// offset of {60, 0} with direction {0, 1} puts the point 60 below the owner's position.
		placement.point = {entity.position.x + o.x * std::cos(theta) - o.y * std::sin(theta),
			entity.position.y + o.y * std::cos(theta) + o.x * std::sin(theta)};
		return placement;
	}

	bool BirthSimulator::SpawnFromSpawner(SpawnerComponent& spawner)
	{
		// Checked again although TriggerSpawner did so, because a delayed spawn arrives later and
		// the slots may have filled meanwhile.
		const int32_t slot = spawner.FindFreeSlot();
		if (spawner.maxCount > 0 && slot < 0)
			return false;
		const SpawnerComponentDefinition& definition = *spawner.definition;
		Entity& owner = *spawner.owner;

		mapped_const_string_ref name = definition.entity;
		if (!spawner.entityOverride.empty())
			name = spawner.entityOverride;
		else if (!definition.directionalOverrides.empty())
		{
			// A direction without an entry keeps the definition's own entity.
			const auto entry = definition.directionalOverrides.find(AlignmentFromDirection(owner.direction));
			if (entry != definition.directionalOverrides.end())
				name = entry->second;
		}

		const EntityDefinition* type = DefinitionTable<EntityDefinition>::Instance().Find(name);
		const PhysicsComponentDefinition* body = type ? FirstComponentRecord<PhysicsComponent>(*type) : nullptr;
		// An unknown type or one without a body gets an empty box, which leaves the spawn point
		// unshifted.
		const fpRect b = body ? body->bounds : fpRect{};
		// For a box of {-30, -80, 60, 80} the box centre lies at {0, -40} from the position, so
		// the point moves by +40 in y.
		SpawnPlacement placement = ComputeSpawnPlacement(spawner);
		// The spawned body is centred on the spawn point.
		placement.point = {placement.point.x - (b.x + b.width / 2.0f), placement.point.y - (b.y + b.height / 2.0f)};

		Entity* spawned = nullptr;
		if (definition.isProjectile)
		{
			// The projectile branch makes neither the overlap test nor the FinishSpawn call of the
			// other branch.
			ProjectileComponent* projectile = collection.GetProjectileSimulator().Fire(
				name, owner.id, mapped_const_string_ref{}, placement.point, placement.direction);
			if (!projectile)
				return false;
			spawned = projectile->owner;
		}
		else
		{
			// The overlap test needs a body on both sides; a spawner without physics creates its
			// entity even where the space is taken.
			PhysicsComponent* ownBody = owner.GetComponentIfPresent<PhysicsComponent>();
			if (body && ownBody &&
				collection.GetPhysicsSimulator().QueryCells(
					body->collideWith, {placement.point.x + b.x, placement.point.y + b.y, b.width, b.height}, ownBody))
				return false;
			spawned = CreateEntity(name, placement.point, placement.direction);
			if (!spawned)
				return false;
			FinishSpawn(*spawned);
		}

		if (spawned)
		{
			spawned->forceNotPersistent = true;
			if (PhysicsComponent* physics = spawned->GetComponentIfPresent<PhysicsComponent>())
				collection.GetPhysicsSimulator().SetIgnoredObject(*physics, owner.id);
			if (const BehaviorComponent* behavior = spawned->GetComponentIfPresent<BehaviorComponent>();
				behavior && behavior->enabled)
				collection.GetBehaviorSimulator().RaiseEvents(spawned->id, SpawnEvent);
			if (DropComponent* drop = spawned->GetComponentIfPresent<DropComponent>())
			{
				// The flags sit on this entity's component, not on its definition, so other
				// entities of the type keep their drops.
				drop->disableXpDrop = true;
				drop->disableResourceDrop = true;
			}
			if (spawner.forceUpdateSpawned)
				collection.GetEntitySimulator().SetAlwaysUpdate(*spawned, true);
			// The slot is filled only after success, so a failed attempt leaves it free.
			if (slot >= 0)
				spawner.livingSpawns[static_cast<std::size_t>(slot)] = spawned->id;
		}

		if (!definition.spawnSound.empty())
		{
			// This sound goes with the actual spawn, after any delay, whereas triggerSound is
			// queued at the trigger.
			LevelState::AudioRequest request;
			request.cue = definition.spawnSound;
			request.position = BoundsCentreOf(owner);
			world.levelState.QueueAudioRequest(request);
		}
		if (!definition.spawnEffect.empty())
			SpawnEntity(definition.spawnEffect, owner.position, owner.direction);
		return true;
	}
}
