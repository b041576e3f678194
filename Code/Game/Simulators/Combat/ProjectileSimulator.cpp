/*
 * Launches projectiles, flies them and ends them. Fire and SpawnFromEntry create the entity and
 * hand it to Launch, which sets owner, faction, target, velocity and spin; Update then ages and
 * steers it each step. Contacts come in through OnTileImpact and OnEntityImpact, which answer the
 * physics through the flags of the contact and mostly end in ImpactAt, where noise, area damage,
 * spreading, follow-up spawns and removal happen. Removal only marks and queues the entity, so
 * code that runs after a possible end has to test removalCause first.
 */
#include "Game/Simulators/Combat/ProjectileSimulator.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/Factions.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/SpreadComponent.h"
#include "Game/Physics/Contact.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Combat/NoiseSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/TileAreaDamageRequest.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Pickup/PickupSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <span>

namespace vek
{
	namespace
	{
		constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
		// Edge of a tile in world units: tile 2 covers 240 up to 360.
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
		// An entity without a direction counts as facing right, so velocities and angles built on
		// the result are defined. A stored direction comes back as it is, not normalized.
		fpVector2 Facing(const Entity& entity)
		{
			return entity.direction.x == 0.0f && entity.direction.y == 0.0f ? fpVector2{1.0f, 0.0f} : entity.direction;
		}
		// Zero amounts alone do not make damage empty: a damage type or a tile hardness is enough
		// to send the hit on through the damage calls.
		bool IsEmpty(const DamageParameters& damage)
		{
			return damage.amount == 0.0f && damage.percentAmount == 0.0f && damage.tileHardness == 0 &&
				damage.damageType.empty();
		}
		const mapped_const_string_ref& PressureBombRadiusUpgrade()
		{
			static const mapped_const_string_ref name = InternString("pressurebomb.increased_radius");
			return name;
		}
		const mapped_const_string_ref& ArmorDeflectUpgrade()
		{
			static const mapped_const_string_ref name = InternString("armor.deflect");
			return name;
		}
		bool IsPressureBlast(const mapped_const_string_ref& type)
		{
			static const mapped_const_string_ref bomb = InternString("pressure_bomb");
			static const mapped_const_string_ref grenade = InternString("pressure_grenade");
			return type == bomb || type == grenade;
		}
		// The firing weapon, for "AddWeaponDamage"; null when there is none.
		const WeaponDefinition* WeaponOf(const ProjectileComponent& projectile)
		{
			return projectile.weaponName.empty()
				? nullptr
				: DefinitionTable<WeaponDefinition>::Instance().Find(projectile.weaponName);
		}
		// The definition's damage with the weapon's added when it asks for it.
		DamageParameters WithWeapon(const ProjectileComponent& projectile, const DamageParameters& own, bool tiles)
		{
			// Works on a copy, because the definition is shared by the projectiles of its type and
			// must not collect the weapon's damage shot after shot.
			DamageParameters damage = own;
			if (projectile.definition->addWeaponDamage)
				if (const WeaponDefinition* weapon = WeaponOf(projectile))
					damage.Add(tiles ? weapon->tileDamage : weapon->enemyDamage);
			return damage;
		}
		fpRect WorldBounds(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}
		mapped_const_string_ref FactionOf(const Entity& entity)
		{
			// An entity without an actor, or with an actor lacking a definition, gets the empty
			// faction. OnEntityImpact reads that as belonging to no side and skips its
			// friendly-fire test.
			if (const ActorComponent* actor = entity.GetComponentIfPresent<ActorComponent>())
				if (actor->definition)
					return actor->definition->faction;
			return {};
		}
		// Moves a point outside the box to the nearest point of its edge. Width and height must
		// not be negative, since std::clamp needs its low bound not above the high one.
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
			// Any horizontal part in the hook's facing picks the forward offset; a purely vertical
			// one picks up for negative y and down otherwise. The x part is then mirrored for a
			// firer facing left, so the goal stays on the side of the hand.
			if (const Constants* constants = Constants::Current)
				offset = facing.x != 0.0f ? constants->hookshotOriginOffset.forward
					: facing.y < 0.0f	  ? constants->hookshotOriginOffset.up
										  : constants->hookshotOriginOffset.down;
			offset.x *= firer->direction.x > 0.0f ? 1.0f : -1.0f;
			const fpVector2 goal{firer->position.x + firer->bounds.x + firer->bounds.width / 2.0f + offset.x,
				firer->position.y + firer->bounds.y + firer->bounds.height / 2.0f + offset.y};
			const fpVector2 toGoal = goal - e.position;
			// The hook faces away from the goal, so it travels backwards with its tip still
			// pointing outwards.
			collection.GetEntitySimulator().SetDirection(
				e, Length(toGoal) > 0.0f ? Unit(toGoal) * -1.0f : fpVector2{-1.0f, 0.0f});
			// The pull grows with the time since the return began. With a hookRetractSpeed of 2, r
			// reaches 1 after 0.5 seconds; k is then 1 as well and next is the goal itself, so the
			// return is over by then at the latest.
			const float r = std::clamp(movement->definition->hookRetractSpeed * p.returnTime, 0.0f, 1.0f);
			const float k = dt == 0.0f ? 1.0f : std::pow(std::pow(r, 60.0f), dt);
			const fpVector2 next = e.position + toGoal * k;
			// The sum of both axis distances, not the straight line: 20 across and 15 down make 35
			// and are not yet within reach.
			if (std::fabs(goal.x - next.x) + std::fabs(goal.y - next.y) < 30.0f)
				return true;
			if (p.physics)
				collection.GetPhysicsSimulator().SetPosition(*p.physics, next);
			return false;
		}
	}

	ProjectileSimulator::ProjectileSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Listening to the component slot rather than spawning from Fire means that projectiles
		// made by other routes, such as a spawn entry, get their creation spawns too.
		ComponentTypeSlot& slot = world.levelState.entitySystem.GetSlot<ProjectileComponent>();
		connections_.push_back(slot.added.Connect(
			[this](IEntityComponent& component) { OnProjectileAdded(static_cast<ProjectileComponent&>(component)); }));
	}

	ProjectileSimulator::~ProjectileSimulator()
	{
		// The connected handler holds this pointer, so the connections go before the rest of the
		// object does.
		connections_.clear();
	}

	void ProjectileSimulator::OnProjectileAdded(ProjectileComponent& projectile)
	{
		// A projectile restored from a snapshot spawned its entries when it
		// was made; they were saved with it.
		if (projectile.definition == nullptr || projectile.owner == nullptr || projectile.owner->spawnState == 2)
			return;
		// Target 0: what is spawned at creation has nothing to stick to.
		for (const ProjectileSpawn& entry : projectile.definition->spawnOnCreate)
			SpawnFromEntry(projectile, projectile.owner->position, entry, 0);
	}

	// Gives the launched projectile, or null with a logged error when the owner is unknown, the
	// type cannot be created or the created entity has no projectile definition. The owner is
	// looked up first, so an unknown one creates nothing. The root owner is passed as 0, which
	// makes the owner itself the root.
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

	// Needs a projectile with both definition and owner; they are used unchecked. The order inside
	// matters: seeking comes first because initialDirection may turn the entity, and the velocity
	// and the mirrored spin below are both taken from that facing.
	void ProjectileSimulator::Launch(
		ProjectileComponent& projectile, EntityId owner, mapped_const_string_ref weapon, EntityId rootOwner)
	{
		const ProjectileComponentDefinition& d = *projectile.definition;
		Entity& entity = *projectile.owner;
		EntitySystem& entities = world.levelState.entitySystem;

		projectile.ownerId = owner;
		// The root owner survives a chain of spawns: when a shot of A splits, the parts keep A as
		// root even if clearOwner leaves them with owner 0. OnEntityImpact compares against it for
		// the deflect achievement.
		projectile.rootOwner = rootOwner != 0 ? rootOwner : owner;
		const Entity* ownerEntity = entities.GetComponent<Entity>(owner);
		projectile.faction = ownerEntity ? FactionOf(*ownerEntity) : mapped_const_string_ref{};
		projectile.ownerDefinitionName = ownerEntity && ownerEntity->definition ? ownerEntity->definition->name
																					: mapped_const_string_ref{};
		projectile.weaponName = weapon;
		// Without this the first Update would count the way from a stale position to the launch
		// point as distance flown.
		projectile.lastPosition = entity.position;

		if (d.targetSeeking)
		{
			projectile.seekTarget = 0;
			if (d.mode == ProjectileComponentDefinition::TargetMode::Player)
				projectile.seekTarget = world.levelState.playerId;
			else
			{
				// Held for the walk: a range-for over a temporary handle's list
				// would walk it after it went back to the pool.
				const ComponentListHandle actors = entities.GetAll<ActorComponent>();
				// Takes the first actor of another faction in list order, not the nearest one.
				// When there is none the target stays 0 and the projectile flies straight on.
				for (const auto& entry : *actors)
				{
					const ActorComponent& actor = entry.Get<ActorComponent>();
					if (actor.definition && actor.definition->faction != projectile.faction)
					{
						projectile.seekTarget = entry.id;
						break;
					}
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
						// Centres the spread around the line to the target: with randomDirection
						// 0.5 a random value of 0.8 gives 0.4 - 0.25 = 0.15 radians, and the turn
						// stays within a quarter radian to either side.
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
			// The random part only adds: speed 600 with speedRandom 200 and a random value of 0.5
			// starts at 700.
			if (d.speedRandom > 0.0f)
				speed += NextUnit() * d.speedRandom;
			fpVector2 velocity = Facing(entity) * speed;
			if (d.addOwnerVelocity && ownerEntity)
				if (const PhysicsComponent* body = ownerEntity->GetComponentIfPresent<PhysicsComponent>())
				{
					// A resting owner adds nothing (its unit velocity is zero).
					const fpVector2 w = body->motion.velocity;
					// The owner's velocity is weighted by the cosine between its course and the
					// shot. For an owner moving at (300, 0), a shot to the right gains (300, 0),
					// one straight up gains nothing and one to the left gains (-300, 0).
					velocity = velocity + w * DotOf(Unit(w), Facing(entity));
				}
			collection.GetPhysicsSimulator().SetVelocity(velocity, *projectile.physics);
		}

		if (d.angularVelocity != 0.0f || d.random > 0.0f)
		{
			projectile.spin = d.angularVelocity;
			if (d.random > 0.0f)
				projectile.spin += NextUnit() * d.random;
			// Mirrored so that a shot to the left turns as the reflection of one to the right: a
			// spin of 2.5 radians per second becomes -2.5. The random part is already included and
			// flips with it.
			if (d.mirror && Facing(entity).x < 0.0f)
				projectile.spin = -projectile.spin;
		}
	}

	void ProjectileSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		EntitySystem& entities = world.levelState.entitySystem;
		const bool inCutscene = collection.IsInCutscene();
		const ComponentListHandle projectiles = ComponentList::Filter<ProjectileComponent>(world.levelState.updateList);
		for (const auto& entry : *projectiles)
		{
			ProjectileComponent& p = entry.Get<ProjectileComponent>();
			// An entity removed earlier in the frame can still be in the list; a removalCause
			// other than 0 marks it as finished.
			if (p.definition == nullptr || p.owner == nullptr || p.owner->removalCause != 0)
				continue;
			// Frozen for the cutscene, as the movement and the physics are.
			if (inCutscene && p.owner->scriptFlag)
				continue;
			const ProjectileComponentDefinition& d = *p.definition;
			Entity& e = *p.owner;

			// The faction is not saved: a loaded projectile takes it from its owner again.
			if (p.faction.empty() && p.ownerId != 0)
				if (const Entity* firer = entities.GetComponent<Entity>(p.ownerId))
					p.faction = FactionOf(*firer);

			// Only the way along the facing counts: a sideways drift adds nothing and a push
			// backwards lowers the distance. While the projectile is held the sum stands still,
			// but lastPosition below still follows, so no jump is counted once it comes free.
			if (!p.HasContactOrValidCell())
				p.distance += DotOf(e.position - p.lastPosition, Facing(e));
			p.lastPosition = e.position;
			p.age += dt;

			if (d.impactTimer > 0.0f)
			{
				p.impactTimer += dt;
				// A long step works off several periods: with a period of 0.1 and a step of 0.25
				// there are two impacts and 0.05 carries over. The removal test stops the loop as
				// soon as one of the impacts has ended the projectile.
				while (p.impactTimer > d.impactTimer && e.removalCause == 0)
				{
					p.impactTimer -= d.impactTimer;
					Impact(p, e.position, 0);
				}
			}
			if (e.removalCause != 0)
				continue;

			// A returning hook is exempt, as Expire would otherwise catch it again on each step of
			// its way back.
			if (!p.returning && (p.age >= d.expireTime || p.distance > d.expireDistance))
			{
				Expire(p);
				continue;
			}

			if (!d.audioLoop.empty())
				collection.GetAudioSimulator().PlayLoop(e.id, d.audioLoop, -1.0f, -1.0f);
			if (d.ignoreSelfTime > 0.0f)
				p.selfTime += dt;

			// When the host is gone the projectile stays where it last was.
			if (d.isSticky && p.stuckTo != 0)
				if (const Entity* s = entities.GetComponent<Entity>(p.stuckTo))
				{
					// The stored offset belongs to a host facing right, so it is mirrored for one
					// facing left: an offset of 20 on a host at x = 100 puts the projectile at 80.
					// Hosts with a directionMode other than 0 are never mirrored.
					const float k = s->directionMode != 0 ? 1.0f : (s->direction.x < 0.0f ? -1.0f : 1.0f);
					collection.GetEntitySimulator().SetPosition(
						e, fpVector2{s->position.x + p.stuckOffset.x * k, s->position.y + p.stuckOffset.y});
				}

			if (d.targetSeeking && d.seekSpeed != 0.0f && !p.deflected && p.physics)
				if (const Entity* target = entities.GetComponent<Entity>(p.seekTarget))
				{
					// Instant seekers aim at the target's position at once. The others chase a
					// point that is pulled towards the target's centre like a weight on a damped
					// spring, so they lag behind a target that changes course and can swing past
					// it.
					if (d.instant)
						p.seekPosition = target->position;
					else
					{
						const fpVector2 centre{target->position.x + target->bounds.x + target->bounds.width / 2.0f,
							target->position.y + target->bounds.y + target->bounds.height / 2.0f};
						p.seekVelocity = p.seekVelocity + (centre - p.seekPosition) * (dt * d.seekSpeed);
						p.seekPosition = p.seekPosition + p.seekVelocity * dt;
						// Damping by a power of dt does not depend on the step length: over one
						// second a factor of 5e-7 remains however it is divided. A step of 1/60
						// second keeps about 0.785 of the velocity.
						p.seekVelocity = p.seekVelocity * std::pow(5e-7f, dt);
					}
					const fpVector2 toward = p.seekPosition - e.position;
					if (Length(toward) > 0.0f)
					{
						collection.GetEntitySimulator().SetDirection(e, Unit(toward));
						// Without acceleration the velocity is swung round to the new facing at
						// unchanged speed. With acceleration the facing is only the wish, and the
						// next block bends the flight towards it.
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
					// Brings the difference into the range from -pi to pi, so the turn goes the
					// short way round: from 3 to -3 radians the raw difference is -6, the one used
					// about 0.28.
					delta = std::remainder(delta, TwoPi);
					// The push leaves the present course by at most turnThreshold: with a course
					// of 0, a facing of 1 radian and a threshold of 0.2 it acts along 0.2. The
					// facing of the entity itself is not changed.
					const float turn = std::min(std::fabs(delta), std::fabs(d.turnThreshold));
					const float angle = from + (delta < 0.0f ? -turn : turn);
					s = {std::cos(angle), std::sin(angle)};
				}
				// A resting body has no direction to brake along.
				if (d.deceleration != 0.0f && Length(v) > 0.0f && DotOf(s, Unit(v)) < 0.0f)
					v = v - Unit(v) * (d.deceleration * dt);
				v = v + s * (d.acceleration * dt);
				// The cap has no off value: a maxSpeed of 0 holds an accelerating projectile
				// still.
				if (Length(v) > d.maxSpeed)
					v = Unit(v) * d.maxSpeed;
				collection.GetPhysicsSimulator().SetVelocity(v, *p.physics);
			}

			// ReelIn reports the arrival without moving the hook; the removal is done here, and
			// the spin below is skipped for it.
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
				// Spin turns the facing alone. The velocity is not touched here, so a shot without
				// acceleration or seeking keeps its course while it rotates.
				collection.GetEntitySimulator().SetDirection(e, fpVector2{std::cos(angle), std::sin(angle)});
			}
		}
	}

	// Ends a projectile that ran out of time or distance. With impactOnExpire this is a full
	// impact that is forced to remove it, and spawnOnExpire is not used; otherwise the expire
	// entries spawn, and a hook is sent back instead of being removed.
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
			SpawnFromEntry(projectile, e.position, entry, 0);
		if (d.isHook)
			ReturnHook(projectile);
		else
			Remove(e);
	}

	// Only sets the flag and stops the body, so it can be called from inside a contact; Update
	// then moves the hook through ReelIn. A second call changes nothing, and from the first one on
	// the contact handlers let the projectile pass through everything.
	void ProjectileSimulator::ReturnHook(ProjectileComponent& projectile)
	{
		if (projectile.returning)
			return;
		projectile.returning = true;
		if (PhysicsComponent* physics = projectile.GetSiblingComponent<PhysicsComponent>())
			physics->motion.velocity = fpVector2{0.0f, 0.0f};
	}

	// The usual impact, after which the definition decides whether the projectile goes. Target 0
	// stands for a tile, a static solid or the impact timer.
	void ProjectileSimulator::Impact(ProjectileComponent& projectile, const fpVector2& position, EntityId target)
	{
		ImpactAt(projectile, position, target, false);
	}

	// Runs the effects first and decides on removal last, so a projectile that survives still
	// makes its noise and does its damage; that is how the impact timer can set off one explosion
	// after another. Forced ends the projectile whatever its definition says.
	void ProjectileSimulator::ImpactAt(
		ProjectileComponent& projectile, const fpVector2& position, EntityId target, bool forced)
	{
		if (projectile.definition == nullptr || projectile.owner == nullptr)
			return;
		const ProjectileComponentDefinition& d = *projectile.definition;
		Entity& e = *projectile.owner;
		// The firer is named as the source, which keeps it from hearing its own shot.
		if (d.noiseRange > 0.0f)
			collection.GetNoiseSimulator().EmitNoise(position, d.noiseRange, projectile.ownerId);
		// The two are exclusive: a sticky projectile with a damage radius explodes and is not
		// stopped here.
		if (d.damageRadius > 0.0f)
			Explode(projectile, position);
		else if (d.isSticky)
		{
			if (projectile.physics)
				collection.GetPhysicsSimulator().SetVelocity(fpVector2{0.0f, 0.0f}, *projectile.physics);
			// A hook holds on without hurting; the hit that brought it there was dealt by the
			// contact handler.
			if (!d.isHook)
				DamageWhereStuck(projectile, position);
		}

		if (d.spreadRadius > 0.0f)
		{
			// Covers the whole square around the radius, corners included. Each tile is tried by
			// itself in place, and the null source means that no remaining spread count limits it.
			const float r = d.spreadRadius;
			const iRect tiles = WorldRectToTileRect(fpRect{position.x - r, position.y - r, 2.0f * r, 2.0f * r});
			for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
				for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
					SpreadEntity(iVector2{x, y}, d.spreadEntity, nullptr, true);
		}

		// Target 0 is tested before the player comparison, so a tile hit does not pass for a
		// player hit in a level whose playerId is 0.
		const bool removed = forced || d.destroyOnImpact || (d.entities && target != 0) ||
			(d.player && target != 0 && target == world.levelState.playerId);
		if (!removed || e.removalCause != 0)
			return;
		// A projectile that was already ended has returned above, so its impact entries do not
		// spawn twice. The target is handed on so that sticky children can attach to what was hit.
		for (const ProjectileSpawn& entry : d.spawnOnImpact)
			SpawnFromEntry(projectile, position, entry, target);
		Remove(e);
	}

	// Entities and tiles are damaged by separate requests, each left out when its damage is empty.
	// The projectile is the attacker and the firer the instigator, so what the area spares by its
	// attacker is the projectile, not the firer.
	void ProjectileSimulator::Explode(ProjectileComponent& projectile, const fpVector2& position)
	{
		const ProjectileComponentDefinition& d = *projectile.definition;
		const Entity& e = *projectile.owner;
		if (!IsEmpty(d.damage))
		{
			AreaDamageSource source;
			source.damage = WithWeapon(projectile, d.damage, false);
			source.attackerFaction = projectile.faction;
			source.queryMask = d.damageMask;
			source.attacker = e.id;
			source.instigator = projectile.ownerId;
			source.radialFalloff = d.damageFalloff;
			float radius = d.damageRadius;
			// The upgrade widens the circle for entities alone: with a damageRadius of 200 and a
			// tier value of 50, entities are hit within 250 and tiles within 200.
			if (world.persistent && IsPressureBlast(source.damage.damageType))
				radius += world.persistent->upgrades.GetTierValues(PressureBombRadiusUpgrade()).value;
			collection.GetHealthSimulator().DamageCircle(position.x, position.y, radius, source);
		}
		if (!IsEmpty(d.tileDamage))
		{
			TileAreaDamageRequest request;
			request.damage = WithWeapon(projectile, d.tileDamage, true);
			request.sourceId = e.id;
			request.falloff = d.damageFalloff;
			collection.GetLevelSimulator().DamageTilesInCircle(fpVector3{position.x, position.y, d.damageRadius}, request);
		}
	}

	// Damages either the entity the projectile sticks to or the tile its tip is in, never both.
	// The entity's request carries a zero direction, since a stuck projectile no longer moves.
	void ProjectileSimulator::DamageWhereStuck(ProjectileComponent& projectile, const fpVector2& position)
	{
		const ProjectileComponentDefinition& d = *projectile.definition;
		const Entity& e = *projectile.owner;
		EntitySystem& entities = world.levelState.entitySystem;
		if (!IsEmpty(d.damage) && projectile.stuckTo != 0)
			if (HealthComponent* health = entities.GetComponent<HealthComponent>(projectile.stuckTo))
			{
				DamageRequest request(WithWeapon(projectile, d.damage, false), position, fpVector2{0.0f, 0.0f},
					projectile.faction, e.id);
				request.instigator = projectile.ownerId;
				collection.GetHealthSimulator().ApplyDamage(*health, request);
			}
		if (IsEmpty(d.tileDamage) || projectile.stuckTo != 0)
			return;
		// The tile the tip sits in: 60 ahead, or half the body further on when
		// that one is open and the next is solid.
		const fpVector2 facing = Facing(e);
		// Rounds down instead of towards zero: x = -30 lies in tile -1, where a plain cast would
		// give 0.
		const auto tileAt = [](const fpVector2& point) {
			return iVector2{int32_t(std::floor(point.x / TileSize)), int32_t(std::floor(point.y / TileSize))};
		};
		// Facing right at x = 100 the tip is at 160, in tile 1. If that tile is open and the body
		// 200 wide, the second probe lies at 260 and takes tile 2 when it is solid. When neither
		// is solid, the first tile is still the one asked for damage.
		const fpVector2 tip = position + facing * 60.0f;
		iVector2 tile = tileAt(tip);
		if (!world.levelState.IsSolidTile(tile.x, tile.y))
		{
			// The second probe moves along one axis only. For a facing of unit length, less than
			// 0.5 in y means within 30 degrees of the horizontal.
			const fpVector2 further = std::fabs(facing.y) < 0.5f
				? fpVector2{tip.x + (facing.x < 0.0f ? -1.0f : 1.0f) * e.bounds.width / 2.0f, tip.y}
				: fpVector2{tip.x, tip.y + (facing.y < 0.0f ? -1.0f : 1.0f) * e.bounds.height / 2.0f};
			const iVector2 next = tileAt(further);
			if (world.levelState.IsSolidTile(next.x, next.y))
				tile = next;
		}
		TileDamageRequest request;
		request.damage = WithWeapon(projectile, d.tileDamage, true);
		request.hitPosition = position;
		request.direction = facing;
		request.sourceId = e.id;
		request.ownerId = e.id;
		collection.GetLevelSimulator().DamageTile(tile, request, false, false);
	}

	// Spawns one follow-up entity facing as its parent does. An effect or other entity without a
	// projectile component is left as spawned; a projectile is launched with the parent's weapon
	// and root owner, so weapon damage and the deflect achievement work through generations.
	void ProjectileSimulator::SpawnFromEntry(
		ProjectileComponent& projectile, const fpVector2& position, const ProjectileSpawn& entry, EntityId target)
	{
		Entity* spawned =
			collection.GetBirthSimulator().SpawnEntity(entry.entity, position, Facing(*projectile.owner));
		if (spawned == nullptr)
			return;
		ProjectileComponent* q = spawned->GetComponentIfPresent<ProjectileComponent>();
		if (q == nullptr || q->definition == nullptr)
			return;
		// With clearOwner the child also ends up without a faction, because Launch reads the
		// faction from the owner. Its hits then skip the friendly-fire test.
		Launch(*q, entry.clearOwner ? 0 : projectile.ownerId, projectile.weaponName, projectile.rootOwner);
		if (q->definition->isSticky)
			if (const Entity* stuckOn = world.levelState.entitySystem.GetComponent<Entity>(target))
			{
				q->stuckTo = target;
				// Stored as if the host faced right, the inverse of the mirroring in Update: for a
				// host at x = 100 facing left and a hit at 80, the offset -20 is kept as 20, and
				// Update places the projectile at 80 again.
				q->stuckOffset = position - stuckOn->position;
				if (stuckOn->directionMode == 0 && stuckOn->direction.x < 0.0f)
					q->stuckOffset.x = -q->stuckOffset.x;
			}
		if ((entry.direction.x != 0.0f || entry.direction.y != 0.0f) && q->physics)
		{
			const fpVector2 facing = Unit(entry.direction);
			// Has to follow Launch, which sets the speed that is kept here. The entry's direction
			// is used as it stands in the world and is not turned with the parent's facing.
			collection.GetPhysicsSimulator().SetVelocity(facing * Length(q->physics->motion.velocity), *q->physics);
			collection.GetEntitySimulator().SetDirection(*spawned, facing);
		}
	}

	// The cause must not be 0: the guards in this class take a removalCause of 0 to mean that the
	// entity is still in play.
	void ProjectileSimulator::Remove(Entity& entity, int32_t cause)
	{
		// Removed at the end of the frame, so a contact inside the physics
		// step only queues it.
		entity.removalCause = cause;
		world.levelState.entitySystem.RemoveEntity(entity.id);
	}

	// Turns a projectile round, or replaces it by the entity named in deflect.spawn. The direction
	// should have unit length, as it is multiplied by the speed. A replacement is not passed to
	// Launch, so owner, faction and weapon are not carried over to it.
	void ProjectileSimulator::Deflect(
		ProjectileComponent& projectile, const fpVector2& direction, const fpVector2& position, bool byPlayer)
	{
		if (projectile.definition == nullptr || projectile.owner == nullptr)
			return;
		const ProjectileComponentDefinition::Deflect& deflect = projectile.definition->deflect;
		Entity& e = *projectile.owner;
		projectile.deflected = true;
		projectile.deflectFlag = byPlayer;
		BirthSimulator& birth = collection.GetBirthSimulator();
		if (!deflect.spawn.empty())
		{
			if (Entity* replacement = birth.SpawnEntity(deflect.spawn, e.position, direction))
				if (PhysicsComponent* body = replacement->GetComponentIfPresent<PhysicsComponent>();
					body && body->physicalObject)
					collection.GetPhysicsSimulator().SetVelocity(direction * deflect.setSpeed, *body);
			Remove(e, 1);
		}
		else
		{
			if (!deflect.keepOwner)
			{
				// A shot that belongs to nobody can strike its firer: the owner test and the
				// friendly-fire test in OnEntityImpact both stop applying. With ownerId 0 Update
				// does not restore the faction either. The root owner stays, so the one who fired
				// first is still known.
				projectile.ownerId = 0;
				projectile.ownerDefinitionName = {};
				projectile.faction = {};
			}
			// Sets the age so that just the deflect time is left: an expireTime of 5 with a
			// deflect time of 2 gives an age of 3.
			if (deflect.expireTime != 0.0f)
				projectile.age = projectile.definition->expireTime - deflect.expireTime;
			collection.GetEntitySimulator().SetDirection(e, direction);
			if (projectile.physics && projectile.physics->physicalObject)
			{
				// Here a setSpeed of 0 means that the present speed is kept.
				const float speed =
					deflect.setSpeed != 0.0f ? deflect.setSpeed : Length(projectile.physics->motion.velocity);
				PhysicsSimulator& physics = collection.GetPhysicsSimulator();
				physics.SetVelocity(direction * speed, *projectile.physics);
				physics.UpdateBounds(*projectile.physics);
			}
		}
		// Played for both outcomes, at the point of contact rather than at the projectile.
		if (!deflect.effect.empty())
			birth.SpawnEntity(deflect.effect, position, fpVector2{1.0f, 0.0f});
	}

	// Handles contacts with tiles and static solids. A returning hook passes through; a static
	// solid gets an impact and at most a hit effect; for the tile map HitTileMap may dig or attach
	// first, and its answer helps to decide whether an impact follows.
	void ProjectileSimulator::OnTileImpact(ProjectileComponent& projectile, PhysicalObject& other, Contact& contact)
	{
		if (projectile.definition == nullptr || projectile.owner == nullptr)
			return;
		if (projectile.returning)
		{
			contact.ignore = true;
			return;
		}
		const ProjectileComponentDefinition& d = *projectile.definition;
		Entity& e = *projectile.owner;
		// The flags only tell the physics to let the projectile fly on. The hit itself is still
		// worked out below.
		if (d.isPenetrating)
		{
			contact.velocityHandled = true;
			contact.noFriction = true;
			contact.ignore = true;
		}
		// A hook needs a fairly square hit to hold. With unit vectors, below 0.5 means that the
		// flight is more than 60 degrees off the face's normal: facing (1, 0) against a floor with
		// normal (0, -1) gives 0 and sends the hook back.
		if (d.isHook && std::fabs(DotOf(contact.normal, Facing(e))) < 0.5f)
		{
			ReturnHook(projectile);
			return;
		}
		if (other.GetCategoryMask() == CollisionType::StaticSolid)
		{
			if (d.isSticky && !projectile.HasContactOrValidCell())
				projectile.stuck = true;
			Impact(projectile, contact.position, 0);
			const LevelDefinition* level = world.levelState.currentLevel;
			if (IsEmpty(d.tileDamage) || level == nullptr || level->staticSolidMaterial.empty())
				return;
			// A static solid takes no damage; it only shows the hit.
			const fpVector2 velocity = projectile.physics ? projectile.physics->motion.velocity : fpVector2{};
			DamageRequest request(WithWeapon(projectile, d.tileDamage, true),
				ClampInto(contact.position, other.GetBounds()), Unit(velocity), projectile.faction, e.id);
			collection.GetEffectSimulator().PlayHitEffect(level->theme, level->staticSolidMaterial, false, request);
			return;
		}
		// Called before the decision because it has effects of its own. With Tilemap missing from
		// impactMask it is not called at all, so nothing is dug and the tile counts as not
		// resisting.
		const bool resisted = (d.impactMask & CollisionType::Tilemap) != 0 && HitTileMap(projectile, other, contact);
		// With suppressTileImpact an impact needs a tile that blocked the damage, and
		// isPenetratingBedrock rules out even that. Independently, ignoreZeroImpact drops contacts
		// with practically no distance.
		if ((!d.suppressTileImpact || (!d.isPenetratingBedrock && resisted)) &&
			(!d.ignoreZeroImpact || contact.distance > 0.00001f))
			Impact(projectile, contact.position, 0);
	}

	// True only when the tile blocked the damage. On the way it may send the projectile back from
	// a "no_climb" face, attach its body to the tile and damage the tile.
	bool ProjectileSimulator::HitTileMap(ProjectileComponent& projectile, PhysicalObject& other, Contact& contact)
	{
		const ProjectileComponentDefinition& d = *projectile.definition;
		Entity& e = *projectile.owner;
		const PhysicsComponentDefinition* body = projectile.physics ? projectile.physics->definition : nullptr;
		const bool attach = body && body->canAttach;
		// With a damage radius the tiles are damaged by Explode, so a direct hit here would count
		// twice.
		const bool direct = !IsEmpty(d.tileDamage) && d.damageRadius == 0.0f;
		const iVector2 tile{contact.cellX, contact.cellY};
		const bool hasCell = contact.cellX != CollisionQuery::NoCell && contact.cellY != CollisionQuery::NoCell;
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		if ((attach || direct) && other.GetCategoryMask() == CollisionType::Tilemap)
		{
			// A "no_climb" face square across the flight turns it back before
			// it can hold or dig there.
			const fpVector2 probe = contact.ignore ? contact.target : contact.position;
			const fpRect bounds = body ? body->bounds : e.bounds;
			// The list is a shared member and is cleared before the query so that bodies found by
			// an earlier one do not take part.
			scratch_.clear();
			physics.QueryArea(CollisionType::NoClimb,
				fpRect{probe.x + bounds.x, probe.y + bounds.y, bounds.width, bounds.height}, scratch_);
			const fpVector2 facing = Facing(e);
			// Looks for a direction equal to the flight turned by a quarter: for a facing of (1,
			// 0) the face must point along (0, -1), for (0, 1) along (1, 0).
			for (const PhysicsComponent* found : scratch_)
				if (found->owner && std::fabs(found->owner->direction.x - facing.y) <= 0.00001f &&
					std::fabs(found->owner->direction.y + facing.x) <= 0.00001f)
				{
					ReturnHook(projectile);
					return false;
				}
			if (attach && hasCell && world.levelState.IsSolidTile(tile.x, tile.y) && projectile.physics)
				physics.SetAttachedTile(*projectile.physics, tile);
		}
		// A penetrating projectile touches the same tile on several steps of its flight; hitTiles
		// lets it damage each one once.
		if (!direct || (d.isPenetrating && projectile.hitTiles.find(tile) != projectile.hitTiles.end()))
			return false;
		const fpVector2 velocity = projectile.physics ? projectile.physics->motion.velocity : fpVector2{};
		TileDamageRequest request;
		request.damage = WithWeapon(projectile, d.tileDamage, true);
		request.direction = Unit(velocity);
		// Keeps the hit point on the tile that was struck: for tile 2, which begins at 240, a
		// contact at x = 235 is moved to 240.
		request.hitPosition = ClampInto(
			contact.position, fpRect{float(tile.x) * TileSize, float(tile.y) * TileSize, TileSize, TileSize});
		request.sourceId = e.id;
		request.ownerId = e.id;
		const TileDamageResult result = hasCell ? collection.GetLevelSimulator().DamageTile(tile, request, false, false)
												: TileDamageResult::NoTile;
		// A contact that found no tile is not recorded, so a later one with the same cell tries
		// again.
		if (result != TileDamageResult::NoTile && d.isPenetrating)
			projectile.hitTiles.Insert(iVector2{tile});
		if (result == TileDamageResult::NoTile && !d.isPenetrating)
			VEK_LOG_WARNING("Projectile-on-tile impact failed to find collided tile");
		return result == TileDamageResult::Blocked;
	}

	// Lets the player's armour throw the projectile back; true when it did. Until the conditions
	// are all met nothing is changed, so after false the caller can go on with a normal hit.
	bool ProjectileSimulator::TryArmorDeflect(ProjectileComponent& projectile, Entity& player, const Contact& contact)
	{
		const ProjectileComponentDefinition& d = *projectile.definition;
		if (!d.deflect.allowArmorUpgrade || !world.persistent)
			return false;
		Persistent& state = *world.persistent;
		if (!state.upgrades.HasUpgrade(ArmorDeflectUpgrade()))
			return false;
		// The tier's value is compared with the projectile's deflect level, cut down to a whole
		// number: 1.9 does not turn back a level 2 shot. Its value2 becomes the cooldown. The
		// projectile must also be older than its immuneTime and still be flying against the
		// surface.
		const UpgradeDefinition::Tier& tier = state.upgrades.GetTierValues(ArmorDeflectUpgrade());
		const fpVector2 facing = Facing(*projectile.owner);
		// The cooldown between two deflections is part of the armour's rule:
		// while it runs the projectile hits as any other.
		if (int32_t(tier.value) < d.deflect.level || projectile.age < d.deflect.immuneTime ||
			DotOf(facing, contact.normal) >= 0.0f || state.timedEffectLeft > 0.0f)
			return false;
		PlayerSimulator& playerSimulator = collection.GetPlayerSimulator();
		playerSimulator.SetDeflectCooldown(tier.value2);
		const LocalizationHandler* localization = LocalizationHandler::Instance();
		const std::string text =
			localization ? localization->GetString("upgrade_armor_deflect") : std::string("upgrade_armor_deflect");
		static const mapped_const_string_ref worldText = InternString("world_text");
		collection.GetBirthSimulator().SpawnText(worldText, playerSimulator.GetTextAnchor(), text.c_str());
		(void)player;
		// Sent back the way it came and marked as the player's doing, which the deflect
		// achievement asks for.
		Deflect(projectile, facing * -1.0f, contact.position, true);
		return true;
	}

	// A chain of filters comes first: returning or held projectiles, the owner, bounces, factions,
	// pickups, the player's armour, repeated hits and the collision mask. What passes is damaged,
	// then stuck to or given an impact. A filter that lets the body pass sets contact.ignore, so a
	// new one has to choose that flag as well as its place in the order.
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
		EntitySystem& entities = world.levelState.entitySystem;
		const EntityId playerId = world.levelState.playerId;

		// An ignoreSelfTime of 0 spares the owner for good. With 0.5 the owner can be hit once
		// half a second has gone by without a touch.
		if (b.id == projectile.ownerId && (d.ignoreSelfTime == 0.0f || d.ignoreSelfTime > projectile.selfTime))
		{
			// Each touch starts the count again, so an owner kept in contact is never hit.
			contact.ignore = true;
			projectile.selfTime = 0.0f;
			return;
		}
		const fpVector2 velocity = projectile.physics ? projectile.physics->motion.velocity : fpVector2{};
		// A bouncing projectile already on its way off the body hits it no more.
		if (contact.velocityHandled && projectile.physics && projectile.physics->definition &&
			projectile.physics->definition->canBounce && DotOf(Unit(velocity), contact.normal) > 0.0f)
			return;
		// A projectile without a faction skips this test and can hit any side.
		if (!projectile.faction.empty() && !d.isFriendlyFire && FactionOf(b) == projectile.faction)
		{
			contact.ignore = true;
			return;
		}
		if (d.isPenetrating)
		{
			// Unlike the returns above, this goes on to the damage: the projectile flies through
			// the body and still hurts it.
			contact.velocityHandled = true;
			contact.noFriction = true;
			contact.ignore = true;
		}
		if (d.isHook)
		{
			// The hook collects the pickup and flies on, without sticking to it or having an
			// impact.
			if (PickupComponent* pickup = b.GetComponentIfPresent<PickupComponent>())
			{
				if (pickup->definition && !pickup->definition->resource.empty())
					AchievementSystem::UpdateCounter("cntr_hook_pickups", 1, false, true);
				collection.GetPickupSimulator().HandlePickup(*pickup);
				contact.ignore = true;
				return;
			}
			const FlyMovementComponent* flyer = b.GetComponentIfPresent<FlyMovementComponent>();
			if (flyer && flyer->fixedSpeed <= 0.0f && b.GetComponentIfPresent<ActorComponent>() &&
				IsOpposingFaction(entities, b.id, GetPlayerFaction(entities, playerId)))
				AchievementSystem::UpdateCounter("cntr_hook_flyer", 1, false, true);
		}
		if (b.GetComponentIfPresent<PlayerComponent>())
		{
			// The player is hit only once the shot is well inside the body.
			if (d.playerImpactBoundsInflation > contact.penetration)
			{
				contact.ignore = true;
				return;
			}
			// Tried before the test for deflected shots, and on success the contact stays solid
			// even for a penetrating projectile, whose flag was set to be ignored above.
			if (TryArmorDeflect(projectile, b, contact))
			{
				contact.ignore = false;
				return;
			}
			// A shot that was turned round once passes through the player, unless the armour
			// deflects it again.
			if (projectile.deflected)
			{
				contact.ignore = true;
				return;
			}
		}
		bool kept = false;
		// Only shots whose deflect level does not exceed this projectile's strength are turned,
		// along this projectile's own facing. The contact is then kept solid even when the mask
		// test below finds nothing to hit.
		if (d.deflectProjectileStrength > 0)
			if (ProjectileComponent* shot = b.GetComponentIfPresent<ProjectileComponent>();
				shot && shot->definition && shot->definition->deflect.level <= d.deflectProjectileStrength)
			{
				Deflect(*shot, Facing(e), contact.position, projectile.ownerId != 0 && projectile.ownerId == playerId);
				contact.ignore = false;
				kept = true;
			}
		if (d.isPenetrating && projectile.hitEntities.find(b.id) != projectile.hitEntities.end())
			return;
		const uint32_t category = other.definition ? other.definition->collisionType : 0u;
		if ((category & d.impactMask) == 0)
		{
			if (!kept)
				contact.ignore = true;
			return;
		}

		const HealthComponent* health = b.GetComponentIfPresent<HealthComponent>();
		// The value -1 stands for no health at all. The achievement test at the end relies on it:
		// hpBefore above 0 proves that the health pointer is not null.
		const float hpBefore = health ? health->health : -1.0f;
		bool usedUp = false;
		bool spent = false;
		if (!IsEmpty(d.damage) && d.damageRadius == 0.0f)
		{
			// Starts from the projectile's own damage instead of WithWeapon, because damageScale
			// applies to that part alone: 10 with a scale of 2 and a weapon adding 5 makes 25, not
			// 30.
			DamageRequest request(d.damage, ClampInto(contact.position, WorldBounds(b)), Unit(velocity),
				projectile.faction, e.id);
			request.instigator = projectile.ownerId;
			if (d.damageEnergy > 0.0f)
			{
				// Each hit pays for its damage from the energy left. With 5 left, a target whose
				// energyToKill is 3 takes 3 and leaves 2; the next one with 10 health takes those
				// 2, and the projectile is spent. A target without health costs 1.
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
			if (d.addWeaponDamage)
				if (const WeaponDefinition* weapon = WeaponOf(projectile))
					request.damage.Add(weapon->enemyDamage);
			const bool taken = collection.GetHealthSimulator().Damage(b.id, request);
			// Fetched again after the hit, because a killed entity no longer yields its component.
			// Such a target counts as used up even if its definition has attachHook, so a hook
			// does not hold on to the dead.
			const HealthComponent* after = b.GetComponentIfPresent<HealthComponent>();
			usedUp = taken && !(after && after->definition && after->definition->attachHook);
		}
		if (!usedUp && d.isSticky && !projectile.HasContactOrValidCell())
		{
			// A hook that cannot hold this body is treated as used up, which sends it back below.
			if (d.isHook && !other.canBeHooked)
				usedUp = true;
			else
			{
				// Update moves the projectile with this entity from now on, with the offset stored
				// for a host facing right, as in SpawnFromEntry.
				projectile.stuckTo = b.id;
				projectile.stuckOffset = contact.position - b.position;
				if (b.directionMode == 0 && b.direction.x < 0.0f)
					projectile.stuckOffset.x = -projectile.stuckOffset.x;
			}
		}
		// Spent energy always ends the projectile in an impact, also after a hit taken.
		if (spent)
			ImpactAt(projectile, contact.position, b.id, true);
		else if (!usedUp && (!d.ignoreZeroImpact || contact.distance > 0.00001f))
			Impact(projectile, contact.position, b.id);
		// A hit that hurt has no ordinary impact: a hook returns, and others go only with
		// destroyOnDamage. The removal test covers a spent projectile, which its forced impact has
		// already ended.
		if (usedUp)
		{
			if (d.isHook)
				ReturnHook(projectile);
			else if (d.destroyOnDamage && e.removalCause == 0)
				Remove(e);
		}
		// Recorded after the hit. Contacts that returned earlier are not in the list, so the same
		// entity can still be damaged by a later one.
		if (d.isPenetrating)
			projectile.hitEntities.Insert(EntityId{b.id});
		// Sent back by the player into the one who fired it first. A killed
		// entity has left its record already; its component stays until the
		// end of the frame.
		if (hpBefore > 0.0f && health->health <= 0.0f && projectile.deflectFlag && b.id == projectile.rootOwner &&
			b.id != playerId)
			AchievementSystem::Unlock("ach_deflect_kill");
	}

	// Grows one copy of the type into a solid, diggable tile: the given one when inPlace, else one
	// picked at random from the neighbours that qualify. A null source spreads without a limit on
	// generations.
	void ProjectileSimulator::SpreadEntity(
		const iVector2& tile, mapped_const_string_ref type, SpreadComponent* source, bool inPlace)
	{
		if (source && source->spreadsLeft < 1)
			return;
		const EntityDefinition* definition = DefinitionTable<EntityDefinition>::Instance().Find(type);
		if (definition == nullptr)
		{
			VEK_LOG_WARNING("Unknown entity: " << type.c_str());
			return;
		}
		const PhysicsComponentDefinition* body = nullptr;
		// The body is read from the definition before anything is spawned, since its collision
		// type is needed to find tiles that are already taken.
		for (const ComponentRecord& record : definition->records)
			if (record.type == PhysicsComponent::ComponentTypeIndex)
				body = static_cast<const PhysicsComponentDefinition*>(record.definition.get());
		if (body == nullptr)
		{
			VEK_LOG_WARNING("Spread entity does not have physics: " << type.c_str());
			return;
		}

		// Diagonal neighbours do not count. The order matters when there is no random generator:
		// the first tile that qualifies is then taken, beginning on the right.
		static constexpr iVector2 Neighbours[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
		static constexpr iVector2 Itself[] = {{0, 0}};
		const std::span<const iVector2> offsets = inPlace ? std::span<const iVector2>(Itself) : Neighbours;
		// A hit any diggable tile takes: what the spread grows into must be
		// one a pick could clear again.
		TileDamageRequest probe;
		probe.damage.amount = 1.0f;
		probe.damage.tileHardness = 2;
		LevelSimulator& level = collection.GetLevelSimulator();
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		// Sized for the longer of the two offset lists, so the count cannot run past its end.
		iVector2 qualifying[std::size(Neighbours)];
		int32_t count = 0;
		for (const iVector2& offset : offsets)
		{
			const iVector2 candidate{tile.x + offset.x, tile.y + offset.y};
			if (!world.levelState.IsSolidTile(candidate.x, candidate.y) || !level.CanDamageTile(candidate, probe))
				continue;
			// One copy per tile: anything of its own kind there already fills it.
			const fpRect box{float(candidate.x) * TileSize, float(candidate.y) * TileSize, TileSize, TileSize};
			// With a collision type of 0 there is no category to search for, and the tile counts
			// as free.
			if (body->collisionType != 0 && physics.TestArea(body->collisionType, box))
				continue;
			qualifying[count++] = candidate;
		}
		if (count == 0)
			return;
		Random* random = GetGlobalRandom();
		const iVector2 chosen = qualifying[random ? random->NextInt(count) : 0];
		Entity* spawned = collection.GetBirthSimulator().SpawnEntity(type,
			fpVector2{float(chosen.x) * TileSize + TileSize / 2.0f, float(chosen.y) * TileSize + TileSize / 2.0f},
			fpVector2{1.0f, 0.0f});
		// The count falls by one with each generation: a source with 3 left makes a copy with 2,
		// and a copy with 0 is stopped by the test at the top. The source's own count is not
		// lowered here.
		if (spawned && source)
			if (SpreadComponent* copy = spawned->GetComponentIfPresent<SpreadComponent>())
				copy->spreadsLeft = source->spreadsLeft - 1;
	}
}
