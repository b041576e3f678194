/*
 * Turns contacts found by the physics sweep into game rules: passing through, stopping, damage,
 * breaking tiles, pushing, riding, crushing and landing. OnPhysicalCollision sorts a contact into
 * level geometry or entity against entity, and both routes lead to HandleSolidContact unless an
 * earlier rule settles the matter. Handlers answer through flags on the shared Contact, and later
 * handlers read the flags earlier ones set, so the order of calls is part of the behaviour. The
 * fall distance is shared in the same way: damage and crushing must read it before the wall and
 * floor handlers clear it.
 */
#include "Game/Simulators/Combat/CollisionSimulator.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Physics/Contact.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/CrusherSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/TileAreaDamageRequest.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Pickup/PickupSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/State/Persistent.h"
#include "Game/World/Tileset.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		// These negative ids mark level geometry. OnPhysicalCollision routes by them before it
		// treats a contact as one between two entities.
		constexpr int32_t TileMapId = -1;
		constexpr int32_t BoundsId = -2;
		constexpr int32_t StaticSolidId = -3;
		// "hard" without the tile map and the world bounds.
		constexpr uint32_t HardNotTiles = 0x3C002;
		// The depth limit of a nested sweep that reports no contacts: a push
		// or an escape is one pass, and must not re-enter these rules.
		constexpr int32_t NoContacts = -1;

		// Behaviour event bits.
		constexpr uint32_t EventCollideWall = 1;
		// Raised last in HandleSolidContact, and only for a contact that is still neither a
		// sensor, ignored nor aborted by then.
		constexpr uint32_t EventCollideAny = 2;
		constexpr uint32_t EventLand = 32;
		constexpr uint32_t EventCollideFloor = 4096;
		constexpr uint32_t EventCollideCeiling = 8192;

		// The names here are interned once, at the first call, so nothing depends on the order in
		// which globals are initialised.
		const mapped_const_string_ref& FallName()
		{
			static const mapped_const_string_ref name = InternString("fall");
			return name;
		}
		const mapped_const_string_ref& CrushName()
		{
			static const mapped_const_string_ref name = InternString("crush");
			return name;
		}
		const mapped_const_string_ref& SqueezeName()
		{
			static const mapped_const_string_ref name = InternString("squeeze");
			return name;
		}
		const mapped_const_string_ref& FallDamageInput()
		{
			static const mapped_const_string_ref name = InternString("falldamage");
			return name;
		}
		const mapped_const_string_ref& LightningReflexes()
		{
			static const mapped_const_string_ref name = InternString("lamp.lightning_reflexes");
			return name;
		}
		const mapped_const_string_ref& FallUpgradeFirst()
		{
			static const mapped_const_string_ref name = InternString("armor.reduce_falldamage_01");
			return name;
		}
		const mapped_const_string_ref& FallUpgradeSecond()
		{
			static const mapped_const_string_ref name = InternString("armor.reduce_falldamage_02");
			return name;
		}

		// The entity's bounds are relative to its position: at x 100 with bounds.x -20 and width
		// 40, the box spans 80 to 120. Passing another position tests the body where it would be,
		// without moving it.
		fpRect BoundsAt(const Entity& entity, const fpVector2& position)
		{
			return {position.x + entity.bounds.x, position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}
		fpRect BoundsOf(const Entity& entity) { return BoundsAt(entity, entity.position); }
		// Whole units, halves away from zero: where a sliding block comes to rest.
		fpVector2 Rounded(const fpVector2& v) { return {std::round(v.x), std::round(v.y)}; }
		fpVector2 CentreOf(const fpRect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

		uint32_t CategoriesOf(const PhysicalObject& object) { return object.GetCategoryMask(); }

		float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
		// Floor rather than a plain cast keeps negative coordinates in the right tile: -30 gives
		// -1, where a cast would give 0.
		int32_t FloorTile(float v) { return static_cast<int32_t>(std::floor(v / TileSize)); }

		// Where a ray from the centre of the mover's box at the contact, along
		// the move, leaves the box; the contact position for a move of no length.
		fpVector2 ImpactPoint(const Entity& entity, const Contact& contact)
		{
			const fpVector2 d = contact.target - contact.start;
			if (d.x == 0.0f && d.y == 0.0f)
				return contact.position;
			const fpRect box = BoundsAt(entity, contact.position);
			const fpVector2 c = CentreOf(box);
			const float inf = std::numeric_limits<float>::infinity();
			// An axis without movement gets infinity, so the other axis wins the minimum; at least
			// one is finite because a zero move has returned already. For a 40 by 80 box centred
			// on the origin and a move of (10, 5), tx is 2 and ty is 8, so the ray leaves the
			// right side at (20, 10).
			const float tx = d.x > 0.0f ? (box.x + box.width - c.x) / d.x : (d.x < 0.0f ? (box.x - c.x) / d.x : inf);
			const float ty =
				d.y > 0.0f ? (box.y + box.height - c.y) / d.y : (d.y < 0.0f ? (box.y - c.y) / d.y : inf);
			const float t = std::min(tx, ty);
			return {c.x + d.x * t, c.y + d.y * t};
		}

		mapped_const_string_ref Theme(const GameWorld& world)
		{
			const LevelDefinition* level = world.levelState.currentLevel;
			return level ? level->theme : mapped_const_string_ref();
		}
	}

	// The callback captures this object, so it must stay at its address for as long as the handler
	// is installed. The hook is made only here: if the level has no physics system at this moment,
	// nothing is installed.
	CollisionSimulator::CollisionSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		if (PhysicsSystem* physics = world.levelState.physicsSystem.get())
		{
			physics->SetContactCallback([this](Contact& contact) { OnPhysicalCollision(contact); });
			installed_ = true;
		}
	}

	// The tag selects a simulator that leaves the physics callback alone, so the rules run only
	// where they are called directly.
	CollisionSimulator::CollisionSimulator(SimulatorCollection& collection, GameWorld& world, NoHandler)
		: collection(collection), world(world)
	{
	}

	CollisionSimulator::~CollisionSimulator()
	{
		// A later handler (a test's, or a rebuilt collection's) is not ours to
		// clear; only a handler installed here may be left dangling.
		if (installed_)
			if (PhysicsSystem* physics = world.levelState.physicsSystem.get())
				physics->SetContactCallback(nullptr);
	}

	bool CollisionSimulator::IsSlayerActive() const
	{
		return collection.GetPlayerSimulator().IsSlayerActive();
	}

	void CollisionSimulator::Raise(const Entity& entity, uint32_t events)
	{
		collection.GetBehaviorSimulator().RaiseEvents(entity.id, events);
	}

	// Both bodies need an owner. Level geometry is recognised by id and sent to StaticContact with
	// the entity sorted out from the world object; what remains goes to EntityContact, which needs
	// a component on both sides.
	void CollisionSimulator::OnPhysicalCollision(Contact& contact)
	{
		if (contact.body == nullptr || contact.otherBody == nullptr)
			return;
		PhysicalObject* a = contact.body->owner;
		PhysicalObject* b = contact.otherBody->owner;
		if (a == nullptr || b == nullptr)
			return;
		if (a->id == TileMapId)
		{
			if (b->ownerComponent)
				StaticContact(*b->ownerComponent, *a, false, contact);
			return;
		}
		const bool oneWay = a->id == StaticSolidId || b->id == StaticSolidId;
		if (b->id == TileMapId || a->id == BoundsId || b->id == BoundsId || oneWay)
		{
			// Either side can be the geometry here, so the entity is picked by id. The one-way
			// flag is set for static solids only; tiles and world bounds block from every side.
			const bool moverIsWorld = a->id == BoundsId || a->id == StaticSolidId;
			PhysicalObject& entitySide = moverIsWorld ? *b : *a;
			PhysicalObject& other = moverIsWorld ? *a : *b;
			if (entitySide.ownerComponent)
				StaticContact(*entitySide.ownerComponent, other, oneWay, contact);
			return;
		}
		if (a->ownerComponent == nullptr || b->ownerComponent == nullptr)
			return;
		EntityContact(*a->ownerComponent, *b->ownerComponent, contact);
	}

	// Decides whether a platform holds the mover, and writes contact.ignore either way, so an
	// earlier value does not survive. The contact must push straight up, and the mover's feet,
	// taken at its present position and not at the contact, must not be below the top edge. With
	// the top at 240, feet at 240 land and feet at 241 pass through.
	bool CollisionSimulator::ResolveOneWayContact(const Entity& mover, const fpRect& otherBounds, Contact& contact)
	{
		const float bottom = mover.position.y + mover.bounds.y + mover.bounds.height;
		if (std::fabs(contact.normal.y + 1.0f) < 0.01f && !(bottom > otherBounds.y))
		{
			contact.ignore = false;
			return true;
		}
		contact.ignore = true;
		return false;
	}

	// Handles an entity against level geometry. A projectile with its component is settled inside
	// its own branch and never reaches the solid rules; one without the component falls through
	// and is treated like any other body.
	void CollisionSimulator::StaticContact(
		PhysicsComponent& component, PhysicalObject& other, bool oneWay, Contact& contact)
	{
		Entity* entity = component.owner;
		const PhysicsComponentDefinition* d = component.definition;
		if (entity == nullptr || d == nullptr)
			return;
		bool ignoresPlatforms = false;
		if ((d->collisionType & CollisionType::Projectile) != 0)
			if (ProjectileComponent* projectile = entity->GetComponentIfPresent<ProjectileComponent>())
			{
				ignoresPlatforms = projectile->definition && projectile->definition->ignorePlatform;
				if (oneWay && !ignoresPlatforms && !ResolveOneWayContact(*entity, other.GetBounds(), contact))
					return;
				// Flight that is mostly horizontal asks for axis 1, which shifts the projectile up
				// or down into its tile row; otherwise axis 2 shifts it sideways into its column.
				// A shift that fits aborts the contact and no impact is reported.
				const fpVector2 v = component.motion.velocity;
				if (projectile->definition && projectile->definition->edgeSkip &&
					SnapToTileLane(component, contact, std::fabs(v.x) > std::fabs(v.y) ? 1 : 2))
					return;
				collection.GetProjectileSimulator().OnTileImpact(*projectile, other, contact);
				return;
			}
		// The pusher goes first because it may abort the contact. HandleSolidContact can still run
		// afterwards, but its wall, floor, ceiling and charge handlers all return on an aborted
		// contact.
		if (PushComponent* push = entity->GetComponentIfPresent<PushComponent>())
			HandlePusherTileContact(*push, component, other, contact);
		if (oneWay && !ignoresPlatforms && !ResolveOneWayContact(*entity, other.GetBounds(), contact))
			return;
		HandleSolidContact(component, other, contact);
	}

	// Here a is the body being moved and b is what it met. The steps narrow down from special
	// cases to general ones: player pickups and doors, non-solid bodies, platforms, bouncing,
	// projectiles, then pushing or riding. HandleSolidContact comes last, is applied to a only,
	// and is skipped when b was moved out of the way.
	void CollisionSimulator::EntityContact(PhysicsComponent& a, PhysicsComponent& b, Contact& contact)
	{
		Entity* ea = a.owner;
		Entity* eb = b.owner;
		const PhysicsComponentDefinition* da = a.definition;
		const PhysicsComponentDefinition* db = b.definition;
		if (ea == nullptr || eb == nullptr || da == nullptr || db == nullptr)
			return;
		PhysicalObject& objectB = *contact.otherBody->owner;

		if (ea->id == world.levelState.playerId)
		{
			// Collecting ignores the contact, so the player runs on without being slowed by the
			// item.
			if (PickupComponent* pickup = eb->GetComponentIfPresent<PickupComponent>())
			{
				collection.GetPickupSimulator().HandlePickup(*pickup);
				contact.ignore = true;
				return;
			}
			// A door is only activated. The contact keeps its flags, and none of the landing or
			// wall rules below apply to it.
			if (eb->GetComponentIfPresent<DoorComponent>())
			{
				collection.GetInteractableSimulator().ActivateById(eb->id);
				return;
			}
		}

		// A contact with a non-solid body is dropped unless both definitions set ignoreNonSolid;
		// the flag on one side is not enough.
		if ((!a.solid || !b.solid) && !(da->ignoreNonSolid && db->ignoreNonSolid))
		{
			contact.ignore = true;
			return;
		}

		const fpVector2 va = a.motion.velocity;
		const fpVector2 vb = b.motion.velocity;
		// Two blocks moving within 60 degrees of each other, where the dot product exceeds 0.5,
		// have the contact's velocity marked as dealt with. The nonzero tests come first because a
		// resting block has no direction to compare.
		if (da->collisionType == CollisionType::Block && db->collisionType == CollisionType::Block &&
			(va.x != 0.0f || va.y != 0.0f) && (vb.x != 0.0f || vb.y != 0.0f) &&
			Dot(va.Normalized(), vb.Normalized()) > 0.5f)
			contact.velocityHandled = true;

		if (db->platform && !ResolveOneWayContact(*ea, objectB.GetBounds(), contact))
			return;

		const fpVector2 impact = ImpactPoint(*ea, contact);
		if (da->canBounce &&
			collection.GetMovementSimulator().Bounce(a, b, contact.normal, impact, db->collisionBounceVelocity))
			contact.velocityHandled = true;

		// An actor that pickups can hurt takes 0.1 damage and throws the pickup back; for other
		// actors the contact is ignored.
		if ((da->collisionType & CollisionType::Pickup) != 0 && (db->collisionType & CollisionType::Actor) != 0)
		{
			const HealthComponent* health = eb->GetComponentIfPresent<HealthComponent>();
			if (health && health->definition && health->definition->hurtByPickups)
			{
				DamageParameters damage;
				damage.amount = 0.1f;
				collection.GetHealthSimulator().Damage(eb->id, DamageRequest(damage, impact, contact.normal, {}, ea->id));
				const fpVector2 n = contact.normal;
				// The pickup leaves at 300 along the normal and keeps its speed along the surface.
				// With normal (0, -1) the tangent is (1, 0), so an incoming (50, 200) becomes (50,
				// -300).
				const fpVector2 tangent{-n.y, n.x};
				collection.GetPhysicsSimulator().SetVelocity(n * 300.0f + tangent * Dot(va, tangent), a);
				contact.velocityHandled = true;
			}
			else
				contact.ignore = true;
		}

		if ((da->collisionType & CollisionType::Projectile) != 0)
			if (ProjectileComponent* projectile = ea->GetComponentIfPresent<ProjectileComponent>())
			{
				collection.GetProjectileSimulator().OnEntityImpact(*projectile, b, contact);
				// A projectile that passes through pushes nothing either.
				if (contact.ignore)
					return;
			}

		bool pushed = false;
		const fpVector2 n = contact.normal;
		// Only the priority on the axis of contact counts. For normal (1, 0), priorities (3, 9)
		// and (2, 50) shrink to (3, 0) and (2, 0), so a wins with 9 against 4. A tie does not
		// push.
		const fpVector2 pa{float(da->pushPriority.x) * std::fabs(n.x), float(da->pushPriority.y) * std::fabs(n.y)};
		const fpVector2 pb{float(db->pushPriority.x) * std::fabs(n.x), float(db->pushPriority.y) * std::fabs(n.y)};
		if (a.solid && Dot(pa, pa) > Dot(pb, pb) && contact.penetration > 0.0f && b.physicalObject)
		{
			PhysicsSystem& physics = *world.levelState.physicsSystem;
			// The normal points from b towards a, so moving into b gives a negative distance, and
			// multiplying by the normal again turns it forwards. A move from 100 to 110 with
			// normal (-1, 0) gives -10, and the target for b lies 10 further right.
			const float distance = Dot(contact.target - contact.start, n);
			const fpVector2 pushTarget = eb->position + n * distance;
			// A body attached to a cell cannot be shoved, and neither can one that is crushed on
			// movement. Both go straight to SqueezeOrCrush.
			const bool attached = db->canAttach && b.attachedCell.x >= 0 && b.attachedCell.y >= 0;
			bool moved = false;
			if (!attached && !db->crushImmediatelyOnMovement)
			{
				fpVector2 reached;
				fpVector2 normal;
				uint8_t flags[2] = {0, 0};
				int32_t counters[2] = {0, 0};
				// Nested sweeps get no contacts of their own: one pass only.
				if (physics.Move(*b.physicalObject, pushTarget, reached, normal, a.physicalObject.get(), NoContacts, flags,
						counters))
				{
					b.physicalObject->SetPosition(reached);
					moved = true;
					pushed = true;
					contact.ignore = true;
					if (CrusherComponent* crusher = ea->GetComponentIfPresent<CrusherComponent>())
						crusher->AddTouchedEntity(eb->id);
					else if (std::fabs(eb->position.x - pushTarget.x) <= 0.00001f &&
						std::fabs(eb->position.y - pushTarget.y) <= 0.00001f)
					{
						// This runs only when b reached the push target to within 0.00001 on both
						// axes, so nothing cut the push short. A second sweep then clears the
						// remaining overlap: with normal (-1, 0) and penetration 2, b goes 2
						// further right. If that sweep fails, b keeps the place it already has.
						const fpVector2 out = eb->position - n * contact.penetration;
						if (physics.Move(*b.physicalObject, out, reached, normal, a.physicalObject.get(), NoContacts, flags,
								counters))
							b.physicalObject->SetPosition(reached);
					}
				}
			}
			// Reached when b may not be moved or when the sweep refused the push. A successful
			// slip counts as pushed, a crush does not.
			if (!moved)
				pushed = SqueezeOrCrush(a, b, contact);
		}
		else if ((objectB.carryMask & da->collisionType) != 0)
		{
			// Without transportOnBack, a body carries only while it moves down, since y grows
			// downwards.
			const bool carries = db->transportOnBack || vb.y > 0.0f;
			bool mayRide = carries;
			if (carries)
				if (eb->GetComponentIfPresent<CrusherComponent>())
				{
					// The crush direction is the facing turned a quarter.
					// Only the player rides one that strikes downwards, and
					// only while its hook holds on to it.
					const float down = std::round(eb->direction.x);
					if (down > 0.0f)
					{
						const PlayerMovementComponent* player = ea->id == world.levelState.playerId
							? ea->GetComponentIfPresent<PlayerMovementComponent>()
							: nullptr;
						mayRide = player && collection.GetMovementSimulator().GetHookedEntity(*player) == eb->id;
					}
				}
			// The support set here is read by the pusher handlers, which skip vertical contacts
			// for a block that has one.
			if (mayRide && a.physicalObject)
				a.physicalObject->supportObject = &objectB;
		}

		if (PushComponent* push = ea->GetComponentIfPresent<PushComponent>())
			HandlePusherEntityContact(*push, a, b, contact);

		// Landing is measured against the body's own down direction. The effect has to come before
		// HandleSolidContact, whose floor step sets the fall distance to 0 and would make every
		// landing a soft one.
		if (-Dot(n, a.downDirection) > 0.5f && a.landingSuppression == 0 && !db->material.empty())
		{
			const bool hard = a.fallDistance >= da->fallDamageThreshold;
			collection.GetEffectSimulator().PlayLandEffect(Theme(world), db->material, da->material, hard, impact);
		}

		// Once b has been moved away, a has hit nothing, so it must neither land nor stop. After a
		// crush attempt pushed is false, and the solid rules still run with whatever flags the
		// crush left.
		if (!pushed)
			HandleSolidContact(a, objectB, contact);
	}

	// Applies damage for the part of the fall beyond the threshold, or lethal damage when the
	// surface is in the fallDamageDieCollide mask, whatever the distance. It must run while
	// fallDistance still holds the drop.
	void CollisionSimulator::HandleFallDamage(PhysicsComponent& c, PhysicalObject& other, Contact& contact)
	{
		const PhysicsComponentDefinition& d = *c.definition;
		Entity& e = *c.owner;
		const bool dieCollide = (CategoriesOf(other) & d.fallDamageDieCollide) != 0;
		const float excess = c.fallDistance - d.fallDamageThreshold;
		if (!(((d.fallDamageLinear > 0.0f || d.fallDamageBase > 0.0f) && excess > 0.0f) || dieCollide))
			return;
		const fpRect bounds = BoundsOf(e);
		// Conveyors are looked for at the contact position, where the body lands, not where it is
		// now. A cushioned fall skips the damage and the animation, yet the sound below still
		// plays.
		const bool cushioned =
			d.conveyorsCushionFalls && collection.GetCellSimulator().AnyConveyor(BoundsAt(e, contact.position));
		if (!cushioned)
		{
			float amount = std::numeric_limits<float>::max();
			if (!dieCollide)
			{
				// With threshold 480, a fall of 600, 0.01 per unit and a base of 0.5, the damage
				// is 120 * 0.01 + 0.5 = 1.7.
				amount = excess * d.fallDamageLinear + d.fallDamageBase;
				if (e.id == world.levelState.playerId && world.persistent)
				{
					// The two upgrade effects are added before they are applied: 0.25 and 0.25
					// halve the damage.
					const PlayerUpgrades& upgrades = world.persistent->upgrades;
					amount *= 1.0f -
						(upgrades.FindEffect(FallUpgradeSecond()).value + upgrades.FindEffect(FallUpgradeFirst()).value);
				}
			}
			DamageParameters damage;
			damage.amount = amount;
			damage.damageType = FallName();
			damage.damageMaterialType = FallName();
			damage.knockbackMultiplier = 0.0f;
			damage.knockbackMultiplierTime = 0.0f;
			const DamageRequest request(damage, ImpactPoint(e, contact), contact.normal, {}, e.id);
			const bool taken = collection.GetHealthSimulator().Damage(e.id, request);
			// A deadly surface kills even when the health simulator refuses the damage. The entity
			// is then removed directly, with its material effect played first.
			if (!taken && dieCollide)
			{
				collection.GetEffectSimulator().PlayMaterialEffect(Theme(world), d.material, CentreOf(bounds), false);
				collection.GetBirthSimulator().KillEntity(e.id);
			}
			if (AnimationComponent* animation = e.GetComponentIfPresent<AnimationComponent>())
				collection.GetAnimationSimulator().TriggerInput(*animation, FallDamageInput());
		}
		if (!d.fallDamageSound.empty())
			world.levelState.QueueAudioRequest({d.fallDamageSound, CentreOf(bounds), 1.0f, 1.0f, 1, 0});
	}

	// Breaks the tiles next to the player along its velocity. A diagonal such as (0.6, 0.8)
	// becomes three tries, (1, 0), (0, 1) and (1, 1), while a move straight along one axis makes a
	// single try.
	void CollisionSimulator::DigWithSlayer(Entity& e, const fpVector2& velocity, Contact& contact)
	{
		const fpVector2 u = velocity.Normalized();
		fpVector2 directions[3];
		int32_t count = 0;
		if (std::fabs(u.x) < 1.0f && std::fabs(u.y) < 1.0f && (u.x != 0.0f || u.y != 0.0f))
		{
			directions[count++] = {Sign(u.x), 0.0f};
			directions[count++] = {0.0f, Sign(u.y)};
			directions[count++] = {Sign(u.x), Sign(u.y)};
		}
		else
			directions[count++] = u;
		TileDamageRequest request;
		request.damage.damageMaterialType = CrushName();
		request.damage.tileHardness = 1;
		request.damage.percentAmount = 1.0f;
		request.damage.onlySingleHit = true;
		request.sourceId = e.id;
		request.ownerId = e.id;
		const fpVector2 centre = CentreOf(BoundsOf(e));
		int32_t counted = 0;
		LevelSimulator& level = collection.GetLevelSimulator();
		for (int32_t i = 0; i < count; ++i)
		{
			// The corner tile goes only once both sides of it are open.
			if (i == 2 && counted < 2)
				break;
			const fpVector2 v = directions[i];
			// One tile length from the centre always lands in the neighbouring tile: centre x 300
			// is in column 2, and 420 is in column 3.
			const iVector2 tile{FloorTile(centre.x + TileSize * v.x), FloorTile(centre.y + TileSize * v.y)};
			// Read before the damage, because the tile may be gone afterwards. A side that was
			// open from the start counts as cleared just like one destroyed now, which is what
			// lets the corner be tried.
			const bool wasSolid = world.levelState.IsSolidTile(tile.x, tile.y);
			request.direction = v;
			request.hitPosition = centre;
			const TileDamageResult result = level.DamageTile(tile, request, false, false);
			if (result == TileDamageResult::Destroyed)
				contact.velocityHandled = true;
			if (result == TileDamageResult::Destroyed || !wasSolid)
				++counted;
		}
	}

	// Breaks tiles under a heavy landing, or on any solid contact when tileCrushAlways is set. A
	// crusher that has already stomped breaks nothing more.
	void CollisionSimulator::HandleTileCrush(PhysicsComponent& c, Contact& contact)
	{
		const PhysicsComponentDefinition& d = *c.definition;
		Entity& e = *c.owner;
		CrusherComponent* crusher = e.GetComponentIfPresent<CrusherComponent>();
		if (!d.tileCrush || (crusher && crusher->stomped))
			return;
		// The remaining distance to the contact is added to the fall. A fall of 500, a threshold
		// of 300 and a distance of 40 give 240. With tileCrushAlways the value is a fixed 1, which
		// passes the test below and yields little more than the lowest damage share.
		const float x = d.tileCrushAlways ? 1.0f : c.fallDistance - d.tileCrushThreshold + contact.distance;
		if (!(x > 0.0f))
			return;
		TileAreaDamageRequest request;
		request.damage.tileHardness = d.tileCrushHardness;
		request.damage.damageMaterialType = CrushName();
		if (d.tileCrushDamagePerDistance <= 0.0f)
		{
			// Damage rises in steps of rounded tile lengths: below 180 units the share is 0.5,
			// below 300 it is 0.75, and from 300 it is 1. So 240 rounds to 2 tiles and gives 0.75.
			const float n = std::round(x / TileSize);
			request.damage.percentAmount = n < 2.0f ? 0.5f : (n < 3.0f ? 0.75f : 1.0f);
		}
		else
			request.damage.percentAmount = 0.5f + 0.5f * std::clamp(x * d.tileCrushDamagePerDistance, 0.0f, 1.0f);
		request.direction = c.motion.velocity.Normalized();
		request.sourceId = e.id;
		if (collection.GetLevelSimulator().DamageTilesInRect(BoundsOf(e), request) == TileDamageResult::Destroyed)
			contact.velocityHandled = true;
		// The crusher is told about the stomp whether or not a tile broke.
		if (crusher)
			collection.GetCrusherSimulator().OnStomp(*crusher);
	}

	// Applies everything that follows from c being stopped by something solid. Fall damage and
	// tile crushing come first because they read the fall distance that the wall and floor
	// handlers reset. The directional handlers follow and each checks the normal itself, so
	// calling all of them is harmless for a contact that suits only one.
	void CollisionSimulator::HandleSolidContact(PhysicsComponent& c, PhysicalObject& other, Contact& contact)
	{
		Entity* entity = c.owner;
		const PhysicsComponentDefinition* d = c.definition;
		if (entity == nullptr || d == nullptr)
			return;
		Entity& e = *entity;
		// Landing means the normal opposes the body's own down direction, so a contact exactly
		// side-on does not count.
		const bool landing = Dot(contact.normal, c.downDirection) < 0.0f;

		if (c.fallDistance > 0.0f && landing)
			HandleFallDamage(c, other, contact);

		if (e.id == world.levelState.playerId)
			if (PlayerMovementComponent* player = e.GetComponentIfPresent<PlayerMovementComponent>())
			{
				if (player->breakingTime > 0.0f)
					HandlePlayerBreaking(e, *player, contact);
				if (IsSlayerActive())
					DigWithSlayer(e, c.motion.velocity, contact);
			}

		if (MovementComponent* movement = e.GetComponentIfPresent<MovementComponent>())
			HandleMovementCrush(c, *movement, contact);

		// The fall distance is still intact here. A body with tileCrushAlways enters for walls and
		// ceilings too, and its enabled behaviour then gets the landing event for them as well.
		if ((c.fallDistance > 0.0f && landing) || d->tileCrushAlways)
		{
			HandleTileCrush(c, contact);
			if (BehaviorComponent* behavior = e.GetComponentIfPresent<BehaviorComponent>(); behavior && behavior->enabled)
				Raise(e, EventLand);
		}

		// A contact without a normal fits none of the directional handlers, so the body is
		// grounded here instead.
		if (contact.normal.x == 0.0f && contact.normal.y == 0.0f)
			if (MovementComponent* movement = e.GetComponentIfPresent<MovementComponent>())
			{
				movement->onGround = true;
				collection.GetMovementSimulator().OnGroundContact(*movement);
			}

		// The hook rule comes before the directional handlers because a lane snap aborts the
		// contact, and they must then leave the body alone.
		HandleLinkedPlayerContact(c, other, contact);
		HandleWallContact(c, other, contact);
		HandleFloorContact(c, other, contact);
		HandleCeilingContact(c, other, contact);
		HandleImpactCharge(c, contact);

		if (!contact.sensor && !contact.ignore && !contact.abort)
			Raise(e, EventCollideAny);
	}

	// Handles contacts whose normal is mostly horizontal: bouncing, the player's climbing state,
	// the wall event and the impact quake. It returns early for the player at the world bounds, so
	// the level's edge sets no climbing state and raises no wall event.
	void CollisionSimulator::HandleWallContact(PhysicsComponent& c, PhysicalObject& other, Contact& contact)
	{
		if (!(std::fabs(contact.normal.x) > 0.5f) || contact.sensor || contact.ignore || contact.abort)
			return;
		const PhysicsComponentDefinition& d = *c.definition;
		Entity& e = *c.owner;
		const uint32_t o = CategoriesOf(other);
		fpVector2 velocity = c.motion.velocity;
		// The product is negative only while the body moves into the wall, so one already leaving
		// is not turned back. A speed of 200 against normal -1 becomes -200.
		if (d.hardHorizontalBounce && (o & CollisionType::Hard) != 0 && velocity.x * contact.normal.x < 0.0f)
		{
			velocity.x = -velocity.x;
			collection.GetPhysicsSimulator().SetVelocity(velocity, c);
			contact.velocityHandled = true;
		}
		PlayerMovementComponent* player = e.GetComponentIfPresent<PlayerMovementComponent>();
		if ((o & CollisionType::WorldBounds) != 0)
		{
			contact.noFriction = true;
			if (player)
				return;
		}
		if (player)
		{
			// Three things forbid climbing: a no-climb area over the body, an active landing
			// suppression, and the player's own switch. Suppression also takes away the wall's
			// friction.
			bool blocked = collection.GetPhysicsSimulator().TestArea(CollisionType::NoClimb, BoundsOf(e));
			if (c.landingSuppression != 0)
			{
				blocked = true;
				contact.noFriction = true;
			}
			blocked = blocked || player->climbingDisabled;
			// A gap is tried before any wall state is written. On success the body has been moved
			// and the contact ignored, so it must not also count as clinging to the wall.
			if (player->gapClimb && c.motion.velocity.y > 0.0f && TryGapClimb(c, *player, contact))
				return;
			if (!blocked)
			{
				// The side is -1 when the player presses right against a wall on the right, 1 for
				// the mirror case, and 0 when not pressing towards the wall.
				const int32_t input = player->controlDirection.x;
				player->wallSide = (input >= 1 && contact.normal.x < 0.0f) ? -1
					: (input < 0 && contact.normal.x > 0.0f)              ? 1
																			: 0;
				player->touchedHardWall = player->touchedHardWall || (o & HardNotTiles) != 0;
			}
			// Tiles beside the body are recorded only while it is off the ground; walking up to a
			// wall does not touch them.
			const MovementComponent* movement = e.GetComponentIfPresent<MovementComponent>();
			if (!(movement && movement->onGround))
				CollectSinkstoneTilesBeside(e, contact);
			// Touching a climbable wall ends the fall, so no damage builds up from before it. A
			// blocked wall leaves the distance as it was.
			if (!blocked)
				c.fallDistance = 0.0f;
		}
		if ((o & CollisionType::Hard) != 0)
		{
			Raise(e, EventCollideWall);
			// The quake needs speed, and a contact whose velocity nobody has dealt with: a bounce
			// above or tiles broken earlier suppress it.
			if (!d.wallHitQuake.empty() && (o & d.wallHitQuakeIgnoreCollision) == 0 &&
				std::fabs(velocity.x) >= d.wallHitQuakeVelocityMin && !contact.velocityHandled)
			{
				collection.GetEarthquakeSimulator().TriggerEarthquake(d.wallHitQuake, 1.0f, contact.position);
				if (!d.wallHitQuakeEffect.empty())
					collection.GetBirthSimulator().SpawnEntity(
						d.wallHitQuakeEffect, ImpactPoint(e, contact), fpVector2{1.0f, 0.0f});
			}
		}
	}

	// Handles contacts that push upwards. Effects and the quake are worked out from the fall
	// distance first, then the distance is cleared, sinkstone tiles are recorded and the body is
	// grounded.
	void CollisionSimulator::HandleFloorContact(PhysicsComponent& c, PhysicalObject& other, Contact& contact)
	{
		if (!(-contact.normal.y > 0.5f) || contact.sensor || contact.ignore || contact.abort)
			return;
		const PhysicsComponentDefinition& d = *c.definition;
		Entity& e = *c.owner;
		const uint32_t o = CategoriesOf(other);
		// A spring whose direction.x exceeds 0.7 is not treated as floor: the body is not grounded
		// here and keeps its fall distance.
		if ((o & CollisionType::Spring) != 0 && other.ownerComponent && other.ownerComponent->owner &&
			other.ownerComponent->owner->direction.x > 0.7f)
			return;
		// Once resting is set, further contacts with the floor skip the effect and the quake.
		if (!c.resting && c.landingSuppression == 0)
		{
			const bool hard = d.fallDamageThreshold > 0.0f && c.fallDistance >= d.fallDamageThreshold;
			// An object without motion data counts as still. Landing on something that moves plays
			// no effect here and does not set resting.
			const bool still = other.motion == nullptr || (other.motion->velocity.x == 0.0f && other.motion->velocity.y == 0.0f);
			const PhysicalObject* mover = contact.body->owner;
			if (mover->id != BoundsId && other.id != BoundsId && c.fallDistance >= 1.0f && still)
			{
				const fpVector2 impact = ImpactPoint(e, contact);
				// The box is moved one unit into the floor so that the tests find what lies
				// beneath. With normal (0, -1), feet at 359.5 become 360.5, which is row 3;
				// unshifted they would still be in row 2.
				fpRect box = BoundsAt(e, contact.position);
				box.x -= contact.normal.x;
				box.y -= contact.normal.y;
				if (collection.GetPhysicsSimulator().TestArea(CollisionType::StaticSolid, box))
				{
					static const mapped_const_string_ref surface = InternString("static");
					collection.GetEffectSimulator().PlayLandEffect(Theme(world), surface, d.material, hard, impact);
				}
				else
				{
					const LevelSimulator& level = collection.GetLevelSimulator();
					const int32_t row = FloorTile(box.y + box.height);
					// The first tile from the left that has a material decides the effect, and the
					// break keeps a wide body from playing several.
					for (int32_t x = FloorTile(box.x); x <= FloorTile(box.x + box.width); ++x)
						if (const TilesetTile* tile = level.FindTileKind({x, row}); tile && !tile->material.empty())
						{
							collection.GetEffectSimulator().PlayLandEffect(
								Theme(world), tile->material, d.material, hard, impact);
							break;
						}
				}
				if (!d.landingQuake.empty())
				{
					// Strength grows linearly with the fall. With multipliers 0.5 to 1 and falls
					// 200 to 600, a fall of 400 gives 0.75. The range test also prevents a
					// division by zero, leaving the lower multiplier when the range is empty.
					float s = std::min(d.landingQuakeMultiplierMin, d.landingQuakeMultiplierMax);
					if (d.landingQuakeFallMax > d.landingQuakeFallMin)
						s += (d.landingQuakeMultiplierMax - s) *
							std::clamp((c.fallDistance - d.landingQuakeFallMin) /
									(d.landingQuakeFallMax - d.landingQuakeFallMin),
								0.0f, 1.0f);
					collection.GetEarthquakeSimulator().TriggerEarthquake(d.landingQuake, s, contact.position);
				}
				c.resting = true;
			}
		}
		// Cleared only after everything above has read it. This also happens for floors that
		// played no effect.
		c.fallDistance = 0.0f;
		if (other.id == TileMapId)
			CollectSinkstoneTilesBelow(e, contact);
		if (MovementComponent* movement = e.GetComponentIfPresent<MovementComponent>())
		{
			movement->onGround = true;
			collection.GetMovementSimulator().OnGroundContact(*movement);
		}
		if ((o & CollisionType::Hard) != 0)
			Raise(e, EventCollideFloor);
	}

	// Handles contacts that push downwards, such as a jump into the ceiling.
	void CollisionSimulator::HandleCeilingContact(PhysicsComponent& c, PhysicalObject& other, Contact& contact)
	{
		if (!(contact.normal.y > 0.5f) || contact.sensor || contact.ignore || contact.abort)
			return;
		Entity& e = *c.owner;
		// A player who clips the corner of a tile is shifted into the open column and keeps
		// rising. The return then skips both the tile damage and the ceiling event.
		if (e.id == world.levelState.playerId && other.id == TileMapId && SnapToTileLane(c, contact, 2))
			return;
		if (const MovementComponent* movement = e.GetComponentIfPresent<MovementComponent>();
			movement && movement->definition && movement->definition->jumpCrushDamage)
		{
			TileAreaDamageRequest request;
			request.damage = movement->definition->jumpCrushDamage;
			// The normal points away from the ceiling, so its opposite sends the damage up into
			// the tiles.
			request.direction = contact.normal * -1.0f;
			request.sourceId = e.id;
			if (collection.GetLevelSimulator().DamageTilesInRect(BoundsOf(e), request) == TileDamageResult::Destroyed)
				contact.velocityHandled = true;
		}
		if ((CategoriesOf(other) & CollisionType::Hard) != 0)
			Raise(e, EventCollideCeiling);
	}

	// Lets a body that was pushed by a crusher break what it runs into. The timer must still be
	// running, and the contact must lie within 60 degrees of the push direction, so brushing a
	// side wall does not set it off.
	void CollisionSimulator::HandleImpactCharge(PhysicsComponent& c, Contact& contact)
	{
		if (contact.abort || !(c.crusherPushTimer > 0.0f) ||
			!(Dot(contact.normal * -1.0f, c.crusherPushDirection) > 0.5f))
			return;
		// With the flag set, the first hit uses up the charge by ending the timer. Without it the
		// timer stays and the velocity is marked as handled. Tiles are damaged in both cases.
		if (!c.crusherPushFlag)
			contact.velocityHandled = true;
		else
			c.crusherPushTimer = 0.0f;
		TileAreaDamageRequest request;
		request.damage.totalHits = c.crusherPushKind;
		request.damage.tileHardness = static_cast<int32_t>(c.crusherPushValue);
		request.damage.damageMaterialType = CrushName();
		request.direction = contact.normal * -1.0f;
		request.sourceId = c.GetEntityId();
		collection.GetLevelSimulator().DamageTilesInRect(BoundsOf(*c.owner), request);
	}

	// The caller makes sure breakingTime is still running. The damage follows the stored breaking
	// direction rather than the contact normal, and covers the player's whole body.
	void CollisionSimulator::HandlePlayerBreaking(Entity& e, PlayerMovementComponent& player, Contact& contact)
	{
		TileAreaDamageRequest request;
		request.damage.damageMaterialType = CrushName();
		request.damage.tileHardness = 1;
		request.damage.percentAmount = 1.0f;
		request.direction = player.breakingDirection;
		request.sourceId = e.id;
		if (collection.GetLevelSimulator().DamageTilesInRect(BoundsOf(e), request) == TileDamageResult::Destroyed)
			contact.velocityHandled = true;
	}

	// Lets a moving or knocked back entity break tiles. The two causes are tested separately and
	// both may damage tiles in one contact, but they share a single quake.
	void CollisionSimulator::HandleMovementCrush(PhysicsComponent& c, MovementComponent& movement, Contact& contact)
	{
		const MovementComponentDefinition* m = movement.definition;
		if (m == nullptr)
			return;
		Entity& e = *c.owner;
		LevelSimulator& level = collection.GetLevelSimulator();
		bool broke = false;
		// Requiring a normal.y of at least 0 leaves out floors, so walking does not eat the ground
		// away; walls and ceilings pass.
		if (m->moveCrushDamage && contact.normal.y >= 0.0f)
		{
			TileAreaDamageRequest request;
			request.damage = m->moveCrushDamage;
			request.direction = contact.normal * -1.0f;
			request.sourceId = e.id;
			if (level.DamageTilesInRect(BoundsOf(e), request) == TileDamageResult::Destroyed)
			{
				contact.velocityHandled = true;
				// The body goes on with a fraction of its speed: 400 with a kept share of 0.5
				// leaves 200.
				collection.GetPhysicsSimulator().SetVelocity(c.motion.velocity * m->moveCrushKeptVelocity, c);
				broke = true;
			}
		}
		if (m->enableKnockback && movement.knockbackTime > 0.0f && movement.knockbackCrushHardness >= 1.0f)
		{
			TileAreaDamageRequest request;
			request.damage.damageMaterialType = CrushName();
			// The conversion drops the fraction, so 2.7 counts as hardness 2. The test for at
			// least 1 above keeps it from becoming 0.
			request.damage.tileHardness = static_cast<int32_t>(movement.knockbackCrushHardness);
			request.damage.percentAmount = 1.0f;
			request.direction = contact.normal * -1.0f;
			request.sourceId = e.id;
			if (level.DamageTilesInRect(BoundsOf(e), request) == TileDamageResult::Destroyed)
			{
				contact.velocityHandled = true;
				broke = true;
			}
		}
		if (broke && !m->moveCrushQuake.empty())
			collection.GetEarthquakeSimulator().TriggerEarthquake(m->moveCrushQuake, 1.0f, ImpactPoint(e, contact));
	}

	void CollisionSimulator::HandleLinkedPlayerContact(PhysicsComponent& c, PhysicalObject& other, Contact& contact)
	{
		Entity& e = *c.owner;
		if (e.id != world.levelState.playerId || (CategoriesOf(other) & CollisionType::Hard) == 0)
			return;
		PlayerMovementComponent* player = e.GetComponentIfPresent<PlayerMovementComponent>();
		if (player == nullptr || !collection.GetMovementSimulator().IsHookAlive(*player))
			return;
		// Pulled along a tile lane, the entity slides around the corner it
		// caught instead of hanging on it.
		const fpVector2 l = player->hookDirection;
		// A hook that pulls mostly sideways asks for axis 1, a shift into the tile row; otherwise
		// the player shifts into the column.
		if (SnapToTileLane(c, contact, std::fabs(l.x) > std::fabs(l.y) ? 1 : 2))
			player->skipHookSteering = true;
	}

	// Lifts a falling player over a low ledge into a gap that it only just missed. It returns
	// false without having changed anything unless the raised path is free.
	bool CollisionSimulator::TryGapClimb(PhysicsComponent& c, const PlayerMovementComponent& player, Contact& contact)
	{
		if (player.definition == nullptr || !c.physicalObject)
			return false;
		const PlayerMovementComponentDefinition& pd = *player.definition;
		Entity& e = *c.owner;
		const float top = e.position.y + e.bounds.y;
		const float h = e.bounds.height;
		// Negative: how far the feet reach below the bottom of the row that
		// holds the entity's centre.
		const float t = (std::trunc((top + h * 0.5f) / TileSize) + 1.0f) * TileSize - (top + h);
		const fpVector2 v = c.motion.velocity;
		// The feet must be too low, but by less than the allowed offset, and the sideways speed
		// must be large enough against the falling speed. The caller has checked that v.y is above
		// 0, so the division is sound.
		if (!(t < 0.0f) || !(std::fabs(v.x) / std::fabs(v.y) > pd.gapClimbVelRatioMin) || !(t > -pd.gapClimbOffsetMax))
			return false;
		const float left = e.position.x + e.bounds.x;
		const float targetLeft = contact.target.x + e.bounds.x;
		// Covers the whole sideways path at the raised height, not just its end, so a thin
		// obstacle on the way also rejects the climb.
		const fpRect box{std::min(left, targetLeft), top + t, std::fabs(targetLeft - left) + e.bounds.width, h};
		if (world.levelState.physicsSystem->TestRect(box, c.physicalObject->GetCollideWithMask()))
			return false;
		// The picture is offset by the opposite of the step, so for t of -10 it starts 10 lower
		// and the body's jump is not seen.
		collection.GetVisualEffectSimulator().SetPosition(fpVector2{0.0f, -t}, e.id);
		collection.GetEntitySimulator().SetPosition(e, fpVector2{contact.target.x, e.position.y + t});
		contact.ignore = true;
		return true;
	}

	void CollisionSimulator::CollectSinkstoneTilesBeside(const Entity& e, const Contact& contact)
	{
		// The column the wall stands in, over the rows the body covers less a
		// unit at each end, so that the floor and ceiling rows do not count.
		const fpRect b = BoundsOf(e);
		// One unit outside the body reaches the wall's column: a body whose left side is at 240
		// and touches a wall there looks at 239, which is column 1.
		const int32_t column = FloorTile(contact.normal.x > 0.0f ? b.x - 1.0f : b.x + b.width + 1.0f);
		const int32_t last = FloorTile(b.y + b.height - 1.0f);
		for (int32_t row = FloorTile(b.y + 1.0f); row <= last; ++row)
			TouchSinkstoneTile({column, row});
	}

	// Stops a pushed block at a wall or lets it break a sinkstone tile in its path. A vertical
	// contact is skipped while the block has a support object, since it is being carried.
	void CollisionSimulator::HandlePusherTileContact(
		PushComponent& push, PhysicsComponent& c, PhysicalObject& other, Contact& contact)
	{
		const fpVector2 n = contact.normal;
		if (!c.physicalObject || (n.x == 0.0f && c.physicalObject->supportObject != nullptr))
			return;
		Entity& e = *c.owner;
		iVector2& d = push.moveDirection;
		const bool sideways = n.x != 0.0f && d.x != 0;
		if (other.id == TileMapId)
		{
			const fpVector2 centre = CentreOf(BoundsOf(e));
			// This is the neighbour of the tile holding the centre, in the push direction: centre
			// (180, 180) is in tile (1, 1), and pushing right looks at (2, 1).
			const iVector2 tile{FloorTile(centre.x) + d.x, FloorTile(centre.y) + d.y};
			bool destroyed = false;
			if (IsSolidSinkstoneTile(tile))
			{
				TileDamageRequest request;
				request.damage.damageMaterialType = CrushName();
				request.damage.tileHardness = 1;
				request.direction = c.motion.velocity.Normalized();
				request.hitPosition = centre;
				request.sourceId = e.id;
				request.ownerId = e.id;
				destroyed =
					collection.GetLevelSimulator().DamageTile(tile, request, false, false) == TileDamageResult::Destroyed;
			}
			// A broken tile leaves the push direction alone, so the block can go on. Otherwise a
			// sideways hit clears the direction and marks it as stopped.
			if (destroyed)
				contact.velocityHandled = true;
			else if (sideways)
			{
				d.x = 0;
				push.stopped = true;
			}
		}
		else if (sideways)
		{
			d.x = 0;
			push.stopped = true;
		}
		if (n.x != 0.0f && push.definition && !push.definition->collideEffect.empty())
			collection.GetBirthSimulator().SpawnEntity(push.definition->collideEffect, ImpactPoint(e, contact), n);
		// The block is placed by hand on whole units and the contact aborted, even when the tile
		// broke, so that no fractions pile up in its position.
		contact.abort = true;
		c.physicalObject->SetPosition(Rounded(contact.position));
	}

	// Stops a pushed block at an entity that it could not push. It may run after the push rule has
	// already moved b, and in that case returns early.
	void CollisionSimulator::HandlePusherEntityContact(
		PushComponent& push, PhysicsComponent& a, PhysicsComponent& b, Contact& contact)
	{
		const fpVector2 n = contact.normal;
		if (!a.physicalObject || (n.x == 0.0f && a.physicalObject->supportObject != nullptr))
			return;
		Entity& ea = *a.owner;
		const fpVector2 impact = ImpactPoint(ea, contact);
		iVector2& d = push.moveDirection;
		// The entity is poked whenever the block has a sideways direction, before the priorities
		// decide whether it stops.
		if (d.x != 0)
			collection.GetHealthSimulator().Poke(b.GetEntityId(), ea.id, impact, n * -1.0f);
		const fpVector2 pa{float(a.definition->pushPriority.x) * std::fabs(n.x),
			float(a.definition->pushPriority.y) * std::fabs(n.y)};
		// Weighted by the normal as in EntityContact, so both places agree on who outranks whom.
		// Equal priorities stop the block.
		const fpVector2 pb{float(b.definition->pushPriority.x) * std::fabs(n.x),
			float(b.definition->pushPriority.y) * std::fabs(n.y)};
		// The block outranks what it ran into: the push rule moved it.
		if (Dot(pb, pb) < Dot(pa, pa) || !(contact.penetration > 0.0f))
			return;
		if (n.x != 0.0f)
			d.x = 0;
		// A block already lying on something touches it again without having fallen, and must not
		// spawn the collision effect each time.
		const bool restsOn = n.y < 0.0f && a.fallDistance <= 0.00001f;
		if (!restsOn && push.definition && !push.definition->collideEffect.empty())
			collection.GetBirthSimulator().SpawnEntity(push.definition->collideEffect, impact, n);
		push.stopped = true;
		contact.abort = true;
		// HandleSolidContact follows with this same component; with the distance at 0 it sees no
		// fall and deals no fall damage.
		a.fallDistance = 0.0f;
		a.physicalObject->SetPosition(Rounded(contact.position));
	}

	// Decides what becomes of b when a presses on it and the push failed. It first looks for a
	// short way out to the side, possibly with a squeeze attack, and otherwise crushes. True means
	// only that b escaped; a crush returns false, so the caller carries on with the solid rules.
	bool CollisionSimulator::SqueezeOrCrush(PhysicsComponent& a, PhysicsComponent& b, Contact& contact)
	{
		Entity& ea = *a.owner;
		Entity& eb = *b.owner;
		const PhysicsComponentDefinition& da = *a.definition;
		const PhysicsComponentDefinition& db = *b.definition;
		float bonusSlip = 0.0f;
		float bonusSqueeze = 0.0f;
		const bool isPlayer = eb.id == world.levelState.playerId;
		if (isPlayer && world.persistent)
		{
			// The player's upgrade lengthens the slip it may make, and also raises the distance at
			// which slipping starts to hurt.
			const auto& reflexes = world.persistent->upgrades.GetTierValues(LightningReflexes());
			bonusSlip = reflexes.value;
			bonusSqueeze = reflexes.value2;
		}
		const float maxSlip = da.maxCrushSlipDistance + bonusSlip;

		struct Candidate
		{
			float distance;
			fpVector2 position;
		};
		Candidate candidates[2];
		int32_t count = 0;
		if (db.canSlipOnCrush && maxSlip > 0.0f)
		{
			const fpRect ra = BoundsOf(ea);
			const fpRect rb = BoundsOf(eb);
			Candidate built[2];
			// The escape runs across the direction of a's movement: a vertical press is left
			// sideways, a horizontal one upwards or downwards.
			if (std::fabs(a.motion.velocity.y) > std::fabs(a.motion.velocity.x))
			{
				// Each distance is just enough to clear a. If a spans 100 to 300 and b spans 250
				// to 330, left needs 230 and right needs 50, which puts b's left side exactly at
				// 300.
				const float left = rb.x + rb.width - ra.x;
				const float right = ra.x + ra.width - rb.x;
				built[0] = {left, {eb.position.x - left, eb.position.y}};
				built[1] = {right, {eb.position.x + right, eb.position.y}};
			}
			else
			{
				const float up = rb.y + rb.height - ra.y;
				const float down = ra.y + ra.height - rb.y;
				built[0] = {up, {eb.position.x, eb.position.y - up}};
				built[1] = {down, {eb.position.x, eb.position.y + down}};
			}
			PhysicsSimulator& physics = collection.GetPhysicsSimulator();
			// A way out must be short enough and end in a place free of hard objects. The shorter
			// one is tried first when both remain.
			for (const Candidate& candidate : built)
				if (!(candidate.distance > maxSlip) &&
					!physics.TestArea(CollisionType::Hard, BoundsAt(eb, candidate.position)))
					candidates[count++] = candidate;
			if (count == 2 && candidates[1].distance < candidates[0].distance)
				std::swap(candidates[0], candidates[1]);
		}

		const fpVector2 before = eb.position;
		const Candidate* escape = nullptr;
		// The test above looked only at the end position; the sweep also checks the path there.
		// The first candidate that works is taken.
		if (b.physicalObject)
			for (int32_t i = 0; i < count && escape == nullptr; ++i)
			{
				fpVector2 reached;
				fpVector2 normal;
				uint8_t flags[2] = {0, 0};
				int32_t counters[2] = {0, 0};
				if (world.levelState.physicsSystem->Move(*b.physicalObject, candidates[i].position, reached, normal,
						a.physicalObject.get(), NoContacts, flags, counters))
				{
					b.physicalObject->SetPosition(reached);
					escape = &candidates[i];
				}
			}

		if (escape)
		{
			bool started = false;
			AttackComponent* attack = ea.GetComponentIfPresent<AttackComponent>();
			// A long slip starts the squeeze attack. With a minimum of 30 and a bonus of 20, a
			// slip of 45 is free and one of 55 is not.
			if (escape->distance > da.minSqueezeDistance + bonusSqueeze && attack)
				started = collection.GetAttackSimulator().StartAttack(*attack, SqueezeName(), eb.id);
			if (isPlayer)
				collection.GetPlayerSimulator().ShowSlipEffect(started, eb.position);
			const std::vector<EntityId>& excluded = world.levelState.escapeOffsetExcluded;
			if (std::find(excluded.begin(), excluded.end(), eb.id) == excluded.end())
				collection.GetVisualEffectSimulator().SetPosition(eb.position - before, eb.id);
			contact.ignore = true;
			return true;
		}

		// Without a crush weapon nothing happens here, and the contact remains as it was, so a is
		// stopped by b.
		if (AttackComponent* attack = ea.GetComponentIfPresent<AttackComponent>(); attack && attack->HasWeapon(CrushName()))
		{
			contact.ignore = true;
			collection.GetAttackSimulator().StartAttack(*attack, CrushName(), eb.id);
			const WeaponDefinition* weapon = attack->FindWeapon(CrushName());
			if (weapon && weapon->suicideOnCrush)
			{
				// The cause is written before the removal, while the entity is certainly still
				// there.
				ea.removalCause = 2;
				world.levelState.entitySystem.RemoveEntity(ea.id);
			}
		}
		return false;
	}

	// Shifts a body that caught on a corner into the nearest tile lane and completes its move. The
	// axis is a bit mask: 2 shifts sideways into a column, 1 shifts up or down into a row. If the
	// lane is blocked it returns false and leaves body and contact unchanged, so callers can go on
	// with the normal rules.
	bool CollisionSimulator::SnapToTileLane(PhysicsComponent& c, Contact& contact, int32_t axis)
	{
		Entity* entity = c.owner;
		if (entity == nullptr || !c.physicalObject)
			return false;
		Entity& e = *entity;
		PhysicsSystem& physics = *world.levelState.physicsSystem;
		const uint32_t mask = c.physicalObject->GetCollideWithMask();
		if ((axis & 2) != 0)
		{
			const float left = e.position.x + e.bounds.x;
			const float w = e.bounds.width;
			// The column is the one holding the body's centre. With left 110 and width 100 the
			// centre is 160 and the column starts at 120; aligning left sides needs 10, right
			// sides 30, so the smaller shift of 10 is used.
			const float col = std::trunc((left + w * 0.5f) / TileSize) * TileSize;
			const float dl = col - left;
			const float dr = col + TileSize - (left + w);
			const float t = std::fabs(dr) > std::fabs(dl) ? dl : dr;
			const float top = e.position.y + e.bounds.y;
			const float targetTop = contact.target.y + e.bounds.y;
			// Spans the whole way from the present height to the target, already shifted, so the
			// move is made only if all of it is free.
			const fpRect box{left + t, std::min(top, targetTop), w, std::fabs(targetTop - top) + e.bounds.height};
			if (!physics.TestRect(box, mask))
			{
				fpVector2 v = c.motion.velocity;
				// Speed against the shift would carry the body straight back onto the corner, so
				// it is dropped; speed along it is kept.
				if ((t > 0.0f && v.x < 0.0f) || (t < 0.0f && v.x > 0.0f))
				{
					v.x = 0.0f;
					collection.GetPhysicsSimulator().SetVelocity(v, c);
				}
				collection.GetVisualEffectSimulator().SetPosition(fpVector2{-t, 0.0f}, e.id);
				// The body goes directly to the target height, which finishes this move. The
				// contact is then aborted so that it is not resolved a second time.
				collection.GetEntitySimulator().SetPosition(e, fpVector2{e.position.x + t, contact.target.y});
				contact.abort = true;
				return true;
			}
		}
		if ((axis & 1) != 0)
		{
			const float top = e.position.y + e.bounds.y;
			const float h = e.bounds.height;
			// The same with the axes exchanged. With top 130 and height 90 the row starts at 120,
			// the shifts are -10 and 20, and the body moves up by 10.
			const float row = std::trunc((top + h * 0.5f) / TileSize) * TileSize;
			const float du = row - top;
			const float dd = row + TileSize - (top + h);
			const float t = std::fabs(dd) > std::fabs(du) ? du : dd;
			const float left = e.position.x + e.bounds.x;
			const float targetLeft = contact.target.x + e.bounds.x;
			const fpRect box{std::min(left, targetLeft), top + t, std::fabs(targetLeft - left) + e.bounds.width, h};
			if (!physics.TestRect(box, mask))
			{
				fpVector2 v = c.motion.velocity;
				if ((t > 0.0f && v.y < 0.0f) || (t < 0.0f && v.y > 0.0f))
				{
					v.y = 0.0f;
					collection.GetPhysicsSimulator().SetVelocity(v, c);
				}
				collection.GetVisualEffectSimulator().SetPosition(fpVector2{0.0f, -t}, e.id);
				collection.GetEntitySimulator().SetPosition(e, fpVector2{contact.target.x, e.position.y + t});
				contact.abort = true;
				return true;
			}
		}
		return false;
	}

	// The tile must be solid as well as of the sinkstone kind.
	bool CollisionSimulator::IsSolidSinkstoneTile(const iVector2& tile) const
	{
		if (!world.levelState.IsSolidTile(tile.x, tile.y))
			return false;
		const TilesetTile* kind = collection.GetLevelSimulator().FindTileKind(tile);
		return kind && kind->specialTile == SpecialTileSinkstone;
	}

	bool CollisionSimulator::IsSinkstoneTileTouched(const iVector2& tile) const
	{
		const std::vector<iVector2>& list = world.levelState.collisionList;
		return std::find(list.begin(), list.end(), tile) != list.end();
	}

	// Keeps the level's list free of duplicates, so a tile touched from several contacts is stored
	// once. The search is linear.
	void CollisionSimulator::AppendTouched(const iVector2& tile)
	{
		if (!IsSinkstoneTileTouched(tile))
			world.levelState.collisionList.push_back(tile);
	}

	// Returns whether the tile qualifies, even if it was listed before; it does not tell whether
	// an entry was added.
	bool CollisionSimulator::TouchSinkstoneTile(const iVector2& tile)
	{
		if (!IsSolidSinkstoneTile(tile))
			return false;
		AppendTouched(tile);
		return true;
	}

	// Records the sinkstone tiles under a landing body, going from left to right. The scan ends at
	// the first other solid tile or hard object, so tiles found before it still count and those
	// beyond it do not.
	void CollisionSimulator::CollectSinkstoneTilesBelow(const Entity& e, const Contact& contact)
	{
		// Static so that a landing allocates nothing once it has grown.
		static std::vector<iVector2> found;
		// The list keeps its contents between calls, so it has to be emptied first.
		found.clear();
		const float left = contact.position.x + e.bounds.x;
		const int32_t first = FloorTile(left);
		// The end is exclusive, and the small subtraction absorbs rounding. A body from 120 to 240
		// gives an end of 2 and checks column 1 only, instead of touching the neighbour that it
		// merely borders on.
		const int32_t end = static_cast<int32_t>(std::ceil((left + e.bounds.width) / TileSize - 0.00001f));
		// One unit below the feet at the contact position, so that feet exactly on or just above
		// the edge find the floor's row.
		const int32_t row = FloorTile(contact.position.y + e.bounds.y + e.bounds.height + 1.0f);
		const ByteGrid& flags = world.levelState.tileFlags;
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		for (int32_t x = first; x < end; ++x)
		{
			// Columns outside the grid are skipped rather than ending the scan, so a body
			// overhanging the level's edge still records the tiles inside.
			if (x < 0 || row < 0 || x >= flags.GetWidth() || row >= flags.GetHeight())
				continue;
			const iVector2 tile{x, row};
			if (IsSolidSinkstoneTile(tile))
			{
				found.push_back(tile);
				continue;
			}
			if (world.levelState.IsSolidTile(x, row))
				break;
			const fpRect box{float(x) * TileSize, float(row) * TileSize, TileSize, TileSize};
			if (physics.TestArea(CollisionType::Hard, box))
				break;
		}
		for (const iVector2& tile : found)
			AppendTouched(tile);
	}
}
