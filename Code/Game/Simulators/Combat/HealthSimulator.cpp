/*
 * Decides what a hit does to an entity and carries it out. Damage, Poke, the area and circle
 * attacks and the liquid damage in Update each build a request, and those aimed at something with
 * health end in ApplyDamage. That works out the amount, takes it off, plays the reactions, knocks
 * back, tells the other components and last handles death, since a killed entity can no longer be
 * looked up. Hits can set off further area attacks from inside an area loop, so the scratch lists
 * are guarded by a depth counter. Update runs down the timers between hits.
 */
#include "Game/Simulators/Combat/HealthSimulator.h"

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/DamageTypeDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LiquidComponentDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/Factions.h"
#include "Game/Entities/FuseComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/DropSimulator.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{
		// A hit that ignores invulnerability still waits this long after the
		// last one, so that a burst does not land all at once.
		constexpr float IgnoreInvulnerableSpacing = 0.1f;
		// Lies above the death threshold, so a target held at this floor does not die.
		constexpr float BuddhaFloor = 0.1f;
		// Health this close to zero counts as dead, so a rounding remainder does not keep a target
		// alive.
		constexpr float DeathThreshold = 1e-5f;
		// Below zero on purpose: CanBeHit refuses targets with negative health, while exactly zero
		// would still let hits through.
		constexpr float DeadHealth = -1e-5f;
		constexpr float HurtEffectTime = 0.3f;
		constexpr float SmallestAttackerKnockback = 1e-5f;
		// The behaviour event bits this simulation raises.
		constexpr uint32_t HurtEvent = 4;
		constexpr uint32_t FallEvent = 8;
		// Element bit of plain water, which only hurts those that can drown.
		constexpr int32_t WaterElement = 4;

		// This and the names below are interned on the first call and kept, so later hits reuse
		// the same reference.
		const mapped_const_string_ref& CrushName()
		{
			static const mapped_const_string_ref name = InternString("crush");
			return name;
		}
		const mapped_const_string_ref& DamageInput()
		{
			static const mapped_const_string_ref name = InternString("damage");
			return name;
		}
		const mapped_const_string_ref& StaticMaterial()
		{
			static const mapped_const_string_ref name = InternString("static");
			return name;
		}
		const mapped_const_string_ref& HealthBarUpgrade()
		{
			static const mapped_const_string_ref name = InternString("minimap.hp_bar");
			return name;
		}
		const mapped_const_string_ref& DamageReductionUpgrade()
		{
			static const mapped_const_string_ref name = InternString("armor.damage_reduction");
			return name;
		}
		const mapped_const_string_ref& BloodquestUpgrade()
		{
			static const mapped_const_string_ref name = InternString("fate.bloodquest");
			return name;
		}
		const mapped_const_string_ref& SelfImmunityUpgrade()
		{
			static const mapped_const_string_ref name = InternString("pressurebomb.self_immunity");
			return name;
		}
		const mapped_const_string_ref& IncreasedKnockbackUpgrade()
		{
			static const mapped_const_string_ref name = InternString("pressurebomb.increased_knockback");
			return name;
		}
		const mapped_const_string_ref& PressureBomb()
		{
			static const mapped_const_string_ref name = InternString("pressure_bomb");
			return name;
		}
		const mapped_const_string_ref& PressureGrenade()
		{
			static const mapped_const_string_ref name = InternString("pressure_grenade");
			return name;
		}

		// A component without a definition falls back to one shared default, so callers need no
		// null check.
		const HealthComponentDefinition& DefinitionOf(const HealthComponent& component)
		{
			static const HealthComponentDefinition none;
			return component.definition ? *component.definition : none;
		}

		// Empty for id 0, for an entity without an actor and for an actor without a definition.
		// SameSide then puts it on nobody's side.
		mapped_const_string_ref FactionOf(EntitySystem& entities, EntityId id)
		{
			const ActorComponent* actor = id != 0 ? entities.GetComponent<ActorComponent>(id) : nullptr;
			return actor && actor->definition ? actor->definition->faction : mapped_const_string_ref();
		}

		// Two factions are one side only when neither is empty.
		bool SameSide(const mapped_const_string_ref& entityFaction, const mapped_const_string_ref& faction)
		{
			return !entityFaction.empty() && !faction.empty() && entityFaction == faction;
		}

		// An entity's bounds are relative to its position; this gives them in world units.
		fpRect BoundsOf(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}

		// Rectangles that merely share an edge do not overlap.
		bool Overlaps(const fpRect& a, const fpRect& b)
		{
			return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
		}

		// A point inside the rectangle comes back unchanged, so its distance to the rectangle is
		// zero.
		fpVector2 NearestPoint(const fpRect& rectangle, const fpVector2& point)
		{
			return {std::clamp(point.x, rectangle.x, rectangle.Right()),
				std::clamp(point.y, rectangle.y, rectangle.Bottom())};
		}

		// Keeps the sign (zero counting as positive) and clamps the size.
		float ClampMagnitude(float value, float minimum, float maximum)
		{
			// With limits 0.3 and 1, a value of -0.1 becomes -0.3 and 0 becomes 0.3. The maximum
			// is applied last and wins if the limits cross.
			const float size = std::min(std::max(std::fabs(value), minimum), maximum);
			return value < 0.0f ? -size : size;
		}

		// The armour's entry of the request's damage type; null without one.
		// A request without a damage type has no entries to look up.
		const DamageTypeMultiplier* FindTypeMultiplier(const DamageRequest& request, const HealthComponent& component)
		{
			if (request.damage.damageType.empty())
				return nullptr;
			const DamageTypeDefinition& type =
				DefinitionTable<DamageTypeDefinition>::Instance().Get(request.damage.damageType);
			return type.FindMultiplier(component.armor);
		}

		mapped_const_string_ref ThemeOf(const GameWorld& world)
		{
			const LevelDefinition* level = world.levelState.currentLevel;
			return level ? level->theme : mapped_const_string_ref();
		}
	}

	HealthSimulator::HealthSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Room for a crowded area, so that the first hits of a level's play
		// do not grow the list in a frame.
		scratch_.reserve(64);
		// The event only reports later changes, so the handler is also called once by hand to
		// start from the current upgrades.
		connections_.push_back(GameEvents::UpgradesChangedEvent.Connect([this] { OnUpgradesChanged(); }));
		OnUpgradesChanged();
	}

	void HealthSimulator::OnUpgradesChanged()
	{
		// Cached here, so the upgrade lookup happens on a change and not each time the flag is
		// read.
		enemyHealthBarsShown = world.persistent && world.persistent->upgrades.HasUpgrade(HealthBarUpgrade());
	}

	bool HealthSimulator::IsNotCrushDamage(const mapped_const_string_ref& damageType)
	{
		return damageType != CrushName();
	}

	// Logs a warning under the caller's name and returns null when there is no health component;
	// the callers then do nothing.
	HealthComponent* HealthSimulator::FindHealth(EntityId entity, const char* caller) const
	{
		HealthComponent* health = world.levelState.entitySystem.GetComponent<HealthComponent>(entity);
		if (health == nullptr)
			VEK_LOG_WARNING(caller << ": Missing entity with id=" << entity);
		return health;
	}

	// Writes the value as given: no clamping, no reactions and no death. The death check is part
	// of ApplyDamage alone, and a negative value makes CanBeHit refuse further hits.
	void HealthSimulator::SetHealth(EntityId entity, float health)
	{
		if (HealthComponent* component = FindHealth(entity, "SetHealth"))
			component->health = health;
	}

	bool HealthSimulator::Heal(EntityId entity, float amount, float cap)
	{
		HealthComponent* component = FindHealth(entity, "Heal");
		if (component == nullptr)
			return false;
		// A negative cap stands for the full health of the definition. With a limit of 5 and
		// health at 4, healing 3 gains only 1.
		const float limit = cap < 0.0f ? DefinitionOf(*component).health : cap;
		const float gain = std::min(amount, limit - component->health);
		// A target at or above the limit is left alone, so healing never lowers health.
		if (gain <= 0.0f)
			return false;
		// The health bar is told what was really gained, not what was offered.
		if (entity == world.levelState.playerId)
			world.hud.GetStatusUI().GetHealthBar().PresentHeal(gain);
		component->health += gain;
		return true;
	}

	// Only ever lowers health; a target below the maximum keeps what it has.
	void HealthSimulator::CapHealth(EntityId entity, float maximum)
	{
		if (HealthComponent* component = FindHealth(entity, "CapHealth"))
			component->health = std::min(component->health, maximum);
	}

	bool HealthSimulator::SetArmor(EntityId entity, const char* armor)
	{
		HealthComponent* component = FindHealth(entity, "SetArmor");
		if (component == nullptr)
			return false;
		// Null is taken as an empty armour name.
		component->armor = InternString(armor ? armor : "");
		return true;
	}

	bool HealthSimulator::ResetDefaultArmor(EntityId entity)
	{
		HealthComponent* component = FindHealth(entity, "ResetDefaultArmor");
		if (component == nullptr)
			return false;
		component->armor = DefinitionOf(*component).armor;
		return true;
	}

	// Tells whether the hit may land at all. ApplyDamage uses the answer for the knockback as well
	// as for the damage, so a refusal here normally stops both.
	bool HealthSimulator::CanBeHit(const DamageRequest& request, const HealthComponent& component, bool sameFaction) const
	{
		const HealthComponentDefinition& definition = DefinitionOf(component);
		// A friendly-fire multiplier of zero or less means that the attack passes over its own
		// side.
		if (request.damage.friendlyFireMultiplier <= 0.0f && sameFaction)
			return false;
		// Crush damage goes through invulnerability without any wait.
		if (component.invulnerableTime > 0.0f && IsNotCrushDamage(request.damage.damageType))
		{
			// The difference is the time since the last hit that took health. With one second of
			// invulnerability and 0.95 left, only 0.05 has passed and the hit is refused; with 0.8
			// left it may land.
			const bool spaced = definition.invulnerableTime - component.invulnerableTime >= IgnoreInvulnerableSpacing;
			if (!(request.damage.ignoreInvulnerable && spaced))
				return false;
		}
		// Already dead: ApplyDamage leaves a small negative value behind, so a second hit cannot
		// kill again.
		if (component.health < 0.0f)
			return false;
		return !(request.damage.poke && !definition.canPoke);
	}

	float HealthSimulator::DamageMultiplier(const DamageTypeMultiplier* entry, bool isPlayer) const
	{
		float multiplier = entry ? entry->value : 1.0f;
		if (isPlayer && world.persistent)
		{
			// An upgrade value of 0.25 leaves three quarters of the damage. The clamp keeps a
			// value above 1 from turning damage into healing.
			const float reduction = world.persistent->upgrades.GetTierValues(DamageReductionUpgrade()).value;
			multiplier *= std::clamp(1.0f - reduction, 0.0f, 1.0f);
		}
		return multiplier;
	}

	// Returns true when the hit counts as hurting, which may be so even if no health was lost. The
	// steps depend on their order: amount, reactions, knockback, record, notification, death.
	bool HealthSimulator::ApplyDamage(HealthComponent& component, const DamageRequest& request)
	{
		Entity* target = component.owner;
		if (target == nullptr)
			return false;
		const HealthComponentDefinition& definition = DefinitionOf(component);
		const DamageParameters& damage = request.damage;
		EntitySystem& entities = world.levelState.entitySystem;
		const EntityId targetId = target->id;
		const EntityId playerId = world.levelState.playerId;
		const bool isPlayer = playerId != 0 && targetId == playerId;
		const mapped_const_string_ref playerFaction = GetPlayerFaction(entities, playerId);
		const mapped_const_string_ref targetFaction = FactionOf(entities, targetId);
		const bool sameFaction = SameSide(targetFaction, request.attackerFaction);

		// Looked up once a hit: a missing type is reported once.
		const DamageTypeMultiplier* typeEntry = FindTypeMultiplier(request, component);
		const float typeMultiplier = DamageMultiplier(typeEntry, isPlayer);
		const bool canBeHit = CanBeHit(request, component, sameFaction);
		// A type multiplier of zero stops the damage but not the knockback, because knock follows
		// canBeHit alone. Immune armour can therefore still be pushed.
		bool dealsDamage = canBeHit && typeMultiplier != 0.0f;
		// The player's own check is asked only about hits that would otherwise deal damage.
		if (dealsDamage && isPlayer)
			dealsDamage = collection.GetPlayerSimulator().CanTakeDamage(request);
		bool knock = canBeHit;
		// Some targets react to hits that deal no damage. For them the recording and notification
		// below still run.
		const bool hurt = dealsDamage || definition.hurtEventFromAllDamage ||
			(definition.hurtEventFromAllEnemyDamage && !sameFaction);
		// Kept from before the subtraction, so that the kill count below can tell whether this hit
		// was the one that killed.
		const float healthBefore = component.health;

		float amount = 0.0f;
		if (hurt)
		{
			const bool easy = isPlayer && world.persistent && world.persistent->header.easyMode;
			// A negative easy amount means that none is set, and the normal amount is used.
			amount = easy && damage.amountEasy >= 0.0f ? damage.amountEasy : damage.amount;
			if (!dealsDamage)
				amount = 0.0f;
			// Sizes the hit by a number of hits instead of an amount: with full health 10 and a
			// reduction of 6 it is 10 / 4 = 2.5, so four hits empty it. The divisor never goes
			// below 1, which makes the largest hit the full health.
			if (damage.reductionSet)
				amount = definition.health /
					float(std::max(int32_t(definition.health) - damage.reduction, int32_t(1)));
			// Replaces the amount instead of adding to it, and is a share of full health, not of
			// what is left: 0.25 of 8 takes 2.
			if (damage.percentAmount > 0.0f && !definition.percentAmountImmune)
				amount = definition.health * damage.percentAmount;
			// The two multipliers exclude each other: one is for the attacker's own side, the
			// other for targets that are not on the player's side. Either one at zero or below is
			// left out.
			if (sameFaction)
			{
				if (damage.friendlyFireMultiplier > 0.0f)
					amount *= damage.friendlyFireMultiplier;
			}
			else if (damage.nonPlayerMultiplier > 0.0f && !SameSide(targetFaction, playerFaction))
				amount *= damage.nonPlayerMultiplier;
			if (isPlayer && world.persistent)
			{
				const PlayerUpgrades& upgrades = world.persistent->upgrades;
				// A flat extra on each hit that comes from outside the player's side. An
				// instigator without a faction, such as id 0, counts as outside.
				if (amount > 0.0f && !playerFaction.empty() && FactionOf(entities, request.instigator) != playerFaction)
					amount += upgrades.GetTierValues(BloodquestUpgrade()).value2;
				if (damage.damageType == PressureBomb() || damage.damageType == PressureGrenade())
					amount *= std::clamp(1.0f - upgrades.GetTierValues(SelfImmunityUpgrade()).value, 0.0f, 1.0f);
			}
			// Two empty factions are one side here: a hit from nobody's side
			// counts as the player's.
			if (definition.nonPlayerMultiplier != 1.0f && request.attackerFaction != playerFaction)
				amount *= definition.nonPlayerMultiplier;
			// Applied after the flat extra, so armour and damage reduction scale that too.
			amount *= typeMultiplier;
			const float quantum = definition.quantifier;
			// Rounds to whole steps but never down to nothing: with steps of 0.5, an amount of 1.3
			// becomes 1.5 and 0.1 becomes 0.5.
			if (quantum > 0.0f && amount > 0.0f)
				amount = quantum * std::max(1.0f, std::floor(amount / quantum + 0.5f));

			bool forceHurt = false;
			// The filter gets the amount after all multipliers and rounding. It is also handed
			// knock and forceHurt, which are first acted on after this call.
			if (isPlayer)
				amount = collection.GetPlayerSimulator().FilterPlayerDamage(amount, request, knock, forceHurt);

			if (amount > 0.0f)
			{
				component.health -= amount;
				// Invulnerability starts only when health is really taken; a hit for nothing
				// leaves the target open to the next one.
				component.invulnerableTime = definition.invulnerableTime;
				// Health is put back on the grid as well, since it may have been set or healed to
				// a value between steps: with steps of 0.5, 1.98 becomes 2.
				if (quantum > 0.0f)
					component.health = quantum * std::floor(component.health / quantum + 0.5f);
				// Has to follow the rounding, which could otherwise pull the floor value down to
				// zero.
				if (definition.buddha)
					component.health = std::max(component.health, BuddhaFloor);
			}
			if (amount > 0.0f || forceHurt)
				PlayHurtReactions(component);
		}

		// Stays true unless KnockBack ran and asked for silence. A hit without knockback still
		// shows its effect.
		bool hitEffect = true;
		if (knock)
			hitEffect = KnockBack(component, request, typeEntry);
		if (hitEffect && component.physics)
			PlayHitEffect(*component.physics, !dealsDamage, request);

		// Nothing is recorded for such a hit, and Damage may go on to treat it as a push.
		if (!hurt)
			return false;

		// Written before Notify and the kill, so whatever they set off can already read who hit
		// last and with what.
		component.lastAttacker = request.instigator;
		component.lastHitDirection = request.direction;
		component.lastHitPoke = damage.poke;
		component.lastHitElement = damage.element;
		component.lastDamageType = damage.damageType;
		component.lastHitMaterialType = damage.damageMaterialType;
		++component.hitCount;

		Notify(component, request, amount);

		if (component.health <= DeathThreshold)
		{
			// Marks the target dead first, so that hits arriving during the steps below are
			// refused by CanBeHit.
			component.health = DeadHealth;
			if (isPlayer)
			{
				// The player is not killed here. The event hands the death over, and the drop,
				// kill count and hurt event below are skipped.
				GameEvents::PlayerCauseOfDeath cause;
				cause.cause = 0;
				// The credited entity is preferred as the killer; if it no longer exists, the one
				// that delivered the hit takes its place.
				const Entity* killer = request.instigator != 0 ? entities.GetComponent<Entity>(request.instigator) : nullptr;
				if (killer == nullptr && request.attacker != 0)
					killer = entities.GetComponent<Entity>(request.attacker);
				cause.killer = killer ? killer->id : 0;
				cause.killerDefinition = killer ? killer->definition : nullptr;
				cause.damage = damage;
				GameEvents::PlayerDiedEvent.Fire(cause);
				return true;
			}
			// Drops are recorded while the target's components can still be looked up.
			if (DropComponent* drop = entities.GetComponent<DropComponent>(targetId))
				collection.GetDropSimulator().RecordKill(request, *drop);
			// Hard bodies can carry others, so whatever rests on this one is told before it goes.
			if (component.physics && component.physics->definition &&
				(component.physics->definition->collisionType & CollisionType::Hard) != 0)
				ReleaseSupported(*component.physics);
			// Counted only if the target was alive before this hit, has an actor and is not on the
			// player's side.
			if (healthBefore > DeathThreshold && entities.GetComponent<ActorComponent>(targetId) &&
				!playerFaction.empty() && targetFaction != playerFaction)
				collection.GetAttackSimulator().CountKill(request, targetId);
			collection.GetBirthSimulator().KillEntity(targetId);
		}

		// A killed entity is hidden from lookups by now: only the living hear
		// that they were hurt.
		if (BehaviorComponent* behavior = entities.GetComponent<BehaviorComponent>(targetId); behavior && behavior->enabled)
			collection.GetBehaviorSimulator().RaiseEvents(targetId, HurtEvent);
		return true;
	}

	// Restarts the flash, shake and bar from full on each call, so quick hits do not add up. The
	// caller has already made sure that there is an owner.
	void HealthSimulator::PlayHurtReactions(HealthComponent& component)
	{
		const HealthComponentDefinition& definition = DefinitionOf(component);
		Entity& target = *component.owner;
		if (VisualEffectComponent* effect = target.GetComponentIfPresent<VisualEffectComponent>())
		{
			if (definition.redTint)
			{
				effect->flashTimer = HurtEffectTime;
				effect->flashDuration = HurtEffectTime;
				effect->flashStrength = 1.0f;
			}
			if (definition.hurtShakeAmount > 0.0f)
			{
				effect->shakeTimer = HurtEffectTime;
				effect->shakeDuration = HurtEffectTime;
				effect->shakeAmplitude = definition.hurtShakeAmount;
				// The linear fall-off: strongest at the hit, gone at the end.
				effect->shakeEasing = MathTools::InvLinear;
			}
		}
		if (!definition.hurtQuake.empty())
			collection.GetEarthquakeSimulator().TriggerEarthquake(definition.hurtQuake, 1.0f, std::nullopt);
		if (!definition.hurtSound.empty())
		{
			LevelState::AudioRequest sound;
			sound.cue = definition.hurtSound;
			sound.position = BoundsOf(target).Center();
			world.levelState.QueueAudioRequest(sound);
		}
		if (definition.barEnabled)
		{
			component.barOpacity = 1.0f;
			component.barHold = Constants::Current ? Constants::Current->enemyHealthBar.visibilityTime : 0.0f;
		}
	}

	// Pushes the target and, for certain damage types, the attacker too. Returns whether the hit
	// effect should play; false comes only from an attacker recoil whose definition suppresses it.
	bool HealthSimulator::KnockBack(
		HealthComponent& component, const DamageRequest& request, const DamageTypeMultiplier* entry)
	{
		const HealthComponentDefinition& definition = DefinitionOf(component);
		const DamageParameters& damage = request.damage;
		const Constants* constants = Constants::Current;
		const float knockbackForce = constants ? constants->knockbackForce : 0.0f;
		const float knockbackTime = constants ? constants->knockbackTime : 0.0f;
		Entity& target = *component.owner;

		float scale = definition.knockbackBaseMultiplier * (entry ? entry->knockbackValue : 1.0f);
		if (damage.damageType == PressureBomb() && world.persistent)
			scale *= std::max(1.0f, world.persistent->upgrades.GetTierValues(IncreasedKnockbackUpgrade()).value);
		// The vertical push is half the horizontal one.
		const fpVector2 k{scale, scale * 0.5f};
		const float f = knockbackForce * damage.knockbackMultiplier;
		const fpVector2 force{k.x * f, k.y * f};
		// Without a time multiplier of its own, the knockback lasts in proportion to its force.
		const float timeFactor = damage.knockbackMultiplierTime != 0.0f ? damage.knockbackMultiplierTime
																		: damage.knockbackMultiplier;
		// The length of the scale stretches the time too: at scale 1 it is about 1.118, so a base
		// time of 0.2 gives roughly 0.22 seconds.
		const float duration = knockbackTime * timeFactor * k.Length();

		fpVector2 d = request.direction.Normalized();
		const fpVector2& low = damage.knockbackMinDirection;
		const fpVector2& high = damage.knockbackMaxDirection;
		// All four limits at zero mean that there are none. Otherwise each axis is limited by size
		// with its sign kept: direction (1, 0) with minimum (0, 0.5) and maximum (1, 1) becomes
		// (1, 0.5), then gets unit length again.
		if (low.x != 0.0f || low.y != 0.0f || high.x != 0.0f || high.y != 0.0f)
		{
			d = {ClampMagnitude(d.x, low.x, high.x), ClampMagnitude(d.y, low.y, high.y)};
			d = d.Normalized();
		}

		MovementSimulator& movement = collection.GetMovementSimulator();
		// Tests the request and not d, because the minimum above can give a direction to a hit
		// that had none.
		const bool hasDirection = request.direction.x != 0.0f || request.direction.y != 0.0f;
		if ((force.x != 0.0f || force.y != 0.0f) && duration > 0.0f && hasDirection)
			movement.ApplyKnockback(
				target.id, {force.x * d.x, force.y * d.y}, duration, damage.knockbackTileCrushHardness);
		// Turns the present speed into the direction of the hit and adds the force. At speed 50
		// with a force of 100 along x, a hit to the right gives a velocity of 150.
		if (definition.knockbackRedirectsVelocity && component.physics && component.physics->physicalObject)
		{
			const float speed = component.physics->motion.velocity.Length();
			collection.GetPhysicsSimulator().SetVelocity(
				{(speed + force.x) * d.x, (speed + force.y) * d.y}, *component.physics);
		}

		const HealthComponentDefinition::KnockbackAttacker& back = definition.knockbackAttacker;
		// The recoil of the attacker. Without multipliers there is none, and the hit effect plays
		// as usual.
		const fpVector2 m{knockbackForce * back.multiplier.x, knockbackForce * back.multiplier.y};
		if (m.x == 0.0f && m.y == 0.0f)
			return true;
		float angle = std::atan2(target.direction.y, target.direction.x);
		if (angle < 0.0f)
			angle += 2.0f * std::numbers::pi_v<float>;
		const float c = std::cos(angle);
		const float s = std::sin(angle);
		// Turns the recoil with the way the target faces, so x of the multiplier lies along its
		// facing. For a target facing (0, 1), a recoil of (100, 20) becomes (20, 100). Only sizes
		// are kept; the sign comes from the direction of the hit.
		const fpVector2 a{std::fabs(std::round(m.x * c - m.y * s)), std::fabs(std::round(m.x * s + m.y * c))};
		const fpVector2 push{a.x * d.x, a.y * d.y};
		const bool listed = std::find(back.damageTypes.begin(), back.damageTypes.end(), damage.damageType) !=
			back.damageTypes.end();
		// Only direct hits recoil: when the attacker and the credited entity differ, as with
		// something sent by another, nobody is pushed back.
		if (request.attacker != request.instigator || push.Length() <= SmallestAttackerKnockback ||
			knockbackTime <= 0.0f || request.attacker == 0 || !listed)
			return true;
		// Points against the direction of the hit, away from the target.
		movement.ApplyKnockback(request.attacker, {-d.x * a.x, -d.y * a.y}, knockbackTime, 0);
		if (!back.animation.empty())
			if (AnimationComponent* animation = target.GetComponentIfPresent<AnimationComponent>())
				collection.GetAnimationSimulator().TriggerInput(*animation, back.animation);
		if (!back.sound.empty())
		{
			LevelState::AudioRequest sound;
			sound.cue = back.sound;
			sound.position = target.position;
			world.levelState.QueueAudioRequest(sound);
		}
		return !back.noHitEffects;
	}

	void HealthSimulator::PlayHitEffect(const PhysicsComponent& physics, bool blocked, const DamageRequest& request)
	{
		const mapped_const_string_ref material = physics.definition ? physics.definition->material
																	: mapped_const_string_ref();
		collection.GetEffectSimulator().PlayHitEffect(ThemeOf(world), material, blocked, request);
	}

	// Passes the hit on to the target's other components. Runs before the death check in
	// ApplyDamage, while the target can still be found, and also for hurting hits with an amount
	// of zero.
	void HealthSimulator::Notify(HealthComponent& component, const DamageRequest& request, float amount)
	{
		Entity& target = *component.owner;
		const mapped_const_string_ref& type = request.damage.damageType;
		if (InteractableComponent* interactable = target.GetComponentIfPresent<InteractableComponent>())
		{
			const InteractableComponentDefinition* definition = interactable->definition;
			// Only leaves a request on the component; the interaction itself is not run from
			// inside the hit. An empty damage type in the definition accepts every type.
			if (definition && definition->interactOnHurt &&
				(definition->interactOnHurtDamageType.empty() || definition->interactOnHurtDamageType == type) &&
				collection.GetInteractableSimulator().CanInteract(*interactable))
				interactable->interactionRequested = true;
		}
		if (FuseComponent* fuse = target.GetComponentIfPresent<FuseComponent>();
			fuse && fuse->definition && fuse->definition->triggerOnHurt)
		{
			// Lights the fuse, and each further hit moves its clock ahead. The fuse simulation
			// checks the clock, so this does not kill the entity in the middle of the hit.
			fuse->triggered = true;
			fuse->fuseTimer += fuse->definition->fuseAddOnHurt;
		}
		collection.GetBossSimulator().OnBossDamaged(request, target.id);
		if (ProjectileComponent* projectile = target.GetComponentIfPresent<ProjectileComponent>();
			projectile && projectile->definition && projectile->definition->impactOnHurt)
			collection.GetProjectileSimulator().Impact(*projectile, target.position, 0);
		// Hits that took no amount do not start the damage animation.
		if (amount > 0.0f)
			if (AnimationComponent* animation = target.GetComponentIfPresent<AnimationComponent>())
				collection.GetAnimationSimulator().TriggerInput(*animation, DamageInput());
	}

	// Wakes what stood on a hard body that is about to die, so that it can start to fall. The body
	// still exists at this point and must be left out of the search for other support.
	void HealthSimulator::ReleaseSupported(const PhysicsComponent& dead)
	{
		const fpRect bounds = BoundsOf(*dead.owner);
		// The body's box, raised by one unit to reach what stands on it and narrowed by one on
		// each side to miss what only stands beside it: (0, 100, 32, 32) becomes (1, 99, 30, 32).
		const fpRect above{bounds.x + 1.0f, bounds.y - 1.0f, bounds.width - 2.0f, bounds.height};
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		// A list of its own, because this can run inside an area attack that is still walking
		// through scratch_.
		supportScratch_.clear();
		physics.QueryArea(COLL_PHYS_ALL, above, supportScratch_);
		// Only the objects found: what they set off must not refill the list
		// under the loop.
		for (std::size_t i = 0, n = supportScratch_.size(); i < n; ++i)
		{
			PhysicsComponent* resting = supportScratch_[i];
			if (resting == &dead || resting->owner == nullptr || (resting->definition && resting->definition->canAttach))
				continue;
			Entity& entity = *resting->owner;
			const fpRect restingBounds = BoundsOf(entity);
			BehaviorComponent* behavior = entity.GetComponentIfPresent<BehaviorComponent>();
			if (!Overlaps(restingBounds, above) || behavior == nullptr)
				continue;
			// A strip one unit high right under the feet. If something hard besides the dying body
			// is found there, the object is still carried.
			const fpRect strip{restingBounds.x, restingBounds.Bottom(), restingBounds.width, 1.0f};
			if (physics.QueryCells(CollisionType::Hard, strip, &dead))
				continue;
			const fpVector2& velocity = resting->motion.velocity;
			// Only objects at rest whose down points down the screen are told to fall; moving ones
			// are left to their motion.
			if (velocity.x == 0.0f && velocity.y == 0.0f && resting->downDirection.y > 0.5f)
			{
				collection.GetBehaviorSimulator().RaiseEvents(entity.id, FallEvent);
				// Runs the behaviour right after the event, so the object can react now and not at
				// its next turn.
				collection.GetBehaviorSimulator().RunEntity(*behavior, 0);
			}
			if (PushComponent* push = entity.GetComponentIfPresent<PushComponent>())
				push->needsSettle = true;
		}
	}

	// The entry for a single target. A target without health but with a body gets the blocked hit
	// effect. A hit that did not hurt may still push a block, and the result is true only for hits
	// that hurt.
	bool HealthSimulator::Damage(EntityId target, const DamageRequest& request)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		bool hurt = false;
		if (HealthComponent* health = entities.GetComponent<HealthComponent>(target))
			hurt = ApplyDamage(*health, request);
		else if (const PhysicsComponent* physics = entities.GetComponent<PhysicsComponent>(target))
			PlayHitEffect(*physics, true, request);
		if (hurt)
			return true;
		// Looked up only after the hit was found not to hurt, so a block that takes the damage is
		// not pushed as well.
		if (PushComponent* push = entities.GetComponent<PushComponent>(target))
			collection.GetMovementSimulator().OnPushBlockHit(*push, request);
		return false;
	}

	// A touch that only targets allowing pokes accept. The attacker lends its faction but not its
	// id, so nobody is credited and no recoil reaches it.
	void HealthSimulator::Poke(EntityId target, EntityId attacker, const fpVector2& point, const fpVector2& direction)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		HealthComponent* health = entities.GetComponent<HealthComponent>(target);
		if (health == nullptr)
			return;
		DamageRequest request;
		request.damage.poke = true;
		request.position = point;
		request.direction = direction;
		request.attackerFaction = FactionOf(entities, attacker);
		ApplyDamage(*health, request);
	}

	DamageRequest HealthSimulator::MakeAreaDamageRequest(
		const fpRect& area, const fpRect& target, const AreaDamageSource& source)
	{
		DamageRequest request;
		request.damage = source.damage;
		request.attackerFaction = source.attackerFaction;
		request.attacker = source.attacker;
		request.instigator = source.instigator;
		request.triggersRetaliation = source.triggersRetaliation;
		const fpVector2 centre = area.Center();
		// The hit lands on the point of the target nearest to the centre, or on the centre itself
		// if the target covers it.
		request.position = NearestPoint(target, centre);
		if (source.fixedDirection.x != 0.0f || source.fixedDirection.y != 0.0f)
			request.direction = source.fixedDirection;
		else
		{
			const fpVector2 targetCentre = target.Center();
			const fpVector2 away{targetCentre.x - centre.x, targetCentre.y - centre.y};
			// With both centres on the same spot there is no way to point, so the hit goes to the
			// right; a zero direction would give no knockback.
			request.direction = away.x != 0.0f || away.y != 0.0f ? away.Normalized() : fpVector2{1.0f, 0.0f};
		}
		return request;
	}

	std::vector<PhysicsComponent*>& HealthSimulator::AcquireList(std::vector<PhysicsComponent*>& nested)
	{
		// The outermost attack uses the shared list and saves an allocation. An attack set off
		// from inside its loop gets the caller's local list, so it cannot overwrite the one being
		// walked. Callers raise the depth only after their query.
		std::vector<PhysicsComponent*>& list = areaDepth_ == 0 ? scratch_ : nested;
		list.clear();
		return list;
	}

	// Solid tiles take no damage here; they only show a blocked hit with the static material.
	void HealthSimulator::PlayStaticHit(const fpRect& bounds, const fpRect& area, const AreaDamageSource& source)
	{
		const DamageRequest request = MakeAreaDamageRequest(area, bounds, source);
		collection.GetEffectSimulator().PlayHitEffect(ThemeOf(world), StaticMaterial(), true, request);
	}

	// Hits each found body except the attacker and returns whether at least one was hurt. Static
	// solids get an effect but do not count in the result.
	bool HealthSimulator::DamageArea(const fpRect& area, const AreaDamageSource& source)
	{
		std::vector<PhysicsComponent*> nested;
		std::vector<PhysicsComponent*>& found = AcquireList(nested);
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		physics.QueryArea(source.queryMask, area, found);
		bool any = false;
		// Must be raised before the first hit and lowered after the last, or a nested attack would
		// clear the list under this loop.
		++areaDepth_;
		for (PhysicsComponent* object : found)
		{
			const Entity* entity = object->owner;
			if (entity == nullptr || entity->id == source.attacker)
				continue;
			// Damage stands first on purpose: the other way round, the first success would keep
			// the remaining targets from being hit.
			any = Damage(entity->id, MakeAreaDamageRequest(area, BoundsOf(*entity), source)) || any;
		}
		--areaDepth_;
		// One effect for the solids as a whole, not one for each tile.
		const fpRect solids = physics.FindStaticSolidBounds(area);
		if (!solids.IsZero())
			PlayStaticHit(solids, area, source);
		return any;
	}

	bool HealthSimulator::DamageCircle(float centreX, float centreY, float radius, const AreaDamageSource& source)
	{
		const fpVector2 centre{centreX, centreY};
		const fpRect square{centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius};
		const float reach = radius * radius;
		// A rectangle counts when its nearest point lies inside the circle; one that just touches
		// the rim does not. Comparing squares saves the root.
		auto within = [&](const fpRect& bounds) {
			const fpVector2 nearest = NearestPoint(bounds, centre);
			const fpVector2 offset{nearest.x - centre.x, nearest.y - centre.y};
			return offset.LengthSquared() < reach;
		};

		std::vector<PhysicsComponent*> nested;
		std::vector<PhysicsComponent*>& found = AcquireList(nested);
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		// The query takes the square around the circle, and within() later drops the bodies in its
		// corners.
		physics.QueryArea(source.queryMask, square, found);
		++areaDepth_;
		for (PhysicsComponent* object : found)
		{
			const Entity* entity = object->owner;
			// Unlike DamageArea, the circle can hit its own attacker, provided that friendly fire
			// is above zero.
			if (entity == nullptr || (entity->id == source.attacker && source.damage.friendlyFireMultiplier <= 0.0f))
				continue;
			const fpRect bounds = BoundsOf(*entity);
			if (!within(bounds))
				continue;
			DamageRequest request = MakeAreaDamageRequest(square, bounds, source);
			if (source.radialFalloff && radius > 0.0f)
			{
				const fpVector2 offset{request.position.x - centre.x, request.position.y - centre.y};
				// Measured to the nearest point, not the target's centre: with radius 100 and that
				// point 25 away, 0.75 of the damage remains. A target covering the centre takes
				// all of it.
				const float falloff = std::clamp(1.0f - offset.Length() / radius, 0.0f, 1.0f);
				request.damage.amount *= falloff;
				request.damage.amountEasy *= falloff;
				request.damage.percentAmount *= falloff;
			}
			request.instigator = source.instigator;
			Damage(entity->id, request);
		}
		--areaDepth_;
		const fpRect solids = physics.FindStaticSolidBounds(square);
		// The solids found in the square are tested against the circle too, so a wall in a corner
		// shows no effect.
		if (!solids.IsZero() && within(solids))
			PlayStaticHit(solids, square, source);
		return false;
	}

	// For each health component, one of three things happens per update: invulnerability runs
	// down, or else the wait between liquid hits, or else a liquid may hurt. Liquid damage thus
	// waits for both timers, one after the other. The health bar fades independently of them.
	void HealthSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		const Constants* constants = Constants::Current;
		const float visibility = constants ? constants->enemyHealthBar.visibilityTime : 0.0f;
		const float fadeOut = constants ? constants->enemyHealthBar.fadeOutTime : 0.0f;
		EntitySystem& entities = world.levelState.entitySystem;
		const ComponentListHandle healths = ComponentList::Filter<HealthComponent>(world.levelState.updateList);
		for (const auto& entry : *healths)
		{
			HealthComponent& component = entry.Get<HealthComponent>();
			if (component.owner == nullptr)
				continue;
			const HealthComponentDefinition& definition = DefinitionOf(component);
			if (component.invulnerableTime > 0.0f)
			{
				component.invulnerableTime -= dt;
				VisualEffectComponent* effect = component.owner->GetComponentIfPresent<VisualEffectComponent>();
				if (definition.invulnerableBlink && component.health > 0.0f && effect)
				{
					const bool wasBlinking = effect->blinking;
					effect->blinking = component.invulnerableTime > 0.0f;
					// Runs once, when the blinking stops: the clock is reset and the colour
					// applied again without it.
					if (wasBlinking && !effect->blinking)
					{
						effect->blinkClock = 0.0f;
						collection.GetVisualEffectSimulator().ApplyColor(*effect);
					}
				}
			}
			else if (component.environmentDamageTimer > 0.0f)
				component.environmentDamageTimer -= dt;
			else if (component.physics && component.physics->liquid != 0)
			{
				const LiquidComponent* liquid = entities.GetComponent<LiquidComponent>(component.physics->liquid);
				if (liquid && liquid->definition)
				{
					const LiquidDefinition& kind = DefinitionTable<LiquidDefinition>::Instance().Get(liquid->definition->type);
					const DamageParameters& periodic = kind.periodicDamage;
					// Water hurts only those that can drown; periodic damage of other elements
					// needs just an amount above zero.
					if (periodic.amount > 0.0f && !(periodic.element == WaterElement && !definition.canDrown))
					{
						// Nobody is named as attacker and the direction stays zero, so a liquid
						// hit causes no knockback.
						DamageRequest request;
						request.damage = periodic;
						request.position = BoundsOf(*component.owner).Center();
						ApplyDamage(component, request);
						// The wait starts whether or not the hit landed, so an immune target is
						// not tried again in each update.
						component.environmentDamageTimer = kind.periodicDamageCooldown;
					}
				}
			}

			// The test on visibility also protects the division below; at zero the bar does not
			// fade.
			if (definition.barEnabled && component.barOpacity > 0.0f && visibility > 0.0f)
			{
				component.barHold -= dt / visibility;
				if (component.barHold < 0.0f)
				{
					// A fade time of zero removes the bar at once. With 0.5 seconds, a step of 0.1
					// takes off 0.2.
					const float fall = fadeOut <= 0.0f ? component.barOpacity : dt / fadeOut;
					component.barOpacity = std::max(0.0f, component.barOpacity - fall);
				}
			}
		}
	}
}
