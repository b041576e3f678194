/*
 * Carries out the action of the eight weapon types. A handler is called first with Start, where it
 * may refuse by returning false and may play start effects, and then with Fire, where it deals
 * damage, launches a projectile, moves the player or drops orbs. Aim, origin, elapsed time and
 * start value come in through the WeaponInfo; hitTargets, startFlag, cooldownScale and sometimes a
 * shortened elapsed time go back out through it. Melee is the deepest path: UseMelee picks the
 * hitboxes active in this update, ApplyHitbox strikes entities, and DigTiles breaks the ground.
 * Entity damage goes through the health simulator, tile damage through the level simulator.
 */
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/Vector3.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/AttackSimulatorParts.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/TileAreaDamageRequest.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/DropSimulator.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	using namespace attack_detail;

	namespace
	{
		// World units along one side of a tile; TileOf divides by it and the shockwave steps by
		// it.
		constexpr float TileSize = 120.0f;
		constexpr int32_t OneTile = 1;
		constexpr int32_t ManyTiles = 9999;
		// Stands for no practical limit. UseAura passes it as its tile cap as well.
		constexpr int32_t ManyTargets = 999999;
		// Goes into the player's pushTimer, which the movement consumes.
		constexpr float DashTime = 0.15f;
		// Written to cooldownScale when the hook's sweep finds nothing, so that a miss costs a
		// tenth of the cooldown.
		constexpr float HookMissCooldownScale = 0.1f;
		// What a transformer leaves behind: an orb of every kind.
		constexpr int32_t TransformerDropKind = DropSimulator::AllOrb;
		// A shockwave step tests a square this big, this far into its tile.
		constexpr float ShockwaveSize = 100.0f;
		// Inset, size and inset add up to one tile: 10 + 100 + 10 = 120. The square thus stays
		// clear of the neighbouring tiles.
		constexpr float ShockwaveInset = 10.0f;

		// The function-local static interns the string on the first call, not during static
		// initialisation, so the string pool need not exist before this source file's globals. The
		// three accessors below work the same way.
		const mapped_const_string_ref& ShockwaveName()
		{
			static const mapped_const_string_ref name = InternString("shockwave");
			return name;
		}
		const mapped_const_string_ref& StaticMaterial()
		{
			static const mapped_const_string_ref name = InternString("static");
			return name;
		}
		const mapped_const_string_ref& HookAimingUpInput()
		{
			static const mapped_const_string_ref name = InternString("hookshot_aiming_up");
			return name;
		}
		const mapped_const_string_ref& HookAimingDownInput()
		{
			static const mapped_const_string_ref name = InternString("hookshot_aiming_down");
			return name;
		}

		// Empty when the entity has no ActorComponent or the actor has no definition; requests are
		// still built then, with no faction.
		mapped_const_string_ref FactionOf(const Entity& entity)
		{
			const ActorComponent* actor = entity.GetComponentIfPresent<ActorComponent>();
			return actor && actor->definition ? actor->definition->faction : mapped_const_string_ref();
		}

		// A box grown on every side, each size at least 1.
		fpRect Inflate(const fpRect& box, float by)
		{
			// A negative amount shrinks the box, hence the floor: width 10 with -6 gives -2 and
			// becomes 1. The corner still moves by the full amount.
			fpRect grown{box.x - by, box.y - by, box.width + 2.0f * by, box.height + 2.0f * by};
			grown.width = std::max(grown.width, 1.0f);
			grown.height = std::max(grown.height, 1.0f);
			return grown;
		}

		iVector2 TileOf(const fpVector2& point)
		{
			// Floor, not a plain cast, because a cast rounds towards zero: x = -30 lies in tile
			// -1, while the cast would give 0.
			return {int32_t(std::floor(point.x / TileSize)), int32_t(std::floor(point.y / TileSize))};
		}

		DamageRequest StandardRequest(const DamageParameters& damage, const fpVector2& position,
			const fpVector2& direction, const Entity& attacker)
		{
			return DamageRequest(damage, position, direction, FactionOf(attacker), attacker.id);
		}

		// Attacker and instigator are the same entity here, as weapons in this file hit on their
		// owner's behalf.
		AreaDamageSource Source(const DamageParameters& damage, const Entity& attacker, uint32_t mask,
			int32_t maxTargets, bool retaliation)
		{
			AreaDamageSource source;
			source.damage = damage;
			source.attackerFaction = FactionOf(attacker);
			source.queryMask = mask;
			source.attacker = attacker.id;
			source.instigator = attacker.id;
			source.maxTargets = maxTargets;
			source.triggersRetaliation = retaliation;
			return source;
		}

		TileDamageRequest TileRequest(const DamageParameters& damage, const fpVector2& position,
			const fpVector2& direction, const Entity& attacker, const mapped_const_string_ref& weapon)
		{
			TileDamageRequest request;
			request.damage = damage;
			request.hitPosition = position;
			request.direction = direction;
			request.sourceName = weapon;
			request.sourceId = attacker.id;
			request.ownerId = attacker.id;
			return request;
		}

		// Carries no hit position, unlike TileRequest, because the area is passed beside it in the
		// level simulator's call.
		TileAreaDamageRequest TileAreaRequest(const DamageParameters& damage, const fpVector2& direction,
			const Entity& attacker, const mapped_const_string_ref& weapon, int32_t maxTiles)
		{
			TileAreaDamageRequest request;
			request.damage = damage;
			request.sourceName = weapon;
			request.sourceId = attacker.id;
			request.direction = direction;
			request.maxTiles = maxTiles;
			return request;
		}

		// Reads a component's definition straight from an entity type, without an instance of it.
		// The cast is unchecked, so Component and Record must be a matching pair. The first record
		// of that type wins; nullptr when there is none.
		template<class Component, class Record>
		const Record* RecordOf(const EntityDefinition& definition)
		{
			for (const ComponentRecord& record : definition.records)
				if (record.type == Component::ComponentTypeIndex)
					return static_cast<const Record*>(record.definition.get());
			return nullptr;
		}
	}

	// Damages what overlaps the owner's bounds, with separate margins for entities and tiles. It
	// leaves hitTargets alone, so a target isn't skipped in a later Fire for having been hit
	// before.
	bool AttackSimulator::UseTouch(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase,
		const UpdateContext&)
	{
		if (phase == UseWeaponPhase::Start)
			return true;
		const WeaponDefinition& weapon = *info.weapon;
		Entity& entity = *component.owner;
		const fpRect bounds = BoundsOf(entity);
		const fpVector2 centre = CentreOf(entity);
		const fpRect area = Inflate(bounds, weapon.boundsInflationEntities);
		if (collection.GetHealthSimulator().DamageArea(
				area, Source(weapon.enemyDamage, entity, weapon.hitFilter, ManyTargets, true)))
		{
			// Sound and quake answer to a damaged entity; tiles damaged below trigger neither.
			QueueSound(world, weapon.attackSound, &centre);
			StartQuake(collection, weapon.attackQuake, centre);
		}
		if (!weapon.tileDamage)
			return true;
		// With bounds 100 high and an inflation of 8 the box is 116 high and starts 8 above the
		// bounds. The grounded cut of 8.5 leaves 107.5, so it ends half a unit above the feet and
		// misses the floor tile.
		fpRect tiles = Inflate(bounds, weapon.boundsInflationTiles);
		// Grounded touches reach the sides, not the floor under the feet.
		if (weapon.boundsInflationTiles > 0.0f && weapon.onGround)
			tiles.height = std::max(tiles.height - (weapon.boundsInflationTiles + 0.5f), 0.0f);
		LevelSimulator& level = collection.GetLevelSimulator();
		const TileDamageRequest request = TileRequest(weapon.tileDamage, tiles.Center(), {0.0f, 0.0f}, entity, info.name);
		// The tile under the owner's centre goes first, and the surrounding box is tried only when
		// that tile took no damage. The comparisons depend on the order of TileDamageResult's
		// values.
		TileDamageResult result = level.DamageTile(TileOf(centre), request, false, false);
		if (result < TileDamageResult::Damaged)
			result = level.DamageTilesInRect(tiles, TileAreaRequest(weapon.tileDamage, {0.0f, 0.0f}, entity, info.name,
														weapon.hitMultipleTiles ? ManyTiles : OneTile));
		// Set for tiles that were at least damaged; an entity hit by touch does not set it.
		if (result >= TileDamageResult::Damaged)
			info.startFlag = true;
		return true;
	}

	// Hits one entity, named by the id in startValue, whatever lies between. The id is looked up
	// again in both phases, so a target that vanished during the windup makes Fire return false.
	bool AttackSimulator::UseDirect(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase,
		const UpdateContext&)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		Entity* target = info.startValue != 0 ? entities.GetComponent<Entity>(info.startValue) : nullptr;
		if (target == nullptr)
			return false;
		if (phase == UseWeaponPhase::Start)
			return true;
		const Entity& entity = *component.owner;
		const fpVector2 from = CentreOf(entity);
		const fpVector2 to = CentreOf(*target);
		fpVector2 d{to.x - from.x, to.y - from.y};
		const float length = std::sqrt(d.x * d.x + d.y * d.y);
		// Coinciding centres have no direction, and the zero vector avoids a division by zero. The
		// hit point below is then the target's centre. Otherwise, an attacker straight to the left
		// of a target 40 wide and centred at x = 300 hits it at 300 - 20 = 280.
		d = length > 0.0f ? fpVector2{d.x / length, d.y / length} : fpVector2{0.0f, 0.0f};
		// The point of the target's bounds that faces the attacker.
		const fpVector2 position{
			to.x - target->bounds.width * 0.5f * d.x, to.y - target->bounds.height * 0.5f * d.y};
		// Copied out before the damage is dealt, so that the entity need not be touched again
		// after a hit that may remove it.
		const EntityId targetId = target->id;
		if (collection.GetHealthSimulator().Damage(
				targetId, StandardRequest(info.weapon->enemyDamage, position, d, entity)))
			info.hitTargets.push_back(targetId);
		return true;
	}

	// Fires a fan of projectiles from info.position around the biased aim, then scales them by the
	// charge when the weapon can be charged.
	bool AttackSimulator::UseProjectile(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase,
		const UpdateContext&)
	{
		const WeaponDefinition& weapon = *info.weapon;
		if (phase == UseWeaponPhase::Start)
		{
			PlayStartEffects(component, info, true);
			return true;
		}
		// A missing projectile is logged but not treated as a refusal: the handler still returns
		// true and the weapon runs its course.
		if (weapon.projectile.empty())
		{
			VEK_LOG_WARNING("Projectile weapon=" << info.name.ToStdString() << " had no projectile");
			return true;
		}
		Entity& entity = *component.owner;
		const fpVector2 aim = info.direction;
		// A sideways part in the aim selects the forward bias, even on a diagonal. For a vertical
		// aim the up bias needs y to be exactly -1; other values take the down bias.
		fpVector2 bias = aim.x != 0.0f
			? weapon.projectileDirectionBiasPerDirection.forward
			: (aim.y != -1.0f ? weapon.projectileDirectionBiasPerDirection.down
							  : weapon.projectileDirectionBiasPerDirection.up);
		// The bias is authored for facing right, so it is mirrored when the entity faces left, but
		// only in direction mode 0.
		if (entity.direction.x < 0.0f && entity.directionMode == 0)
			bias.x = -bias.x;
		const int32_t count = std::max(1, weapon.projectileFanCount);
		fpVector2 heading{aim.x + bias.x, aim.y + bias.y};
		const float length = std::sqrt(heading.x * heading.x + heading.y * heading.y);
		if (length > 0.0f)
			heading = {heading.x / length, heading.y / length};
		// The fan is spread evenly from one edge of the cone to the other. Three projectiles over
		// a cone of 0.6 start at -0.3 from the heading and step by 0.3, giving -0.3, 0 and +0.3.
		// The step's test for more than one keeps count - 1 from being a zero divisor.
		const float first = std::atan2(heading.y, heading.x) - weapon.projectileFanCone * 0.5f;
		const float step = count > 1 ? weapon.projectileFanCone / float(count - 1) : 0.0f;
		ProjectileSimulator& projectiles = collection.GetProjectileSimulator();
		for (int32_t i = 0; i < count; ++i)
		{
			float angle = first + float(i) * step;
			// Without the system's generator (a tool, a test) the fan is exact.
			Random* random = GetGlobalRandom();
			if (weapon.projectileFanRandomAngle > 0.0f && random)
				angle += random->NextRange(-weapon.projectileFanRandomAngle, weapon.projectileFanRandomAngle);
			ProjectileComponent* fired = projectiles.Fire(
				weapon.projectile, entity.id, info.name, info.position, {std::cos(angle), std::sin(angle)});
			// Fire can give no projectile, and the rest of the loop body is for charged weapons.
			// The test on chargeMax also protects the division that follows.
			if (fired == nullptr || weapon.chargeMax <= 0.0f)
				continue;
			// Share of the full charge. The scales run from their minimum to 1: held 0.5 of 2
			// gives 0.25, and a minimum of 0.4 becomes 0.4 + 0.6 * 0.25 = 0.55. This expects
			// holdTime between 0 and chargeMax.
			const float q = info.holdTime / weapon.chargeMax;
			const float distance = weapon.chargeDistanceMin + (1.0f - weapon.chargeDistanceMin) * q;
			const float damage = weapon.chargeDamageMin + (1.0f - weapon.chargeDamageMin) * q;
			const float speed = weapon.chargeSpeedMin + (1.0f - weapon.chargeSpeedMin) * q;
			if (speed != 1.0f)
				if (PhysicsComponent* body = fired->owner ? fired->owner->GetComponentIfPresent<PhysicsComponent>() : nullptr;
					body && body->physicalObject)
				{
					// The projectile already has its launch velocity from Fire, so the charge
					// multiplies that velocity and keeps its heading.
					const fpVector2 velocity = body->motion.velocity;
					collection.GetPhysicsSimulator().SetVelocity({velocity.x * speed, velocity.y * speed}, *body);
				}
			if (const ProjectileComponentDefinition* definition = fired->definition)
			{
				// A weak charge shortens the flight by starting the distance partly used up: with
				// an expiry at 1000 and a scale of 0.55 it starts at 450 and leaves 550. An
				// infinite expiry has no share to take, and multiplying it would put infinity or
				// NaN into the distance.
				if (std::isfinite(definition->expireDistance))
					fired->distance = (1.0f - distance) * definition->expireDistance;
				// A projectile with a damage energy takes the charge as energy
				// when it flies; the scale is for the others.
				if (definition->damageEnergy <= 0.0f)
					fired->damageScale = damage;
			}
		}
		if (TeleportComponent* teleport = entity.GetComponentIfPresent<TeleportComponent>())
		{
			const fpRect bounds = BoundsOf(entity);
			// Being level with the bounds on one axis is enough. With bounds from 0 to 60 in x and
			// 0 to 100 in y, an origin at (90, 50) sets the flag and one at (90, 120) does not.
			const bool withinX = info.position.x >= bounds.x && info.position.x <= bounds.Right();
			const bool withinY = info.position.y >= bounds.y && info.position.y <= bounds.Bottom();
			if (withinX || withinY)
				teleport->firedAlongAxis = true;
		}
		return true;
	}

	// The ground test comes before the phase test, so a grounded weapon is refused at the start
	// and also fails in the middle of a swing once its owner leaves the ground.
	bool AttackSimulator::UseMelee(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase,
		const UpdateContext& time)
	{
		const WeaponDefinition& weapon = *info.weapon;
		if (weapon.onGround && !OnGround(*component.owner))
			return false;
		if (phase == UseWeaponPhase::Start)
		{
			PlayStartEffects(component, info, true);
			return true;
		}
		// The sign of y alone chooses the set, so a diagonal aim uses the up or down hitboxes.
		// Negative y is up.
		const std::vector<WeaponDefinition::Hitbox>& hitboxes = info.direction.y < 0.0f
			? weapon.hitboxesUp
			: (info.direction.y > 0.0f ? weapon.hitboxesDown : weapon.hitboxesForward);
		// Hitbox times count from the end of the windup. Testing the whole span of this update,
		// not one instant, catches hitboxes shorter than a step: windup 0.2, elapsed 0.45 and a
		// step of 0.1 give a span of 0.15 to 0.25, which still meets a hitbox lasting from 0.16 to
		// 0.2.
		const float t1 = info.elapsed - weapon.windup;
		const float t0 = t1 - time.timeStep;
		for (const WeaponDefinition::Hitbox& hitbox : hitboxes)
			if (hitbox.start <= t1 && hitbox.end >= t0)
				ApplyHitbox(component, info, hitbox);
		return true;
	}

	// Works in a fixed order: entities, then tiles, then the impact effect on solid surroundings.
	// startFlag links the three, since an entity hit can suppress the digging and a hit of either
	// kind suppresses the effect. It lives in the WeaponInfo, so the hits of an earlier hitbox
	// count too.
	void AttackSimulator::ApplyHitbox(AttackComponent& component, WeaponInfo& info, const WeaponDefinition::Hitbox& hitbox)
	{
		const WeaponDefinition& weapon = *info.weapon;
		Entity& entity = *component.owner;
		const bool facesLeft = entity.direction.x < 0.0f;
		// Hitboxes are authored for facing right and mirrored about the entity's position. At x =
		// 500 a box with offset 20 and width 80 covers 520 to 600, or 400 to 480 when facing left.
		const fpRect box{facesLeft ? entity.position.x - hitbox.box.x - hitbox.box.width : entity.position.x + hitbox.box.x,
			entity.position.y + hitbox.box.y, hitbox.box.width, hitbox.box.height};
		const fpVector2 centre = CentreOf(entity);

		// Digging down into a corner: the entity beyond the diagonal through
		// the corner is behind solid rock and must not be hit.
		bool cornerRule = false;
		fpVector2 corner{};
		float side = 1.0f;
		if (entity.id == world.levelState.playerId && info.direction.y > 0.0f)
		{
			// Taken from the weapon's origin, not from the entity's centre. The rule needs rock
			// both below this tile and beside it on the side the player faces.
			const iVector2 tile = TileOf(info.position);
			side = entity.direction.x < 0.0f ? -1.0f : 1.0f;
			const int32_t s = side < 0.0f ? -1 : 1;
			if (world.levelState.IsSolidTile(tile.x, tile.y + 1) && world.levelState.IsSolidTile(tile.x + s, tile.y))
			{
				cornerRule = true;
				corner = {float(tile.x) * TileSize + 60.0f, float(tile.y + 1) * TileSize + 60.0f * side};
			}
		}

		if (weapon.enemyDamage)
		{
			hitboxScratch_.clear();
			collection.GetPhysicsSimulator().QueryArea(weapon.hitFilter, box, hitboxScratch_);
			// Indexing with the size read anew on each pass keeps the loop in range even if a call
			// inside it refills the shared scratch list.
			for (std::size_t i = 0; i < hitboxScratch_.size(); ++i)
			{
				PhysicsComponent* found = hitboxScratch_[i];
				Entity* other = found ? found->owner : nullptr;
				if (other == nullptr || other->id == entity.id)
					continue;
				const EntityId otherId = other->id;
				// One target is struck once while its id is in the list, although several hitboxes
				// or several updates may overlap it.
				if (std::find(info.hitTargets.begin(), info.hitTargets.end(), otherId) != info.hitTargets.end())
					continue;
				const fpRect bounds = BoundsOf(*other);
				const fpVector2 c = bounds.Center();
				if (cornerRule && side * (c.x - corner.x) + (c.y - corner.y) > 0.0f)
					continue;
				// The point of the target nearest to the hitbox's centre: centre (100, 50) against
				// bounds of 120 to 160 in x and 0 to 40 in y gives (120, 40).
				const fpVector2 position{std::clamp(box.Center().x, bounds.x, bounds.Right()),
					std::clamp(box.Center().y, bounds.y, bounds.Bottom())};
				// The aim, unless the weapon pushes away from its owner's centre; then coinciding
				// centres give a zero direction.
				fpVector2 direction = info.direction;
				if (weapon.attackingDirFromCenter)
				{
					const fpVector2 v{c.x - centre.x, c.y - centre.y};
					const float length = std::sqrt(v.x * v.x + v.y * v.y);
					direction = length > 0.0f ? fpVector2{v.x / length, v.y / length} : fpVector2{0.0f, 0.0f};
				}
				DamageRequest request = StandardRequest(weapon.enemyDamage, position, direction, entity);
				// Belongs to the single hitbox, so one swing can mix minor and full hits with the
				// same weapon damage.
				request.damage.minorHit = hitbox.minorHit;
				request.triggersRetaliation = true;
				ProjectileComponent* projectile = other->GetComponentIfPresent<ProjectileComponent>();
				// A projectile met by a deflecting weapon never reaches the damage branch. When
				// its deflect level is too high or it is still in its immune time, nothing is done
				// to it.
				if (weapon.deflectProjectileStrength > 0 && (weapon.hitFilter & CollisionType::Projectile) != 0 &&
					projectile)
				{
					const ProjectileComponentDefinition* definition = projectile->definition;
					if (definition && weapon.deflectProjectileStrength >= definition->deflect.level &&
						projectile->age >= definition->deflect.immuneTime)
						collection.GetProjectileSimulator().Deflect(
							*projectile, info.direction, position, entity.id == world.levelState.playerId);
				}
				else if (collection.GetHealthSimulator().Damage(otherId, request))
				{
					// Only damage that was dealt marks the swing as a hit and sounds; a deflection
					// does neither.
					info.startFlag = true;
					QueueSound(world, weapon.onHitSound, &centre);
				}
				// Recorded whatever the outcome, so a target that took no damage is not tried
				// again by the next hitbox.
				info.hitTargets.push_back(otherId);
			}
		}

		// stopAfterEntityHit keeps a swing that has already connected from also digging.
		if (hitbox.hitTiles && weapon.tileDamage && !(info.startFlag && weapon.stopAfterEntityHit))
			DigTiles(entity, info, box);

		// Nothing was hit so far, so the box is tested against static solids to show the weapon
		// striking a wall. Setting the flag afterwards keeps the effect from repeating with the
		// next hitbox.
		if (!info.startFlag)
		{
			const fpRect solid = collection.GetPhysicsSimulator().FindStaticSolidBounds(box);
			// Bounds of zero size mean that no solid was found.
			if (solid.width > 0.0f || solid.height > 0.0f)
			{
				const fpVector2 at{std::clamp(box.Center().x, solid.x, solid.Right()),
					std::clamp(box.Center().y, solid.y, solid.Bottom())};
				DamageRequest request = StandardRequest(weapon.tileDamage, at, info.direction, entity);
				const LevelDefinition* level = world.levelState.currentLevel;
				collection.GetEffectSimulator().PlayHitEffect(
					level ? level->theme : mapped_const_string_ref(), StaticMaterial(), true, request);
				info.startFlag = true;
			}
		}
	}

	// Damages the tiles in one hitbox. When the area call meets tiles it may also cut the active
	// time short, send a shockwave onwards and push the digger.
	void AttackSimulator::DigTiles(Entity& entity, WeaponInfo& info, const fpRect& box)
	{
		const WeaponDefinition& weapon = *info.weapon;
		LevelSimulator& level = collection.GetLevelSimulator();
		const fpVector2 facing = entity.direction;
		const float facingLength = std::sqrt(facing.x * facing.x + facing.y * facing.y);
		// Reduces the facing to its stronger axis while keeping its length: (3, -4) becomes (0,
		// -5). Equal parts count as vertical. This is the entity's facing, not the weapon's aim.
		const fpVector2 tileDirection = std::fabs(facing.x) > std::fabs(facing.y)
			? fpVector2{facing.x < 0.0f ? -facingLength : facingLength, 0.0f}
			: fpVector2{0.0f, facing.y < 0.0f ? -facingLength : facingLength};
		const TileDamageRequest request =
			TileRequest(weapon.tileDamage, box.Center(), tileDirection, entity, info.name);

		// A weapon that takes one tile tries the one under the box's centre first and falls back
		// to the area call when that tile took no damage. Success returns here, so the clamp, the
		// wave and the impulse below belong to the area call.
		if (!weapon.hitMultipleTiles &&
			level.DamageTile(TileOf(box.Center()), request, false, false) >= TileDamageResult::Damaged)
		{
			info.startFlag = true;
			return;
		}
		const TileDamageResult result = level.DamageTilesInRect(box,
			TileAreaRequest(weapon.tileDamage, tileDirection, entity, info.name,
				weapon.hitMultipleTiles ? ManyTiles : OneTile));
		if (result != TileDamageResult::NoTile)
		{
			info.startFlag = true;
			const float clampTo = weapon.activeTimeClampOnTileDestroy;
			// Jumps ahead so that at most clampTo of the active time remains: windup 0.1, active
			// time 0.5, elapsed 0.2 and a clamp of 0.1 move elapsed to 0.5. A tile that merely
			// blocked counts as well. UseMelee has already computed its time span, so the
			// remaining hitboxes of this update are unaffected.
			if (clampTo > 0.0f && weapon.windup + weapon.activeTime - info.elapsed > clampTo)
				info.elapsed = weapon.windup + weapon.activeTime - clampTo;
		}

		if (result >= TileDamageResult::Damaged && weapon.range > 0.0f)
		{
			// The wave runs on from the box along the aim, weaker at each tile,
			// until a tile does not give way.
			TileAreaDamageRequest wave =
				TileAreaRequest(weapon.tileDamage, tileDirection, entity, info.name, OneTile);
			wave.damage.damageType = ShockwaveName();
			wave.damage.damageMaterialType = ShockwaveName();
			// Range counts whole tiles beyond the box and its fraction is dropped: 2.9 gives two
			// steps.
			const int32_t steps = int32_t(weapon.range);
			float falloff = 1.0f;
			for (int32_t i = 1; i <= steps; ++i)
			{
				// With a falloff of 0.5, an amount of 8 goes to 4 and then 2. The reduction is
				// recomputed from the weapon's own value with the accumulated falloff, so
				// truncation does not build up: 6 goes to 3, then 1.5 is cut to 1.
				falloff *= weapon.damageFalloff;
				wave.damage.amount *= weapon.damageFalloff;
				wave.damage.reduction = int32_t(float(weapon.tileDamage.reduction) * falloff);
				const fpVector2 point{box.Center().x + info.direction.x * TileSize * float(i),
					box.Center().y + info.direction.y * TileSize * float(i)};
				const iVector2 tile = TileOf(point);
				const fpRect square{float(tile.x) * TileSize + ShockwaveInset, float(tile.y) * TileSize + ShockwaveInset,
					ShockwaveSize, ShockwaveSize};
				const TileDamageResult hit = level.DamageTilesInRect(square, wave);
				// An empty tile ends the wave just as a blocking one does, so it does not jump
				// gaps.
				if (hit == TileDamageResult::NoTile || hit == TileDamageResult::Blocked)
					break;
			}
		}

		// Needs a tile that was destroyed, not just damaged, and an owner whose movement is not
		// locked.
		if (result == TileDamageResult::Destroyed &&
			(weapon.tileBreakImpulse.x != 0.0f || weapon.tileBreakImpulse.y != 0.0f))
		{
			PhysicsComponent* physics = entity.GetComponentIfPresent<PhysicsComponent>();
			if (physics && physics->physicalObject && !collection.GetMovementSimulator().IsMovementLocked(entity.id))
			{
				// Positive y points down. Digging sideways replaces the vertical part with a fixed
				// -100, a small lift that ignores tileBreakImpulse.y. Digging vertically keeps the
				// product but cuts negative values to 0, so that case never lifts.
				float up = tileDirection.y * weapon.tileBreakImpulse.y;
				if (std::fabs(tileDirection.y) <= 1e-5f)
					up = -100.0f;
				else if (up < 0.0f)
					up = 0.0f;
				collection.GetPhysicsSimulator().AddImpulse({tileDirection.x * weapon.tileBreakImpulse.x, up}, *physics);
			}
		}
	}

	// Damages entities and tiles in a circle around the owner. Like touch it keeps no list of
	// targets, but its hits do not trigger retaliation and it leaves startFlag alone.
	bool AttackSimulator::UseAura(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase,
		const UpdateContext&)
	{
		if (phase == UseWeaponPhase::Start)
		{
			PlayStartEffects(component, info, true);
			return true;
		}
		const WeaponDefinition& weapon = *info.weapon;
		if (weapon.auraRadius <= 0.0f)
			return true;
		const Entity& entity = *component.owner;
		const fpVector2 centre = CentreOf(entity);
		if (weapon.enemyDamage)
			collection.GetHealthSimulator().DamageCircle(centre.x, centre.y, weapon.auraRadius,
				Source(weapon.enemyDamage, entity, weapon.hitFilter, ManyTargets, false));
		// The level simulator takes the circle as one vector, with the radius in z.
		if (weapon.tileDamage)
			collection.GetLevelSimulator().DamageTilesInCircle(fpVector3{centre.x, centre.y, weapon.auraRadius},
				TileAreaRequest(weapon.tileDamage, {0.0f, 0.0f}, entity, info.name, ManyTargets));
		return true;
	}

	// Launches the player's hook and ties it to the movement. Refused without a projectile,
	// without a PlayerMovementComponent, or while an earlier hook is still in flight.
	bool AttackSimulator::UsePlayerHook(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase,
		const UpdateContext&)
	{
		const WeaponDefinition& weapon = *info.weapon;
		if (weapon.projectile.empty())
			return false;
		Entity& entity = *component.owner;
		PlayerMovementComponent* player = entity.GetComponentIfPresent<PlayerMovementComponent>();
		if (player == nullptr)
		{
			VEK_LOG_WARNING("Using player hook attack with non-player entity.");
			return false;
		}
		MovementSimulator& movement = collection.GetMovementSimulator();
		EntitySystem& entities = world.levelState.entitySystem;
		// An id whose projectile no longer exists counts as no hook. A hook that is stuck is
		// released first, so pressing again lets go of the old hold before the new shot.
		if (player->hook != 0)
			if (const ProjectileComponent* hook = entities.GetComponent<ProjectileComponent>(player->hook))
			{
				if (!hook->stuck)
					return false;
				movement.ReleaseHook(*player);
			}
		if (phase == UseWeaponPhase::Start)
		{
			// No start sounds: the hit or miss sound is chosen in the Fire phase, once the sweep
			// has its answer.
			PlayStartEffects(component, info, false);
			return true;
		}

		const fpVector2 aim = info.direction;
		// Mirrors the horizontal offset for the left side; a facing of exactly 0 counts as left.
		// Without Constants the offset stays zero and the hook leaves from the centre.
		const float w = entity.direction.x > 0.0f ? 1.0f : -1.0f;
		const Constants* constants = Constants::Current;
		fpVector2 offset{};
		if (constants)
			offset = aim.x == 0.0f ? (aim.y < 0.0f ? constants->hookshotOriginOffset.up : constants->hookshotOriginOffset.down)
								   : constants->hookshotOriginOffset.forward;
		const fpVector2 centre = CentreOf(entity);
		const fpVector2 origin{centre.x + w * offset.x, centre.y + offset.y};

		// The sweep of the hook's box along its whole reach tells a hit from
		// a miss before the hook flies.
		bool hit = false;
		// No projectile exists yet, so its box, reach and impact mask are read from the
		// definitions. If either record is missing the shot counts as a miss but is still fired.
		const EntityDefinition* type = DefinitionTable<EntityDefinition>::Instance().Find(weapon.projectile);
		const PhysicsComponentDefinition* body = type ? RecordOf<PhysicsComponent, PhysicsComponentDefinition>(*type) : nullptr;
		const ProjectileComponentDefinition* flight = type ? RecordOf<ProjectileComponent, ProjectileComponentDefinition>(*type) : nullptr;
		if (body && flight)
		{
			const float reach = std::isfinite(flight->expireDistance) ? flight->expireDistance : 0.0f;
			const fpVector2 end{origin.x + aim.x * reach, origin.y + aim.y * reach};
			const fpRect b = body->bounds;
			// One rectangle covers the hook's box at both ends of the flight. From (100, 50)
			// aiming right with reach 400 and a box from -5 to 5, it spans 95 to 505 in x and 45
			// to 55 in y. An infinite expiry counts as reach 0, which tests just the origin.
			const float left = std::min(origin.x, end.x) + b.x;
			const float top = std::min(origin.y, end.y) + b.y;
			const float right = std::max(origin.x, end.x) + b.x + b.width;
			const float bottom = std::max(origin.y, end.y) + b.y + b.height;
			hookScratch_.clear();
			collection.GetPhysicsSimulator().QueryObjects(
				flight->impactMask, {left, top, right - left, bottom - top}, hookScratch_);
			for (PhysicalObject* object : hookScratch_)
			{
				// An object without an owning component counts as a hit; only the player's own
				// body is passed over.
				const PhysicsComponent* owner = object ? object->ownerComponent : nullptr;
				if (object && (owner == nullptr || owner->GetEntityId() != entity.id))
				{
					hit = true;
					break;
				}
			}
		}
		QueueSound(world, hit ? weapon.attackSound : weapon.missSound, nullptr);
		if (!hit)
			info.cooldownScale = HookMissCooldownScale;

		if (ProjectileComponent* fired =
				collection.GetProjectileSimulator().Fire(weapon.projectile, entity.id, info.name, origin, aim))
		{
			movement.SetHook(*player, fired->GetEntityId(), aim);
			if (hit)
				player->hookLock = true;
		}
		if (AnimationComponent* animation = entity.GetComponentIfPresent<AnimationComponent>())
		{
			AnimationSimulator& animations = collection.GetAnimationSimulator();
			// Both inputs are written on each shot, so a level shot clears what an earlier upward
			// or downward one left set.
			animations.SetInput(HookAimingUpInput(), aim.y < 0.0f, *animation);
			animations.SetInput(HookAimingDownInput(), aim.y > 0.0f, *animation);
		}
		return true;
	}

	// Deals no damage itself: it hands a direction and a time to the PlayerMovementComponent and
	// is refused without one.
	bool AttackSimulator::UsePlayerDash(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase,
		const UpdateContext&)
	{
		Entity& entity = *component.owner;
		PlayerMovementComponent* player = entity.GetComponentIfPresent<PlayerMovementComponent>();
		if (player == nullptr)
		{
			VEK_LOG_WARNING("Using player dash attack with non-player entity.");
			return false;
		}
		if (phase == UseWeaponPhase::Start)
		{
			PlayStartEffects(component, info, false);
			return true;
		}
		// The movement runs the dash along the aim for its time.
		const fpVector2 aim = info.direction;
		// Reduced to signs, so the strength of the aim is lost: (0.7, -0.7) becomes (1, -1).
		player->pushDirection = {aim.x > 0.0f ? 1 : (aim.x < 0.0f ? -1 : 0), aim.y > 0.0f ? 1 : (aim.y < 0.0f ? -1 : 0)};
		player->pushTimer = DashTime;
		return true;
	}

	// Drops orbs at the owner's centre. Unlike the hook and the dash it needs no
	// PlayerMovementComponent, so any owner can use it.
	bool AttackSimulator::UsePlayerTransformer(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase,
		const UpdateContext&)
	{
		if (phase == UseWeaponPhase::Start)
		{
			PlayStartEffects(component, info, false);
			return true;
		}
		collection.GetDropSimulator().SpawnDropsAt(TransformerDropKind, CentreOf(*component.owner));
		return true;
	}
}
