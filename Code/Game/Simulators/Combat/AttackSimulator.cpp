/*
 * Runs entities' weapons through windup, action, active time and cooldown, leaving the effect
 * itself to a handler chosen by weapon type. The state lives in one WeaponInfo per weapon: phase 0
 * has not acted yet, 1 has acted, and 2 waits for the next combo hit. StartAttack registers a hold
 * and may start the attack through TryStartWeapon; Update then advances it with UseWeapon, which
 * calls Act once the windup is over. A hold lasts one update, so callers must ask again in each
 * update to keep it. StopWeapon cuts an attack short.
 */
#include "Game/Simulators/Combat/AttackSimulator.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulatorParts.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/NoiseSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{
		// Refused water keeps the weapon from trying again at once.
		constexpr float NeedWaterCooldown = 0.5f;
		// The audio loop's noise repeats this often while it plays.
		constexpr float LoopNoiseInterval = 0.3f;
		// At or below this charge a winding-down weapon's loop is no longer played.
		constexpr float RampAudible = 0.001f;

		// These names are interned on first call rather than during static initialisation, so they
		// do not depend on the order in which globals are built.
		const mapped_const_string_ref& TouchName()
		{
			static const mapped_const_string_ref name = InternString("touch");
			return name;
		}
		const mapped_const_string_ref& OnDeathName()
		{
			static const mapped_const_string_ref name = InternString("on_death");
			return name;
		}
		const mapped_const_string_ref& AuraType()
		{
			static const mapped_const_string_ref name = InternString("aura");
			return name;
		}
		const mapped_const_string_ref& InterruptInput()
		{
			static const mapped_const_string_ref name = InternString("attack_interrupt");
			return name;
		}
		const mapped_const_string_ref& AimingUpInput()
		{
			static const mapped_const_string_ref name = InternString("aiming_up");
			return name;
		}
		const mapped_const_string_ref& AimingDownInput()
		{
			static const mapped_const_string_ref name = InternString("aiming_down");
			return name;
		}

		// The mean of the easing curve over 0..1, which turns a ramp time
		// into the rate that fills the ramp in that time.
		float MeanOf(MathTools::InterpolationMethodEnum method)
		{
			switch (method)
			{
			case MathTools::Linear:
			case MathTools::SmoothStep:
			case MathTools::InvLinear:
			case MathTools::InvSmoothStep: return 0.5f;
			case MathTools::Quadratic:
			case MathTools::SmoothQuadratic:
			case MathTools::InvSmoothQuadratic: return 1.0f / 3.0f;
			case MathTools::Cubic:
			case MathTools::InvCubic: return 0.75f;
			case MathTools::InvQuadratic: return 2.0f / 3.0f;
			case MathTools::One: return 1.0f;
			// An unlisted curve gives 0, which callers must test for before dividing.
			default: return 0.0f;
			}
		}

		// An empty input or an entity without an animation component is passed over, so callers
		// need not test the weapon's optional animation names.
		void TriggerAnimation(SimulatorCollection& collection, const Entity& entity, const mapped_const_string_ref& input)
		{
			if (input.empty())
				return;
			if (AnimationComponent* animation = entity.GetComponentIfPresent<AnimationComponent>())
				collection.GetAnimationSimulator().TriggerInput(*animation, input);
		}

		// Unlike TriggerAnimation this does not test for an empty input, so the caller has to.
		void SetAnimationInput(
			SimulatorCollection& collection, const Entity& entity, const mapped_const_string_ref& input, bool value)
		{
			if (AnimationComponent* animation = entity.GetComponentIfPresent<AnimationComponent>())
				collection.GetAnimationSimulator().SetInput(input, value, *animation);
		}
	}

	namespace attack_detail
	{
		fpRect BoundsOf(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}

		// Bounds are relative to the position: at {100, 200} with bounds {-30, -80, 60, 80} the
		// centre is {100, 160}.
		fpVector2 CentreOf(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
				entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
		}

		// An entity without a movement component counts as airborne, so weapons that need ground
		// refuse to start for it.
		bool OnGround(const Entity& entity)
		{
			const MovementComponent* movement = entity.GetComponentIfPresent<MovementComponent>();
			return movement && movement->onGround;
		}

		// An index past the list takes the last entry, and an empty list means no cooldown.
		float CooldownAt(const WeaponDefinition& weapon, int32_t index)
		{
			if (weapon.cooldown.empty())
				return 0.0f;
			return weapon.cooldown[std::size_t(std::clamp<int32_t>(index, 0, int32_t(weapon.cooldown.size()) - 1))];
		}

		// The length of the cooldown list is also the number of hits in the combo. The minimum of
		// 1 makes comboIndex wrap straight to 0 for a weapon with no list.
		int32_t CooldownCount(const WeaponDefinition& weapon)
		{
			return std::max<int32_t>(1, int32_t(weapon.cooldown.size()));
		}

		// A null position queues the sound as non-positional.
		void QueueSound(GameWorld& world, const mapped_const_string_ref& cue, const fpVector2* position)
		{
			if (cue.empty())
				return;
			LevelState::AudioRequest sound;
			sound.cue = cue;
			if (position)
				sound.position = *position;
			else
				sound.positional = 0;
			world.levelState.QueueAudioRequest(sound);
		}

		void StartQuake(SimulatorCollection& collection, const mapped_const_string_ref& quake, const fpVector2& at)
		{
			if (!quake.empty())
				collection.GetEarthquakeSimulator().TriggerEarthquake(quake, 1.0f, at);
		}
	}

	using namespace attack_detail;

	AttackSimulator::AttackSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// A weapon's type name selects its handler here; FindHandler logs and refuses a type that
		// is not in this table.
		handlers_.emplace(InternString("touch"), &AttackSimulator::UseTouch);
		handlers_.emplace(InternString("direct"), &AttackSimulator::UseDirect);
		handlers_.emplace(InternString("projectile"), &AttackSimulator::UseProjectile);
		handlers_.emplace(InternString("melee"), &AttackSimulator::UseMelee);
		handlers_.emplace(AuraType(), &AttackSimulator::UseAura);
		handlers_.emplace(InternString("player_hook"), &AttackSimulator::UsePlayerHook);
		handlers_.emplace(InternString("player_dash"), &AttackSimulator::UsePlayerDash);
		handlers_.emplace(InternString("player_transformer"), &AttackSimulator::UsePlayerTransformer);

		// The callbacks capture this, so the simulator has to stay alive and in place while they
		// are connected.
		EntitySystem& entities = world.levelState.entitySystem;
		connections_.push_back(entities.GetSlot<AttackComponent>().added.Connect(
			[this](IEntityComponent& component) { OnAdded(component); }));
		connections_.push_back(entities.GetSlot<AttackComponent>().removed.Connect(
			[this](IEntityComponent& component) { OnRemoved(component); }));
		connections_.push_back(GameEvents::UpgradesChangedEvent.Connect([this] { OnUpgradesChanged(); }));
	}

	// Looks the definition up once and keeps the pointer until OnUpgradesChanged clears it. A
	// false result means info.weapon is null and must not be used.
	bool AttackSimulator::Resolve(AttackComponent& component, WeaponInfo& info)
	{
		if (info.weapon == nullptr)
		{
			info.weapon = component.FindWeapon(info.name);
			info.isTouch = info.name == TouchName();
		}
		return info.weapon != nullptr;
	}

	AttackSimulator::Handler AttackSimulator::FindHandler(const WeaponDefinition& weapon) const
	{
		const auto found = handlers_.find(weapon.type);
		if (found == handlers_.end())
		{
			VEK_LOG_WARNING("Unknown weapon type: " << weapon.type.ToStdString());
			return nullptr;
		}
		return found->second;
	}

	void AttackSimulator::Update(const UpdateContext& time)
	{
		const bool inCutscene = collection.IsInCutscene();
		const ComponentListHandle attacks = ComponentList::Filter<AttackComponent>(world.levelState.updateList);
		for (const auto& entry : *attacks)
		{
			AttackComponent& component = entry.Get<AttackComponent>();
			// Skipping the whole component also freezes its cooldowns and windups for the length
			// of the cutscene.
			if (component.owner == nullptr || (inCutscene && component.owner->scriptFlag))
				continue;
			// Pointers stay valid when a handler adds a weapon state; the added
			// one waits for the next update.
			infoScratch_.clear();
			for (auto& [name, info] : component.weaponInfos)
			{
				// The name has to be in place before Resolve, which looks the weapon up by it.
				if (info.name.empty())
					info.name = name;
				infoScratch_.push_back(&info);
			}
			bool hasTouch = false;
			for (std::size_t i = 0; i < infoScratch_.size(); ++i)
			{
				WeaponInfo& info = *infoScratch_[i];
				if (Resolve(component, info))
					UseWeapon(component, info, time);
				// Holding is a request for one update. It moves to heldBefore after UseWeapon has
				// read it, so the next update can tell a fresh press from a continued one.
				info.heldBefore = info.held;
				info.held = false;
				hasTouch = hasTouch || info.isTouch;
			}
			// Touch and aura weapons need no caller: they restart themselves here once idle and
			// cooled down, after all states have been stepped.
			for (std::size_t i = 0; i < infoScratch_.size(); ++i)
			{
				WeaponInfo& info = *infoScratch_[i];
				if (info.weapon && (info.isTouch || info.weapon->type == AuraType()) && !info.active &&
					info.cooldown <= 0.0f)
					TryStartWeapon(component, info, 0);
			}
			// The touch weapon has no state until its first start. This call creates it when the
			// component has such a weapon, and from then on the loop above restarts it.
			if (!hasTouch)
				StartAttack(component, TouchName(), 0);
		}
	}

	// The result is true only when an attack began in this very call. False may still mean that
	// the hold was registered, for instance during a cooldown.
	bool AttackSimulator::StartAttack(AttackComponent& component, mapped_const_string_ref weapon, EntityId target)
	{
		if (component.owner == nullptr || !component.HasWeapon(weapon))
			return false;
		// Indexing adds a blank state on first use; the HasWeapon test before it keeps unknown
		// names out of the map.
		WeaponInfo& info = component.weaponInfos[weapon];
		if (info.name.empty())
			info.name = InternString(weapon.c_str());
		if (!Resolve(component, info))
			return false;
		return TryStartWeapon(component, info, target);
	}

	bool AttackSimulator::StartAttackById(EntityId entity, mapped_const_string_ref weapon, EntityId target)
	{
		AttackComponent* component = world.levelState.entitySystem.GetComponent<AttackComponent>(entity);
		return component != nullptr && StartAttack(*component, weapon, target);
	}

	// Refusals before held is set do not count as holding, while those after it do. That lets a
	// weapon charge or ramp up although it is cooling down, already active or in the air with
	// holdInAir.
	bool AttackSimulator::TryStartWeapon(AttackComponent& component, WeaponInfo& info, EntityId value)
	{
		const WeaponDefinition& weapon = *info.weapon;
		Entity& entity = *component.owner;
		const bool isPlayer = entity.id == world.levelState.playerId && entity.id != 0;
		if (weapon.waterCostPerUse > 0.0f && !isPlayer)
			VEK_LOG_WARNING("Non-player used weapon=" << info.name.ToStdString() << " that costs water");

		const float listed = CooldownAt(weapon, info.comboIndex);
		// Ramp charge slides the cooldown toward its target: 0.5 listed, 0.1 target and charge 0.5
		// give 0.3. It is read before comboIndex advances, so it belongs to the hit being started.
		const float cooldown = listed + (weapon.rampCooldown.target - listed) * std::clamp(info.charge, 0.0f, 1.0f);

		bool grounded = true;
		if (weapon.onGround && !OnGround(entity))
		{
			grounded = false;
			if (!weapon.holdInAir)
				return false;
		}

		// Only the player carries water; other entities' weapons work without it.
		if (isPlayer && weapon.chargeMax <= 0.0f)
		{
			// The initial cost counts only on a fresh press: with 2 per use and 3 initially, the
			// first update needs 5 and later ones 2. Weapons with a charge are tested in UseWeapon
			// when they are about to act.
			const float need = weapon.waterCostPerUse + (info.heldBefore ? 0.0f : weapon.waterCostInitial);
			const float water = world.persistent ? world.persistent->water : 0.0f;
			if (need > water || (weapon.waterCostPerSecond > 0.0f && water <= 0.0f))
			{
				if (info.cooldown <= 0.0f)
				{
					// The cooldown set with the message also spaces it out, since the message
					// needs the cooldown to have run out.
					collection.GetPlayerSimulator().ShowNeedWater();
					info.cooldown = std::max(info.cooldown, NeedWaterCooldown);
				}
				return false;
			}
		}

		// On a fresh press with no ramp charge this holds back the first attack. The cooldown test
		// below then refuses this call, and a later call starts the attack if the hold goes on.
		if (!info.heldBefore && weapon.initialCooldown > 0.0f && info.charge == 0.0f)
			info.cooldown = std::max(info.cooldown, weapon.initialCooldown);
		info.held = true;
		// Paid at the press, even when the attack itself cannot start yet.
		if (!info.heldBefore && isPlayer && weapon.waterCostInitial > 0.0f)
			collection.GetPlayerSimulator().UseWater(weapon.waterCostInitial);

		if (!grounded || info.disabled || info.active || info.cooldown > 0.0f)
			return false;
		const Handler handler = FindHandler(weapon);
		if (handler == nullptr)
			return false;

		// A nonzero index means this is a later hit of a combo, which skips the windup and the
		// handler's Start phase.
		const bool chained = info.comboIndex != 0;
		info.active = true;
		info.startValue = value;
		info.elapsed = chained ? weapon.windup : 0.0f;
		info.activeTime = weapon.windup + weapon.activeTime - info.elapsed;
		info.hitTargets.clear();
		// From here the index names the next hit. With three cooldowns it runs 0, 1, 2 and back to
		// 0, so a nonzero value tells UseWeapon that another hit follows.
		info.comboIndex += 1;
		if (info.comboIndex >= CooldownCount(weapon))
			info.comboIndex = 0;
		info.startFlag = false;
		info.phase = 0;
		TriggerAnimation(collection, entity, weapon.attackAnimation);

		// A zero time step lets UseWeapon act within this call without advancing any timer. The
		// cooldown is not above 0 here, so that call cannot start a further combo hit itself.
		const UpdateContext now{0.0f, 0.0};
		if (chained)
			UseWeapon(component, info, now);
		else
		{
			if (!(this->*handler)(component, info, UseWeaponPhase::Start, now))
			{
				// A refused Start leaves before the cooldown is added, so the weapon can be tried
				// again without waiting.
				StopWeapon(entity.id, info);
				return false;
			}
			if (weapon.windup <= 0.0f)
				UseWeapon(component, info, now);
		}
		// Adding instead of assigning keeps the small negative rest of the last cooldown: -0.01
		// plus 0.3 gives 0.29, which keeps the rate of fire steady across step lengths. The scale
		// applies to one attack and is then reset.
		info.cooldown += info.cooldownScale * cooldown;
		info.cooldownScale = 1.0f;
		return true;
	}

	// Advances one weapon by a step. A held but idle weapon only aims, an active one moves through
	// windup and action, and in phase 2 only the cooldown and the upkeep at the end run. Needs a
	// resolved weapon and an owner.
	void AttackSimulator::UseWeapon(AttackComponent& component, WeaponInfo& info, const UpdateContext& time)
	{
		const WeaponDefinition& weapon = *info.weapon;
		Entity& entity = *component.owner;
		const float dt = time.timeStep;
		const bool grounded = OnGround(entity);

		if (info.held && !info.active)
		{
			if (weapon.autoAimDuringWindup)
				UpdateAim(component, info);
		}
		else if (info.active && info.phase != 2)
		{
			if (weapon.keepEntityActiveDuringAttack)
				collection.GetEntitySimulator().ForceUpdate(entity);
			if (weapon.onGround && !weapon.continueInAir && !grounded)
				StopWeapon(entity.id, info);
			else
			{
				info.elapsed += dt;
				// Aiming comes before UpdateOrigin, which picks its offset by the aimed direction.
				// With spawnAtTarget it is UpdateAim that sets the position.
				if (weapon.autoAimDuringWindup)
					UpdateAim(component, info);
				if (!weapon.spawnAtTarget)
					UpdateOrigin(component, info);

				// Read only now because UpdateAim may have stopped the weapon when its target was
				// gone.
				bool acts = info.active;
				bool endsAfterActing = false;
				if (weapon.chargeMax > 0.0f && acts)
				{
					// A charging weapon does not act while held. Its hold time stops at chargeMax,
					// where chargeAutoAttack makes it act and end by itself.
					if (info.held)
					{
						info.holdTime += dt;
						acts = false;
						if (info.holdTime >= weapon.chargeMax)
						{
							info.holdTime = weapon.chargeMax;
							if (weapon.chargeAutoAttack)
								acts = endsAfterActing = true;
						}
					}
					else if (!weapon.chargeCancelWeapon.empty())
					{
						// Letting go hands over to the cancel weapon instead of acting.
						acts = false;
						const float charged = info.holdTime;
						info.holdTime = 0.0f;
						if (StartAttack(component, weapon.chargeCancelWeapon, 0))
						{
							if (WeaponInfo* other = component.FindWeaponInfo(weapon.chargeCancelWeapon);
								other && other->weapon)
								other->elapsed = std::min(other->elapsed + charged, other->weapon->windup);
						}
						else
							TriggerAnimation(collection, entity, weapon.cancelAnimation);
					}
					if (acts && entity.id == world.levelState.playerId)
					{
						// Charge weapons skip the water test in TryStartWeapon, so it is made
						// here, just before acting, for both costs together.
						const float water = world.persistent ? world.persistent->water : 0.0f;
						if (weapon.waterCostPerUse + weapon.waterCostInitial > water)
						{
							collection.GetPlayerSimulator().ShowNeedWater();
							info.cooldown = std::max(info.cooldown, NeedWaterCooldown);
							TriggerAnimation(collection, entity, weapon.cancelAnimation);
							acts = false;
							endsAfterActing = false;
						}
					}
				}

				if (info.active && info.elapsed < weapon.windup)
				{
					if (!weapon.windupEffect.empty())
					{
						// The effect is spawned once and then follows the origin. If it has gone
						// in the meantime, its id stays set and no second one is spawned.
						Entity* effect = info.windupEntity != 0
							? world.levelState.entitySystem.GetComponent<Entity>(info.windupEntity)
							: nullptr;
						if (effect)
							collection.GetEntitySimulator().SetPosition(*effect, info.position);
						else if (info.windupEntity == 0)
						{
							if (Entity* spawned =
									collection.GetBirthSimulator().SpawnEntity(weapon.windupEffect, info.position, info.direction))
								info.windupEntity = spawned->id;
						}
					}
				}
				else if (acts && info.active)
				{
					// Runs in every update of the active time, not just the first; Act keeps its
					// one-time effects apart by phase.
					if (Act(component, info, time) && endsAfterActing)
						info.active = false;
				}

				if (info.active && info.elapsed >= weapon.windup + weapon.activeTime &&
					(weapon.chargeMax <= 0.0f || !info.held))
				{
					// While more combo hits follow, the weapon stays active in phase 2, which
					// blocks a new start until its cooldown has run out.
					if (info.comboIndex != 0)
						info.phase = 2;
					else
						info.active = false;
				}
			}
		}

		// The player's hook reads it to tell when its throw is over.
		info.activeTime =
			info.active && info.phase != 2 ? std::max(weapon.windup + weapon.activeTime - info.elapsed, 0.0f) : 0.0f;

		// Cooldown, and the next hit of a combo once it has run out.
		if (info.cooldown > 0.0f && (info.elapsed >= weapon.windup || !info.active))
		{
			// The cooldown waits for the end of the windup, so a long windup does not use it up.
			info.cooldown -= dt;
			if (info.cooldown <= 0.0f && info.comboIndex != 0)
			{
				// Cleared first because TryStartWeapon refuses an active weapon. The next hit
				// keeps the same target and needs no new request, and a refusal ends the combo.
				info.active = false;
				if (!TryStartWeapon(component, info, info.startValue))
					info.comboIndex = 0;
			}
		}

		if (!weapon.attackHoldAnimation.empty())
		{
			bool otherActive = false;
			for (const auto& [name, other] : component.weaponInfos)
				otherActive = otherActive || (&other != &info && other.active);
			// Only holding can switch the animation on. A running cooldown merely keeps it on,
			// through the last value in updateFlag, and another active weapon switches it off.
			const bool on = (info.held || info.cooldown > 0.0f) && (!weapon.onGround || grounded) && !otherActive &&
				(info.updateFlag || info.held);
			SetAnimationInput(collection, entity, weapon.attackHoldAnimation, on);
			info.updateFlag = on;
		}

		if (info.effectTimer > 0.0f)
			info.effectTimer -= dt;
		UpdateRampAndLoop(component, info, dt, grounded);
	}

	// Performs the attack for one update; false means that the type has no handler and the weapon
	// was stopped.
	bool AttackSimulator::Act(AttackComponent& component, WeaponInfo& info, const UpdateContext& time)
	{
		const WeaponDefinition& weapon = *info.weapon;
		Entity& entity = *component.owner;
		const Handler handler = FindHandler(weapon);
		if (handler == nullptr)
		{
			StopWeapon(entity.id, info);
			return false;
		}
		const fpVector2 centre = CentreOf(entity);
		if (info.phase == 0)
		{
			// Marks the one-time part as done, since Act is called again in later updates of the
			// same attack.
			info.phase = 1;
			// The cost per use is taken when the weapon acts, so an attack interrupted during its
			// windup does not pay it.
			if (entity.id == world.levelState.playerId && weapon.waterCostPerUse > 0.0f)
				collection.GetPlayerSimulator().UseWater(weapon.waterCostPerUse);
			TriggerAnimation(collection, entity, weapon.attackLateAnimation);
			QueueSound(world, weapon.attackLateSound, &centre);
			if (!weapon.attackLateEffect.empty())
				collection.GetBirthSimulator().SpawnEntity(weapon.attackLateEffect, centre, info.direction);
			if ((!weapon.attackLateSound.empty() || !weapon.attackLateEffect.empty()) && weapon.noiseRange > 0.0f)
				collection.GetNoiseSimulator().EmitNoise(centre, weapon.noiseRange, entity.id);
		}
		if (weapon.impulse.x != 0.0f || weapon.impulse.y != 0.0f)
		{
			PhysicsComponent* physics = entity.GetComponentIfPresent<PhysicsComponent>();
			if (physics && physics->physicalObject && !collection.GetMovementSimulator().IsMovementLocked(entity.id))
			{
				// The impulse is stated per sixtieth of a second: a step of 1/30 applies it twice,
				// and the zero step used by TryStartWeapon applies none. Only its x part follows
				// the entity's facing.
				const float steps = time.timeStep * 60.0f;
				collection.GetPhysicsSimulator().AddImpulse(
					{entity.direction.x * weapon.impulse.x * steps, weapon.impulse.y * steps}, *physics);
			}
		}
		// Only a projectile starting at a bone is corrected here, as a bone can reach into a wall
		// that the body does not touch.
		if (!weapon.spawnAtTarget && !weapon.projectileOriginBone.empty() && !weapon.projectile.empty())
			PullOriginOutOfTiles(entity, info);
		// Set just for the duration of the handler call and cleared right after it.
		currentMaterial_ = weapon.enemyDamage.damageMaterialType;
		(this->*handler)(component, info, UseWeaponPhase::Fire, time);
		// Cleared after the handler, which can therefore still read how long the weapon was
		// charged.
		info.holdTime = 0.0f;
		currentMaterial_ = {};
		TriggerAnimation(collection, entity, weapon.attackAnimationPhaseActive);
		if (info.windupEntity != 0)
		{
			collection.GetBirthSimulator().KillEntity(info.windupEntity);
			// Clearing the id keeps StopWeapon from killing the same entity again.
			info.windupEntity = 0;
		}
		return true;
	}

	// Moves the ramp charge between 0 and 1, takes the running water cost and plays the loop
	// sound. It comes last in UseWeapon, so resetting the hold time here does not rob Act of it.
	void AttackSimulator::UpdateRampAndLoop(AttackComponent& component, WeaponInfo& info, float dt, bool grounded)
	{
		const WeaponDefinition& weapon = *info.weapon;
		Entity& entity = *component.owner;
		const WeaponDefinition::RampCooldown& ramp = weapon.rampCooldown;
		bool loopInUse = false;
		if (info.held)
		{
			// Once fully charged, a held weapon stops using water per second.
			const bool charging = weapon.chargeMax > 0.0f && info.holdTime >= weapon.chargeMax;
			if (!charging && (weapon.holdInAir || grounded))
			{
				if (entity.id == world.levelState.playerId && weapon.waterCostPerSecond > 0.0f)
					collection.GetPlayerSimulator().UseWater(weapon.waterCostPerSecond * dt);
				loopInUse = true;
			}
			// A curve of mean 0 would divide by zero: such a ramp stays put.
			const float mean = MeanOf(ramp.inMethod);
			if (ramp.inTime > 0.0f)
			{
				// A negative charge time marks a ramp that was falling, so a new hold restarts the
				// curve at 0. For a linear curve with inTime 2, at 1 second the rate is 0.5 / (2 *
				// 0.5), or 0.5 per second.
				info.chargeTime = info.chargeTime < 0.0f ? 0.0f : info.chargeTime + dt;
				if (mean > 0.0f)
					info.charge = std::min(info.charge +
							MathTools::Interpolate(ramp.inMethod, info.chargeTime / ramp.inTime) * dt /
								(ramp.inTime * mean),
						1.0f);
			}
		}
		else
		{
			const float mean = MeanOf(ramp.outMethod);
			if (info.charge > 0.0f && ramp.outTime > 0.0f)
			{
				// Only the sign matters to the rising branch; the fall itself uses the curve's end
				// value and so has a constant rate.
				info.chargeTime = -ramp.outTime;
				if (mean > 0.0f)
					info.charge = std::max(
						info.charge - MathTools::Interpolate(ramp.outMethod, 1.0f) * dt / (ramp.outTime * mean), 0.0f);
			}
			info.holdTime = 0.0f;
		}

		if (weapon.audioLoop.empty() || !(info.active || loopInUse || info.charge > 0.0f))
			return;
		const fpVector2 centre = CentreOf(entity);
		if (weapon.noiseRange > 0.0f && info.effectTimer <= 0.0f)
		{
			collection.GetNoiseSimulator().EmitNoise(centre, weapon.noiseRange, entity.id);
			// The timer is counted down in UseWeapon, which spaces the noises while the loop
			// plays.
			info.effectTimer += LoopNoiseInterval;
		}
		float pitch = 1.0f;
		bool plays = true;
		if (ramp.outTime > 0.0f)
		{
			plays = info.charge > RampAudible;
			const float level = std::min(info.charge, 1.0f);
			// Squaring makes the pitch rise late: from 0.8 to 1.2, a charge of 0.5 gives 0.9
			// rather than 1.
			pitch = ramp.minPitch + (ramp.maxPitch - ramp.minPitch) * level * level;
		}
		else if (weapon.chargeMax > 0.0f)
		{
			// The sound starts only after a part of the charge time. With chargeMax 2 and a start
			// of 0.2 it waits until 0.4, and a hold of 1.2 then lies halfway along the curve. A
			// span of zero goes straight to the end.
			const float start = weapon.chargeEffectStart * weapon.chargeMax;
			const float span = weapon.chargeMax - start;
			const float t = span > 0.0f ? std::clamp((info.holdTime - start) / span, 0.0f, 1.0f) : 1.0f;
			pitch = weapon.chargePitch.min +
				(weapon.chargePitch.max - weapon.chargePitch.min) * MathTools::Interpolate(weapon.chargePitch.method, t);
			plays = info.holdTime > start && pitch > 0.0f;
		}
		if (plays && entity.HasComponent<AudioComponent>())
			collection.GetAudioSimulator().PlayLoop(entity.id, weapon.audioLoop, pitch, 1.0f);
	}

	// A fixed direction from the component wins over aiming at the target, and the entity's own
	// facing is the fallback. The target is the id kept in startValue, where 0 means none.
	void AttackSimulator::UpdateAim(AttackComponent& component, WeaponInfo& info)
	{
		const WeaponDefinition& weapon = *info.weapon;
		Entity& entity = *component.owner;
		fpVector2 direction = entity.direction;
		const fpVector2 fixed = component.definition ? component.definition->fixedAttackDir : fpVector2{};
		const Entity* target = info.startValue != 0
			? world.levelState.entitySystem.GetComponent<Entity>(info.startValue)
			: nullptr;
		if (fixed.x != 0.0f || fixed.y != 0.0f)
			direction = fixed;
		else if (weapon.attackAimAtTarget && target)
		{
			const fpVector2 from = CentreOf(entity);
			const fpVector2 to = CentreOf(*target);
			const fpVector2 v{to.x - from.x, to.y - from.y};
			const float length = std::sqrt(v.x * v.x + v.y * v.y);
			// Coinciding centres give a zero vector instead of a division by zero.
			direction = length > 0.0f ? fpVector2{v.x / length, v.y / length} : fpVector2{0.0f, 0.0f};
		}
		if (weapon.attackDirAngleOffset != 0.0f && entity.directionMode <= 1)
		{
			float angle = weapon.attackDirAngleOffset * std::numbers::pi_v<float> / 180.0f;
			// The offset is in degrees and mirrored for a left-facing entity in mode 0, so both
			// sides tilt alike: 30 turns {1, 0} into {0.87, 0.5} and {-1, 0} into {-0.87, 0.5}.
			if (entity.directionMode == 0 && direction.x < 0.0f)
				angle = -angle;
			const float c = std::cos(angle);
			const float s = std::sin(angle);
			direction = {direction.x * c - direction.y * s, direction.x * s + direction.y * c};
			const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
			if (length > 0.0f)
				direction = {direction.x / length, direction.y / length};
		}
		SetAimDirection(component, info, direction);
		if (weapon.spawnAtTarget)
		{
			if (target == nullptr)
			{
				// Without a target there is no place to spawn at, so the attack ends; UseWeapon
				// checks active again after this call.
				StopWeapon(entity.id, info);
				return;
			}
			info.position = CentreOf(*target);
			// Snaps to the middle of the tile: 250 lies in tile 2 and becomes 300.
			if (weapon.roundPosition)
				info.position = {std::floor(info.position.x / 120.0f) * 120.0f + 60.0f,
					std::floor(info.position.y / 120.0f) * 120.0f + 60.0f};
		}
	}

	void AttackSimulator::SetAimDirection(AttackComponent& component, WeaponInfo& info, const fpVector2& direction)
	{
		if (info.weapon && info.weapon->onlyCardinalDirections)
		{
			// A tie goes to the vertical axis, so {0.5, -0.5} becomes {0, -1}.
			if (std::fabs(direction.y) >= std::fabs(direction.x))
				info.direction = {0.0f, direction.y < 0.0f ? -1.0f : 1.0f};
			else
				info.direction = {direction.x < 0.0f ? -1.0f : 1.0f, 0.0f};
		}
		else
			info.direction = direction;
		const float lengthSquared = info.direction.x * info.direction.x + info.direction.y * info.direction.y;
		// This only warns; the direction is used as it is.
		if (std::fabs(lengthSquared - 1.0f) >= 0.001f)
			VEK_LOG_WARNING("Attack direction is not normalized");
		if (component.owner)
		{
			// Negative y points up.
			SetAnimationInput(collection, *component.owner, AimingUpInput(), info.direction.y < 0.0f);
			SetAnimationInput(collection, *component.owner, AimingDownInput(), info.direction.y > 0.0f);
		}
	}

	void AttackSimulator::UpdateOrigin(AttackComponent& component, WeaponInfo& info)
	{
		const WeaponDefinition& weapon = *info.weapon;
		const Entity& entity = *component.owner;
		fpVector2 origin = weapon.projectileOriginBone.empty()
			? CentreOf(entity)
			: collection.GetRigidCharacterSimulator().GetBonePosition(entity.id, weapon.projectileOriginBone);
		// Any horizontal part selects the forward offset; up and down serve purely vertical aims.
		fpVector2 offset = info.direction.x != 0.0f
			? weapon.projectileOffset.forward
			: (info.direction.y < 0.0f ? weapon.projectileOffset.up : weapon.projectileOffset.down);
		// Mirroring follows the entity's facing, not the aim.
		if (entity.direction.x < 0.0f)
			offset.x = -offset.x;
		info.position = {origin.x + offset.x, origin.y + offset.y};
	}

	// Moves the origin back along the line from the entity's centre until the projectile's box no
	// longer reaches into the first tile hit. Without a hit the origin stays where it was.
	void AttackSimulator::PullOriginOutOfTiles(const Entity& entity, WeaponInfo& info)
	{
		const fpVector2 centre = CentreOf(entity);
		const float dx = info.position.x - centre.x;
		const float dy = info.position.y - centre.y;
		const float distance = std::sqrt(dx * dx + dy * dy);
		// Written as a negation so that a NaN distance is turned away along with zero.
		if (!(distance > 0.0f))
			return;
		const fpVector2 along{dx / distance, dy / distance};

		// How far the projectile's body reaches ahead of its position along
		// the line: its box's farthest corner in that direction.
		float reach = 0.0f;
		if (const EntityDefinition* shot = DefinitionTable<EntityDefinition>::Instance().Find(info.weapon->projectile))
		{
			const fpRect body = collection.GetBirthSimulator().ComputeBounds(*shot, info.position, info.direction);
			// For a box of {-20, -10, 40, 20} and a line along {1, 0} the reach is 20.
			reach = std::max(0.0f,
				(along.x >= 0.0f ? body.x + body.width : body.x) * along.x +
					(along.y >= 0.0f ? body.y + body.height : body.y) * along.y);
		}

		iVector2 tile;
		// The ray is longer by the reach, so a wall touched only by the front of the projectile
		// counts too.
		if (!collection.GetLevelSimulator().RaycastTile(centre, along, distance + reach, tile))
			return;
		// Where the line enters that tile (0 when the centre lies in it).
		constexpr float TileSize = 120.0f;
		float entry = 0.0f;
		const float corner[2] = {static_cast<float>(tile.x) * TileSize, static_cast<float>(tile.y) * TileSize};
		const float start[2] = {centre.x, centre.y};
		const float step[2] = {along.x, along.y};
		for (int axis = 0; axis < 2; ++axis)
			if (step[axis] != 0.0f)
			{
				// On each axis the line meets the tile's near face, and the larger distance is
				// where it is inside on both. A zero component is skipped because it would divide
				// by zero.
				const float face = step[axis] > 0.0f ? corner[axis] : corner[axis] + TileSize;
				entry = std::max(entry, (face - start[axis]) / step[axis]);
			}
		// With the wall 60 from the centre, a reach of 20 and an origin 50 out, the origin moves
		// in to 40. The limits keep it from passing behind the centre or farther out than before.
		const float kept = std::clamp(entry - reach, 0.0f, distance);
		info.position = {centre.x + along.x * kept, centre.y + along.y * kept};
	}

	void AttackSimulator::PlayStartEffects(AttackComponent& component, WeaponInfo& info, bool sounds)
	{
		const WeaponDefinition& weapon = *info.weapon;
		// Aiming comes first so that the weapon's direction is up to date from the start of the
		// attack.
		UpdateAim(component, info);
		Entity& entity = *component.owner;
		const fpVector2 centre = CentreOf(entity);
		if (sounds)
		{
			QueueSound(world, weapon.attackSound, &centre);
			if ((!weapon.attackSound.empty() || !weapon.attackAnimationEffect.empty()) && weapon.noiseRange > 0.0f)
				collection.GetNoiseSimulator().EmitNoise(centre, weapon.noiseRange, entity.id);
			if (!weapon.attackRumble.empty())
			{
				LevelState::RumbleRequest rumble;
				rumble.rumble = weapon.attackRumble;
				rumble.position = centre;
				rumble.strength = 1.0f;
				world.levelState.rumbleRequests.push_back(rumble);
			}
		}
		// The quake and the windup animation play even when sounds is false.
		StartQuake(collection, weapon.attackQuake, centre);
		TriggerAnimation(collection, entity, weapon.windupAnimation);
	}

	// An idle weapon only loses its combo and hold time; the interrupt animation and the removal
	// of the windup effect need an active one. The cooldown is left alone, so stopping does not
	// shorten the wait.
	void AttackSimulator::StopWeapon(EntityId entity, WeaponInfo& info)
	{
		if (info.active)
		{
			if (const Entity* owner = world.levelState.entitySystem.GetComponent<Entity>(entity))
				TriggerAnimation(collection, *owner, InterruptInput());
			info.active = false;
			info.activeTime = 0.0f;
			if (info.windupEntity != 0)
			{
				collection.GetBirthSimulator().KillEntity(info.windupEntity);
				info.windupEntity = 0;
			}
		}
		info.comboIndex = 0;
		info.holdTime = 0.0f;
	}

	void AttackSimulator::StopAttacks(EntityId entity)
	{
		AttackComponent* component = world.levelState.entitySystem.GetComponent<AttackComponent>(entity);
		if (component == nullptr)
			return;
		for (auto& [name, info] : component->weaponInfos)
			StopWeapon(entity, info);
	}

	// Credits the attacker if it has an attack component; the player's own death is not counted.
	void AttackSimulator::CountKill(const DamageRequest& request, EntityId killed)
	{
		AttackComponent* attack =
			request.attacker != 0 ? world.levelState.entitySystem.GetComponent<AttackComponent>(request.attacker) : nullptr;
		if (attack == nullptr || killed == world.levelState.playerId)
			return;
		++attack->killCount;
		const Constants* constants = Constants::Current;
		// Testing for equality makes the unlock happen at the one kill that reaches the number,
		// not at each later one.
		if (attack->definition && attack->definition->isCrusherKillCounter && constants &&
			attack->killCount == constants->achievements.fallblockMinKillCount)
			AchievementSystem::Unlock("ach_fallblock_multikill");
	}

	void AttackSimulator::OnAdded(IEntityComponent& added)
	{
		auto& component = static_cast<AttackComponent&>(added);
		if (component.definition == nullptr)
			return;
		// Starting an attack adds to weaponInfos, not to the definition's list walked here, so the
		// loop is not disturbed.
		for (const auto& [name, weapon] : component.definition->weapons)
			if (weapon.type == AuraType())
				StartAttack(component, name, 0);
	}

	void AttackSimulator::OnRemoved(IEntityComponent& removed)
	{
		auto& component = static_cast<AttackComponent&>(removed);
		const EntityId id = component.GetEntityId();
		for (auto& [name, info] : component.weaponInfos)
			StopWeapon(id, info);
		// Must follow the loop, which would otherwise stop the death weapon as well. Without a
		// windup it acts inside this call; with one it would depend on further updates.
		if (component.owner && component.owner->removalCause == 2 && component.HasWeapon(OnDeathName()))
			StartAttack(component, OnDeathName(), 0);
	}

	void AttackSimulator::OnUpgradesChanged()
	{
		AttackComponent* player =
			world.levelState.entitySystem.GetComponent<AttackComponent>(world.levelState.playerId);
		if (player == nullptr)
			return;
		// Drops the cached definitions so that Resolve looks each weapon up again on its next use.
		// Until then the pointer is null, so code reading it has to call Resolve or test it first.
		for (auto& [name, info] : player->weaponInfos)
			info.weapon = nullptr;
	}
}
