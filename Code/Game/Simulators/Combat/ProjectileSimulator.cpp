#include "Game/Simulators/Combat/ProjectileSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Physics/Contact.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Combat/NoiseSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{
		constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
		constexpr float TileSize = 120.0f;

		float Length(const fpVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
		float DotOf(const fpVector2& a, const fpVector2& b) { return a.x * b.x + a.y * b.y; }
		// The zero vector stays zero: no NaN reaches a body.
		fpVector2 Unit(const fpVector2& v)
		{
			const float length = Length(v);
			return length > 0.0f ? fpVector2{v.x / length, v.y / length} : fpVector2{0.0f, 0.0f};
		}
		// The program's seeded generator; before start-up (tools, tests) the
		// random parts stay 0.
		float NextUnit()
		{
			Random* random = GetGlobalRandom();
			return random ? random->NextUnit() : 0.0f;
		}
		fpVector2 Facing(const Entity& entity)
		{
			return entity.direction.x == 0.0f && entity.direction.y == 0.0f ? fpVector2{1.0f, 0.0f} : entity.direction;
		}
		bool IsEmpty(const DamageParameters& damage)
		{
			return damage.amount == 0.0f && damage.percentAmount == 0.0f && damage.tileHardness == 0 &&
				damage.damageType.empty();
		}
		mapped_const_string_ref FactionOf(const Entity& entity)
		{
			if (const ActorComponent* actor = entity.GetComponentIfPresent<ActorComponent>())
				if (actor->definition)
					return actor->definition->faction;
			return {};
		}
		fpVector2 ClampInto(const fpVector2& point, const fpRect& box)
		{
			return {std::clamp(point.x, box.x, box.x + box.width), std::clamp(point.y, box.y, box.y + box.height)};
		}
		// A returning hook flies back to its owner's hand; true once it is
		// within reach, for the caller to remove it.
		bool ReelIn(SimulatorCollection& collection, GameWorld& world, ProjectileComponent& p, float dt)
		{
			Entity& e = *p.owner;
			const Entity* firer = world.levelState.entitySystem.GetComponent<Entity>(p.ownerId);
			const PlayerMovementComponent* movement = firer ? firer->GetComponentIfPresent<PlayerMovementComponent>() : nullptr;
			if (movement == nullptr || movement->definition == nullptr)
				return false;
			p.returnTime += dt;
			const fpVector2 facing = Facing(e);
			fpVector2 offset{0.0f, 0.0f};
			if (const Constants* constants = Constants::Current)
				offset = facing.x != 0.0f ? constants->hookshotOriginOffset.forward
					: facing.y < 0.0f	  ? constants->hookshotOriginOffset.up
										  : constants->hookshotOriginOffset.down;
			offset.x *= firer->direction.x > 0.0f ? 1.0f : -1.0f;
			const fpVector2 goal{firer->position.x + firer->bounds.x + firer->bounds.width / 2.0f + offset.x,
				firer->position.y + firer->bounds.y + firer->bounds.height / 2.0f + offset.y};
			const fpVector2 toGoal = goal - e.position;
			collection.GetEntitySimulator().SetDirection(
				e, Length(toGoal) > 0.0f ? Unit(toGoal) * -1.0f : fpVector2{-1.0f, 0.0f});
			const float r = std::clamp(movement->definition->hookRetractSpeed * p.returnTime, 0.0f, 1.0f);
			const float k = dt == 0.0f ? 1.0f : std::pow(std::pow(r, 60.0f), dt);
			const fpVector2 next = e.position + toGoal * k;
			if (std::fabs(goal.x - next.x) + std::fabs(goal.y - next.y) < 30.0f)
				return true;
			if (p.physics)
				collection.GetPhysicsSimulator().SetPosition(*p.physics, next);
			return false;
		}
	}

	ProjectileComponent* ProjectileSimulator::Fire(mapped_const_string_ref type, EntityId owner,
		mapped_const_string_ref weapon, const fpVector2& position, const fpVector2& direction)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		if (entities.GetComponent<Entity>(owner) == nullptr)
		{
			VEK_LOG_ERROR("Can't find projectile owner=" << owner);
			return nullptr;
		}
		BirthSimulator& birth = collection.GetBirthSimulator();
		Entity* entity = birth.CreateEntity(type, position, direction);
		if (entity == nullptr)
		{
			VEK_LOG_ERROR("Fired an entity=" << type.c_str() << " that don't exist");
			return nullptr;
		}
		birth.FinishSpawn(*entity);
		ProjectileComponent* projectile = entity->GetComponentIfPresent<ProjectileComponent>();
		if (projectile == nullptr || projectile->definition == nullptr)
		{
			VEK_LOG_ERROR("Fired an entity=" << type.c_str() << " without a projectile component");
			return nullptr;
		}
		Launch(*projectile, owner, weapon, 0);
		return projectile;
	}

	void ProjectileSimulator::Launch(
		ProjectileComponent& projectile, EntityId owner, mapped_const_string_ref weapon, EntityId rootOwner)
	{
		const ProjectileComponentDefinition& d = *projectile.definition;
		Entity& entity = *projectile.owner;
		EntitySystem& entities = world.levelState.entitySystem;

		projectile.ownerId = owner;
		projectile.rootOwner = rootOwner != 0 ? rootOwner : owner;
		const Entity* ownerEntity = entities.GetComponent<Entity>(owner);
		projectile.faction = ownerEntity ? FactionOf(*ownerEntity) : mapped_const_string_ref{};
		projectile.ownerDefinitionName = ownerEntity && ownerEntity->definition ? ownerEntity->definition->name
																					: mapped_const_string_ref{};
		projectile.weaponName = weapon;
		projectile.lastPosition = entity.position;

		if (d.targetSeeking)
		{
			projectile.seekTarget = 0;
			if (d.mode == ProjectileComponentDefinition::TargetMode::Player)
				projectile.seekTarget = world.levelState.playerId;
			else
				for (const auto& entry : *entities.GetAll<ActorComponent>())
				{
					const ActorComponent& actor = entry.Get<ActorComponent>();
					if (actor.definition && actor.definition->faction != projectile.faction)
					{
						projectile.seekTarget = entry.id;
						break;
					}
				}
			if (const Entity* target = entities.GetComponent<Entity>(projectile.seekTarget))
			{
				projectile.seekPosition = target->position;
				const fpVector2 toward = projectile.seekPosition - entity.position;
				if (d.initialDirection && Length(toward) > 0.0f)
				{
					fpVector2 facing = Unit(toward);
					if (d.randomDirection != 0.0f)
					{
						const float turn = NextUnit() * d.randomDirection - d.randomDirection / 2.0f;
						const float c = std::cos(turn), s = std::sin(turn);
						facing = {facing.x * c - facing.y * s, facing.x * s + facing.y * c};
					}
					collection.GetEntitySimulator().SetDirection(entity, facing);
				}
			}
		}

		if ((d.speed > 0.0f || d.speedRandom > 0.0f) && projectile.physics)
		{
			float speed = d.speed;
			if (d.speedRandom > 0.0f)
				speed += NextUnit() * d.speedRandom;
			fpVector2 velocity = Facing(entity) * speed;
			if (d.addOwnerVelocity && ownerEntity)
				if (const PhysicsComponent* body = ownerEntity->GetComponentIfPresent<PhysicsComponent>())
				{
					// A resting owner adds nothing (its unit velocity is zero).
					const fpVector2 w = body->motion.velocity;
					velocity = velocity + w * DotOf(Unit(w), Facing(entity));
				}
			collection.GetPhysicsSimulator().SetVelocity(velocity, *projectile.physics);
		}

		if (d.angularVelocity != 0.0f || d.random > 0.0f)
		{
			projectile.spin = d.angularVelocity;
			if (d.random > 0.0f)
				projectile.spin += NextUnit() * d.random;
			if (d.mirror && Facing(entity).x < 0.0f)
				projectile.spin = -projectile.spin;
		}
	}

	void ProjectileSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		EntitySystem& entities = world.levelState.entitySystem;
		const ComponentListHandle projectiles = ComponentList::Filter<ProjectileComponent>(world.levelState.updateList);
		for (const auto& entry : *projectiles)
		{
			ProjectileComponent& p = entry.Get<ProjectileComponent>();
			if (p.definition == nullptr || p.owner == nullptr || p.owner->removalCause != 0)
				continue;
			const ProjectileComponentDefinition& d = *p.definition;
			Entity& e = *p.owner;

			// The faction is not saved: a loaded projectile takes it from its owner again.
			if (p.faction.empty() && p.ownerId != 0)
				if (const Entity* firer = entities.GetComponent<Entity>(p.ownerId))
					p.faction = FactionOf(*firer);

			if (!p.HasContactOrValidCell())
				p.distance += DotOf(e.position - p.lastPosition, Facing(e));
			p.lastPosition = e.position;
			p.age += dt;

			if (d.impactTimer > 0.0f)
			{
				p.impactTimer += dt;
				while (p.impactTimer > d.impactTimer && e.removalCause == 0)
				{
					p.impactTimer -= d.impactTimer;
					Impact(p, e.position, 0);
				}
			}
			if (e.removalCause != 0)
				continue;

			if (!p.returning && (p.age >= d.expireTime || p.distance > d.expireDistance))
			{
				Expire(p);
				continue;
			}

			if (d.ignoreSelfTime > 0.0f)
				p.selfTime += dt;

			if (d.isSticky && p.stuckTo != 0)
				if (const Entity* s = entities.GetComponent<Entity>(p.stuckTo))
				{
					const float k = s->directionMode != 0 ? 1.0f : (s->direction.x < 0.0f ? -1.0f : 1.0f);
					collection.GetEntitySimulator().SetPosition(
						e, fpVector2{s->position.x + p.stuckOffset.x * k, s->position.y + p.stuckOffset.y});
				}

			if (d.targetSeeking && d.seekSpeed != 0.0f && !p.deflected && p.physics)
				if (const Entity* target = entities.GetComponent<Entity>(p.seekTarget))
				{
					if (d.instant)
						p.seekPosition = target->position;
					else
					{
						const fpVector2 centre{target->position.x + target->bounds.x + target->bounds.width / 2.0f,
							target->position.y + target->bounds.y + target->bounds.height / 2.0f};
						p.seekVelocity = p.seekVelocity + (centre - p.seekPosition) * (dt * d.seekSpeed);
						p.seekPosition = p.seekPosition + p.seekVelocity * dt;
						p.seekVelocity = p.seekVelocity * std::pow(5e-7f, dt);
					}
					const fpVector2 toward = p.seekPosition - e.position;
					if (Length(toward) > 0.0f)
					{
						collection.GetEntitySimulator().SetDirection(e, Unit(toward));
						if (d.acceleration == 0.0f)
							collection.GetPhysicsSimulator().SetVelocity(
								Facing(e) * Length(p.physics->motion.velocity), *p.physics);
					}
				}

			if (d.acceleration != 0.0f && !p.deflected && p.physics)
			{
				fpVector2 v = p.physics->motion.velocity;
				fpVector2 s = Facing(e);
				if (d.turnThreshold != 0.0f && Length(v) > 0.0f)
				{
					const float from = std::atan2(v.y, v.x);
					float delta = std::atan2(s.y, s.x) - from;
					delta = std::remainder(delta, TwoPi);
					const float turn = std::min(std::fabs(delta), std::fabs(d.turnThreshold));
					const float angle = from + (delta < 0.0f ? -turn : turn);
					s = {std::cos(angle), std::sin(angle)};
				}
				// A resting body has no direction to brake along.
				if (d.deceleration != 0.0f && Length(v) > 0.0f && DotOf(s, Unit(v)) < 0.0f)
					v = v - Unit(v) * (d.deceleration * dt);
				v = v + s * (d.acceleration * dt);
				if (Length(v) > d.maxSpeed)
					v = Unit(v) * d.maxSpeed;
				collection.GetPhysicsSimulator().SetVelocity(v, *p.physics);
			}

			if (p.returning && ReelIn(collection, world, p, dt))
			{
				Remove(e);
				continue;
			}

			if (p.spin != 0.0f)
			{
				const fpVector2 f = Facing(e);
				float angle = std::atan2(f.y, f.x);
				if (angle < 0.0f)
					angle += TwoPi;
				angle += p.spin * dt;
				collection.GetEntitySimulator().SetDirection(e, fpVector2{std::cos(angle), std::sin(angle)});
			}
		}
	}

	void ProjectileSimulator::Expire(ProjectileComponent& projectile)
	{
		const ProjectileComponentDefinition& d = *projectile.definition;
		Entity& e = *projectile.owner;
		if (d.impactOnExpire)
		{
			ImpactAt(projectile, e.position, 0, true);
			return;
		}
		for (const ProjectileSpawn& entry : d.spawnOnExpire)
			SpawnFromEntry(projectile, e.position, entry);
		if (d.isHook)
			ReturnHook(projectile);
		else
			Remove(e);
	}

	void ProjectileSimulator::ReturnHook(ProjectileComponent& projectile)
	{
		if (projectile.returning)
			return;
		projectile.returning = true;
		if (PhysicsComponent* physics = projectile.GetSiblingComponent<PhysicsComponent>())
			physics->motion.velocity = fpVector2{0.0f, 0.0f};
	}

	void ProjectileSimulator::Impact(ProjectileComponent& projectile, const fpVector2& position, EntityId target)
	{
		ImpactAt(projectile, position, target, false);
	}

	void ProjectileSimulator::ImpactAt(
		ProjectileComponent& projectile, const fpVector2& position, EntityId target, bool forced)
	{
		if (projectile.definition == nullptr || projectile.owner == nullptr)
			return;
		const ProjectileComponentDefinition& d = *projectile.definition;
		Entity& e = *projectile.owner;
		if (d.noiseRange > 0.0f)
			collection.GetNoiseSimulator().EmitNoise(position, d.noiseRange, projectile.ownerId);
		if (d.isSticky && d.damageRadius <= 0.0f && projectile.physics)
			collection.GetPhysicsSimulator().SetVelocity(fpVector2{0.0f, 0.0f}, *projectile.physics);

		const bool removed = forced || d.destroyOnImpact || (d.entities && target != 0) ||
			(d.player && target != 0 && target == world.levelState.playerId);
		if (!removed || e.removalCause != 0)
			return;
		for (const ProjectileSpawn& entry : d.spawnOnImpact)
			SpawnFromEntry(projectile, position, entry);
		Remove(e);
	}

	void ProjectileSimulator::SpawnFromEntry(
		ProjectileComponent& projectile, const fpVector2& position, const ProjectileSpawn& entry)
	{
		Entity* spawned =
			collection.GetBirthSimulator().SpawnEntity(entry.entity, position, Facing(*projectile.owner));
		if (spawned == nullptr)
			return;
		ProjectileComponent* q = spawned->GetComponentIfPresent<ProjectileComponent>();
		if (q == nullptr || q->definition == nullptr)
			return;
		Launch(*q, entry.clearOwner ? 0 : projectile.ownerId, projectile.weaponName, projectile.rootOwner);
		if ((entry.direction.x != 0.0f || entry.direction.y != 0.0f) && q->physics)
		{
			const fpVector2 facing = Unit(entry.direction);
			collection.GetPhysicsSimulator().SetVelocity(facing * Length(q->physics->motion.velocity), *q->physics);
			collection.GetEntitySimulator().SetDirection(*spawned, facing);
		}
	}

	void ProjectileSimulator::Remove(Entity& entity)
	{
		// Removed at the end of the frame, so a contact inside the physics
		// step only queues it.
		entity.removalCause = 2;
		world.levelState.entitySystem.RemoveEntity(entity.id);
	}

	void ProjectileSimulator::OnTileImpact(ProjectileComponent& projectile, PhysicalObject& other, Contact& contact)
	{
		if (projectile.definition == nullptr || projectile.owner == nullptr || projectile.returning)
			return;
		const ProjectileComponentDefinition& d = *projectile.definition;
		Entity& e = *projectile.owner;
		if (d.isPenetrating)
		{
			contact.velocityHandled = true;
			contact.noFriction = true;
			contact.ignore = true;
		}
		if (d.isHook && std::fabs(DotOf(contact.normal, Facing(e))) < 0.5f)
		{
			ReturnHook(projectile);
			return;
		}
		(void)other;
		bool resisted = false;
		const bool direct = !IsEmpty(d.tileDamage) && d.damageRadius == 0.0f;
		if ((d.impactMask & 0x10u) != 0 && direct)
		{
			const iVector2 tile{contact.cellX, contact.cellY};
			if (!(d.isPenetrating && projectile.hitTiles.find(tile) != projectile.hitTiles.end()))
			{
				const fpVector2 velocity = projectile.physics ? projectile.physics->motion.velocity : fpVector2{};
				TileDamageRequest request;
				request.damage = d.tileDamage;
				request.direction = Unit(velocity);
				request.hitPosition = ClampInto(contact.position,
					fpRect{float(tile.x) * TileSize, float(tile.y) * TileSize, TileSize, TileSize});
				request.sourceId = e.id;
				request.ownerId = e.id;
				const TileDamageResult result = contact.cellX == CollisionQuery::NoCell
					? TileDamageResult::NoTile
					: collection.GetLevelSimulator().DamageTile(tile, request, false, false);
				if (result != TileDamageResult::NoTile && d.isPenetrating)
					projectile.hitTiles.Insert(iVector2{tile});
				resisted = result == TileDamageResult::Blocked;
				if (result == TileDamageResult::NoTile && !d.isPenetrating)
					VEK_LOG_WARNING("Projectile-on-tile impact failed to find collided tile");
			}
		}
		if ((!d.suppressTileImpact || (!d.isPenetratingBedrock && resisted)) &&
			(!d.ignoreZeroImpact || contact.distance > 0.00001f))
			Impact(projectile, contact.position, 0);
	}

	void ProjectileSimulator::OnEntityImpact(ProjectileComponent& projectile, PhysicsComponent& other, Contact& contact)
	{
		if (projectile.definition == nullptr || projectile.owner == nullptr || other.owner == nullptr)
			return;
		if (projectile.returning || projectile.HasContactOrValidCell())
		{
			contact.ignore = true;
			return;
		}
		const ProjectileComponentDefinition& d = *projectile.definition;
		Entity& e = *projectile.owner;
		Entity& b = *other.owner;

		if (b.id == projectile.ownerId && (d.ignoreSelfTime == 0.0f || d.ignoreSelfTime > projectile.selfTime))
		{
			// Each touch starts the count again, so an owner kept in contact is never hit.
			contact.ignore = true;
			projectile.selfTime = 0.0f;
			return;
		}
		if (!projectile.faction.empty() && !d.isFriendlyFire && FactionOf(b) == projectile.faction)
		{
			contact.ignore = true;
			return;
		}
		if (d.isPenetrating)
		{
			contact.velocityHandled = true;
			contact.noFriction = true;
			contact.ignore = true;
			if (projectile.hitEntities.find(b.id) != projectile.hitEntities.end())
				return;
		}
		const uint32_t category = other.definition ? other.definition->collisionType : 0u;
		if ((category & d.impactMask) == 0)
		{
			contact.ignore = true;
			return;
		}

		bool usedUp = false;
		bool spent = false;
		if (!IsEmpty(d.damage) && d.damageRadius == 0.0f)
		{
			const HealthComponent* health = b.GetComponentIfPresent<HealthComponent>();
			const fpVector2 velocity = projectile.physics ? projectile.physics->motion.velocity : fpVector2{};
			DamageRequest request(d.damage, ClampInto(contact.position,
				fpRect{b.position.x + b.bounds.x, b.position.y + b.bounds.y, b.bounds.width, b.bounds.height}),
				Unit(velocity), projectile.faction, e.id);
			request.instigator = projectile.ownerId;
			if (d.damageEnergy > 0.0f)
			{
				float amount = 1.0f;
				if (health && health->definition && health->definition->energyToKill > 0.0f)
					amount = health->definition->energyToKill;
				else if (health)
					amount = health->health;
				amount = std::min(amount, projectile.penetrationLeft);
				projectile.penetrationLeft -= amount;
				request.damage.amount = amount;
				spent = projectile.penetrationLeft <= 0.01f;
			}
			request.damage.amount *= projectile.damageScale;
			if (request.damage.amountEasy >= 0.0f)
				request.damage.amountEasy *= projectile.damageScale;
			request.damage.percentAmount *= projectile.damageScale;
			const bool taken = collection.GetHealthSimulator().Damage(b.id, request);
			const HealthComponent* after = b.GetComponentIfPresent<HealthComponent>();
			usedUp = taken && !(after && after->definition && after->definition->attachHook);
		}
		if (!usedUp && d.isSticky && !projectile.HasContactOrValidCell())
		{
			projectile.stuckTo = b.id;
			const bool fixed = b.directionMode != 0;
			projectile.stuckOffset = contact.position - b.position;
			if (!fixed && b.direction.x < 0.0f)
				projectile.stuckOffset.x = -projectile.stuckOffset.x;
		}
		// Spent energy always ends the projectile in an impact, also after a hit taken.
		if ((!usedUp && (!d.ignoreZeroImpact || contact.distance > 0.00001f)) || spent)
			ImpactAt(projectile, contact.position, b.id, spent);
		if (usedUp)
		{
			if (d.isHook)
				ReturnHook(projectile);
			else if (d.destroyOnDamage && e.removalCause == 0)
				Remove(e);
		}
		if (d.isPenetrating)
			projectile.hitEntities.Insert(EntityId{b.id});
	}
}
