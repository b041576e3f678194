/*
 * Runs the scripted fights of the Sentinel, Priest and Colossus bosses from one shared set of
 * rules. A fight is a list of phases: a damage threshold or a script signal leads to
 * StartPhaseScript, RunSteps then works through the phase's steps, and EnterNextPhase moves on or,
 * past the last phase, kills the boss. Until the steps start, BossFightState carries the cycle of
 * shield and vulnerable window, timed by UpdateVulnerableWindow and shown by UpdateShieldEffect.
 * Effects that belong to a boss are held as entity ids, with 0 for none.
 */
#include "Game/Simulators/Combat/BossSimulator.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/ScreenFade.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/BossSimulatorParts.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/World/DropSimulator.h"
#include "Game/UI/ScreenFadeHandler.h"
#include "Game/UI/StatusUI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace vek
{
	namespace BossParts
	{
		const Names& GetNames()
		{
			// Built on the first call and shared from then on; the constructor calls this once so
			// the names exist before a fight asks for them.
			static const Names names;
			return names;
		}

		const BossScriptPhase& CurrentPhase(BossScript& script)
		{
			// Stands in when phaseIndex is outside the list, so callers can read a phase without
			// testing first and StepCount gives 0.
			static const BossScriptPhase empty;
			return FightRuns(script) ? script.phases[static_cast<std::size_t>(script.phaseIndex)] : empty;
		}

		bool FightRuns(const BossScript& script)
		{
			// With three phases, 0 to 2 run while -1 and 3 do not. The sign is tested before the
			// cast, which would turn a negative index into a huge unsigned one.
			return script.phaseIndex >= 0 && static_cast<std::size_t>(script.phaseIndex) < script.phases.size();
		}

		int32_t StepCount(BossScript& script)
		{
			return static_cast<int32_t>(CurrentPhase(script).steps.size());
		}

		void SetWeaponDisabled(AttackComponent* attack, const mapped_const_string_ref& weapon, bool disabled)
		{
			// Callers pass a component lookup straight in, so a boss without attacks is simply
			// left alone.
			if (attack == nullptr)
				return;
			AttackComponent::WeaponInfo* info = attack->FindWeaponInfo(weapon);
			// A weapon never used has no state yet; the switch makes it, as the
			// attack simulation would, or a tree would find the weapon free
			// before its first use in a phase that has it off.
			if (info == nullptr && attack->HasWeapon(weapon))
			{
				info = &attack->weaponInfos[weapon];
				info->name = weapon;
			}
			if (info != nullptr)
				info->disabled = disabled;
		}
	}

	using namespace BossParts;

	namespace
	{
		// The shield's opacity changes by this much a second: 0.3 s for a fade.
		constexpr float ShieldFadeRate = 3.3333332f;
		// A hit in the Sentinel's cycle delays the window's close and end.
		constexpr float SentinelHitDelay = 3.0f;

		const Constants& Tuning()
		{
			static const Constants defaults;
			// Constants::Current is read on each call, so a replaced set takes effect at once; the
			// defaults serve only while there is none.
			return Constants::Current ? *Constants::Current : defaults;
		}

		float FloatOf(const BossStepParam& param)
		{
			// A value that has no float form counts as 0, which makes a Wait step end the first
			// time it runs.
			return param.value.ToFloat().value_or(0.0f);
		}

		// Interned without a copy when the parameter holds a string.
		mapped_const_string_ref TextOf(const BossStepParam& param)
		{
			if (const std::string* text = param.value.GetIf<std::string>())
				return InternStringRange(const_string_range(*text));
			return InternStringRange(const_string_range(param.value.ToString()));
		}

		fpVector2 CentreOf(const Entity& entity)
		{
			// The bounds are relative to the position: at x 100 with bounds.x -8 and width 20 the
			// centre is 102.
			return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
				entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
		}

		void SetEffectAlpha(EffectSimulator& effects, EffectComponent& effect, float alpha)
		{
			// Expects alpha from 0 to 1, which the callers keep by clamping. The product is cut,
			// not rounded: 0.5 gives 127.
			effects.SetEffectsColorLevel(effect, static_cast<uint8_t>(static_cast<int32_t>(alpha * 255.0f)));
		}
	}

	BossSimulator::BossSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		(void)GetNames();
		EntitySystem& entities = world.levelState.entitySystem;
		connections_.push_back(collection.GetScriptSimulator().signalEvent.Connect(
			[this](const mapped_const_string_ref& name) { OnScriptSignal(name); }));
		connections_.push_back(entities.GetSlot<ProjectileComponent>().removed.Connect(
			[this](IEntityComponent& component) { OnProjectileRemoved(component); }));
		connections_.push_back(entities.GetSlot<BossSentinelComponent>().added.Connect(
			[this](IEntityComponent& component) {
				// The slot reports sentinels only, so the cast from the interface is valid; the
				// priest's handler below relies on the same.
				OnBossAdded(static_cast<BossSentinelComponent&>(component).GetEntityId());
			}));
		connections_.push_back(entities.GetSlot<BossPriestComponent>().added.Connect(
			[this](IEntityComponent& component) {
				OnBossAdded(static_cast<BossPriestComponent&>(component).GetEntityId());
			}));
		// The colossus has its own handler because it needs PrepareColossus as well as the shared
		// registration.
		connections_.push_back(entities.GetSlot<BossColossusComponent>().added.Connect(
			[this](IEntityComponent& component) { OnColossusAdded(component); }));
	}

	void BossSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		// Cleared on every update, so the bar goes away by itself once no boss asks for it through
		// ShowBossBar.
		bossBarVisible = false;
		EntitySystem& entities = world.levelState.entitySystem;
		const bool cutscene = collection.IsInCutscene();
		auto runs = [cutscene](const BossScript& script, const Entity* owner) {
			// In a cutscene a boss whose entity has scriptFlag set stands still, its timers and
			// steps included; the others fight on.
			return FightRuns(script) && owner != nullptr && (!cutscene || !owner->scriptFlag);
		};
		const ComponentListHandle sentinels = entities.GetAll<BossSentinelComponent>();
		for (const auto& entry : *sentinels)
		{
			BossSentinelComponent& sentinel = entry.Get<BossSentinelComponent>();
			if (runs(sentinel.script, sentinel.owner))
				UpdateSentinel(sentinel, dt);
		}
		const ComponentListHandle priests = entities.GetAll<BossPriestComponent>();
		for (const auto& entry : *priests)
		{
			BossPriestComponent& priest = entry.Get<BossPriestComponent>();
			if (runs(priest.script, priest.owner))
				UpdatePriest(priest, dt);
		}
		const ComponentListHandle colossi = entities.GetAll<BossColossusComponent>();
		for (const auto& entry : *colossi)
		{
			BossColossusComponent& colossus = entry.Get<BossColossusComponent>();
			if (runs(colossus.script, colossus.owner))
				UpdateColossus(colossus, dt);
		}
		// Copied last, after each boss that runs has had its chance to ask for the bar.
		world.hud.GetStatusUI().bossFight = bossBarVisible;
	}

	void BossSimulator::OnBossDamaged(const DamageRequest& request, EntityId entity)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		const EntityId player = world.levelState.playerId;
		// Either role counts as the player's doing. The test for 0 keeps a request with an unset
		// attacker from matching a missing player.
		const bool fromPlayer = player != 0 && (request.attacker == player || request.instigator == player);
		if (BossSentinelComponent* sentinel = entities.GetComponent<BossSentinelComponent>(entity))
		{
			// Set before the threshold test and for a hit from anyone. It lengthens the window in
			// UpdateVulnerableWindow and lasts until ResetAttackCycle.
			sentinel->hit = true;
			CheckDamageTrigger(entity, sentinel->fight, sentinel->script, fromPlayer);
		}
		else if (BossPriestComponent* priest = entities.GetComponent<BossPriestComponent>(entity))
			CheckDamageTrigger(entity, priest->fight, priest->script, fromPlayer);
		else if (BossColossusComponent* colossus = entities.GetComponent<BossColossusComponent>(entity))
			OnColossusDamaged(*colossus, request, fromPlayer);
	}

	// ---- The script ----

	void BossSimulator::RunSteps(EntityId boss, BossScript& script, float dt)
	{
		// Steps that finish at once run one after another in the same update, until one holds its
		// place or the list ends. A stepIndex of -1 means the phase's steps have not been started,
		// and nothing runs.
		const int32_t count = StepCount(script);
		while (script.stepIndex >= 0 && script.stepIndex < count)
		{
			const int32_t i = script.stepIndex;
			ExecuteStep(boss, script, dt);
			// The index did not move forward: the step is still waiting, or it led to the script
			// being started again. Either way the rest is left for a later update, which also
			// keeps this loop from spinning on a Wait.
			if (script.stepIndex <= i)
				return;
		}
	}

	void BossSimulator::ExecuteStep(EntityId boss, BossScript& script, float dt)
	{
		// Indexes without a check, so phaseIndex and stepIndex must both be valid; RunSteps tests
		// the step, and a running fight guarantees the phase.
		BossStep& step = script.phases[static_cast<std::size_t>(script.phaseIndex)]
							 .steps[static_cast<std::size_t>(script.stepIndex)];
		EntitySystem& entities = world.levelState.entitySystem;
		Entity* entity = entities.GetComponent<Entity>(boss);
		PhysicsComponent* physics = entities.GetComponent<PhysicsComponent>(boss);
		// The physics services need the body.
		if (physics && !physics->physicalObject)
			physics = nullptr;
		// A step whose entity, component or handler is absent does nothing but still counts as
		// done, so the script cannot get stuck on it.
		switch (step.type)
		{
		case BossStepType::Wait:
		{
			// The time left is written back into the step itself. From 0.25 with updates of 0.1 it
			// goes to 0.15, 0.05 and -0.05, so the third update moves on; the overshoot is not
			// passed to the next step.
			const float left = FloatOf(step.param1) - dt;
			step.param1.value = Variant(left);
			if (left > 0.0f)
				return;
			break;
		}
		case BossStepType::StopMotion:
			if (physics)
				collection.GetPhysicsSimulator().SetVelocity({0.0f, 0.0f}, *physics);
			break;
		case BossStepType::ShakeSprite:
			if (VisualEffectComponent* visual = entities.GetComponent<VisualEffectComponent>(boss))
			{
				// Timer and duration start equal, so the shake begins at its full length.
				visual->shakeTimer = visual->shakeDuration = FloatOf(step.param1);
				visual->shakeAmplitude = FloatOf(step.param2);
				visual->shakeEasing = MathTools::InvLinear;
			}
			break;
		case BossStepType::Earthquake:
			collection.GetEarthquakeSimulator().TriggerEarthquake(TextOf(step.param1), 1.0f, std::nullopt);
			break;
		case BossStepType::ScreenFlash:
			if (ScreenFadeHandler* fades = world.hud.screenFadeHandler.get())
				fades->PlayScreenFlash(TextOf(step.param1));
			break;
		case BossStepType::DropOrbs:
			if (entity)
			{
				const int32_t count = step.param1.value.ToInt();
				const mapped_const_string_ref& orb = GetNames().orbAll;
				// A negative count would become an enormous size in the cast, so it is raised to 0
				// first.
				std::vector<mapped_const_string_ref> orbs(static_cast<std::size_t>(std::max(count, 0)), orb);
				collection.GetDropSimulator().ScatterOrbs(std::move(orbs), entity->position);
			}
			break;
		case BossStepType::Attack:
			if (AttackComponent* attack = entities.GetComponent<AttackComponent>(boss))
				collection.GetAttackSimulator().StartAttack(*attack, TextOf(step.param1), world.levelState.playerId);
			break;
		case BossStepType::RaiseSignal:
			// The signal can come back to OnScriptSignal and set stepIndex while this step is
			// still being carried out.
			RaiseScriptSignal(TextOf(step.param1));
			break;
		case BossStepType::SetVelocity:
			// The first parameter is the new vertical speed and the second scales the horizontal
			// one: at (4, 0) with parameters -6 and 0.5 the boss moves at (2, -6).
			if (physics)
				collection.GetPhysicsSimulator().SetVelocity(
					{physics->motion.velocity.x * FloatOf(step.param2), FloatOf(step.param1)}, *physics);
			break;
		case BossStepType::FadeOut:
			if (ScreenFadeHandler* fades = world.hud.screenFadeHandler.get())
				fades->AddRequest(ScreenFade(Color4::Black(), FloatOf(step.param1), ScreenFade::FadeToColor,
									  MathTools::Linear),
					false, 0.0f, true);
			break;
		case BossStepType::SpawnNear:
			if (entity)
			{
				Random* global = GetGlobalRandom();
				// The script's own generator is used only when there is no global one. The spawn
				// point lies in a random direction at exactly the given distance from the boss's
				// centre.
				const fpVector2 direction = (global ? *global : BossScriptRandom()).NextDirection();
				const float distance = FloatOf(step.param2);
				const fpVector2 centre = CentreOf(*entity);
				SpawnAt(TextOf(step.param1), centre.x + direction.x * distance, centre.y + direction.y * distance);
			}
			break;
		case BossStepType::PlaySound:
		{
			LevelState::AudioRequest request;
			request.cue = TextOf(step.param1);
			request.positional = 0;
			world.levelState.QueueAudioRequest(request);
			break;
		}
		case BossStepType::AnimationTrigger:
			collection.GetAnimationSimulator().TriggerEntityInput(boss, TextOf(step.param1));
			break;
		case BossStepType::UnlockAchievement:
			AchievementSystem::Unlock(TextOf(step.param1).c_str());
			break;
		case BossStepType::TeleportToSafeSpot:
			if (TeleportComponent* teleport = entities.GetComponent<TeleportComponent>(boss))
			{
				for (const mapped_const_string_ref& marker : GetNames().safeSpots)
				{
					const Entity* spot = entities.GetComponent<Entity>(FindNamedEntity(marker.c_str()));
					// The markers are tried in order and the first that TeleportTo accepts wins.
					// This break leaves only the marker loop; if none is accepted the boss stays
					// put and the step still ends.
					if (spot && collection.GetMovementSimulator().TeleportTo(spot->position, *teleport))
						break;
				}
			}
			break;
		default:
			// Scripts are built in code: a kind this build does not know holds
			// the list where it stands.
			return;
		}
		// Reached by each case that breaks; those that return keep the index, which is how
		// RunSteps knows to stop.
		++script.stepIndex;
	}

	void BossSimulator::EnterNextPhase(EntityId boss, BossFightState& fight, BossScript& script)
	{
		const HealthComponent* player = PlayerHealth();
		// The fight does not move on, and so cannot be won, once the player's health is below
		// DeathHealth. Nothing has been changed at this point.
		if (player && player->health < DeathHealth)
			return;
		const BossScriptPhase& previous = CurrentPhase(script);
		// Taken before the index moves, to be compared with the new phase's shield further down.
		const mapped_const_string_ref previousShield = previous.shieldEffect;
		++script.phaseIndex;
		// The new phase waits at -1 until its own damage threshold or signal calls
		// StartPhaseScript.
		script.stepIndex = -1;
		VEK_LOG_INFO("Boss enters phase " << script.phaseIndex);

		if (FightRuns(script))
		{
			const BossScriptPhase& phase = CurrentPhase(script);
			// The index has already moved, so armour and the touch weapon are set by the new
			// phase's rules. No closing attack is wanted here, and the cycle is reset afterwards
			// to start from time 0.
			EndVulnerableWindow(boss, fight, script, false);
			ResetAttackCycle(boss, fight, script, true);
			CameraSimulator& camera = collection.GetCameraSimulator();
			if (phase.cameraSoftTargetAmount > 0.0f)
			{
				// The camera is taken only when it is free or already on this boss; a focus on
				// something else is left as it is.
				if (camera.focusEntity == 0 || camera.focusEntity == boss)
				{
					const Constants::Camera& tuning = Tuning().camera;
					// A negative soft target distance means that the general focus distance
					// applies.
					const float distance = tuning.cameraSoftTargetDistance < 0.0f ? tuning.focusMaxDistance
																			   : tuning.cameraSoftTargetDistance;
					// A focus the boss holds already is taken again with the new amount.
					if (camera.focusEntity == boss)
						camera.ClearFocus();
					camera.SetFocus(distance, boss, phase.cameraSoftTargetAmount, tuning.focusInterpolationTime, -1.0f);
				}
			}
			else if (camera.focusEntity == boss)
				camera.ClearFocus();
			fight.shieldOn = !phase.shieldEffect.empty();
			// A shield of the same kind is kept and goes on without a new fade. A different one is
			// killed, which zeroes the id and lets UpdateShieldEffect create the new kind.
			if (fight.shieldEffectEntity != 0 && previousShield != phase.shieldEffect)
				KillEntity(fight.shieldEffectEntity);
			return;
		}

		// Defeated: the same ending for every boss.
		KillEntity(fight.shieldEffectEntity);
		if (ScreenFadeHandler* fades = world.hud.screenFadeHandler.get())
			fades->PlayScreenFlash(InternString("sentinel_boss_destroy"));
		// KillEntity zeroes the id it is given, so it gets a copy. phaseIndex now equals the
		// number of phases, and Update no longer runs this fight.
		EntityId self = boss;
		KillEntity(self);
	}

	void BossSimulator::EndVulnerableWindow(
		EntityId boss, BossFightState& fight, BossScript& script, bool withClosingAttack)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		const BossScriptPhase& phase = CurrentPhase(script);
		AttackComponent* attack = entities.GetComponent<AttackComponent>(boss);
		// The attack is started only when the window closes in the course of the cycle; a change
		// of phase passes false.
		if (withClosingAttack && !phase.shieldReturnAttack.empty() && attack)
			collection.GetAttackSimulator().StartAttack(*attack, phase.shieldReturnAttack, fight.target);
		KillEntity(fight.vulnerableEffectEntity);
		// An empty name means that this boss does not change armour with the window. Otherwise a
		// shielded phase goes back to the default armour, while an unshielded one keeps the
		// vulnerable armour on for good.
		if (!fight.vulnerableArmor.empty())
		{
			HealthSimulator& health = collection.GetHealthSimulator();
			if (phase.shielded)
				health.ResetDefaultArmor(boss);
			else
				health.SetArmor(boss, fight.vulnerableArmor.c_str());
		}
		// The touch attack was switched off when the window opened. It comes back only in a
		// shielded phase; without a shield the Sentinel stays harmless to touch.
		if (entities.GetComponent<BossSentinelComponent>(boss))
			SetWeaponDisabled(attack, GetNames().touch, !phase.shielded);
		else if (BossColossusComponent* colossus = entities.GetComponent<BossColossusComponent>(boss))
			EndColossusWindow(*colossus, withClosingAttack);
	}

	float BossSimulator::HealthBarFraction(BossScript& script, const HealthComponent& health)
	{
		// The bar is measured against the highest threshold of the shielded phases, not the full
		// health. With thresholds 4 and 8 and health down from 20 to 14, the loss is 6 and the bar
		// shows 1 - 6/8 = 0.25.
		int32_t scale = 0;
		for (const BossScriptPhase& phase : script.phases)
			if (phase.shielded)
				scale = std::max(scale, phase.damageThreshold);
		if (scale <= 0 || health.definition == nullptr)
			return 0.0f;
		const float fraction = 1.0f - (health.definition->health - health.health) / static_cast<float>(scale);
		// Damage beyond the scale, possible in later unshielded phases, leaves the bar empty
		// rather than negative.
		return fraction > 0.0f ? fraction : 0.0f;
	}

	// ---- The fight ----

	void BossSimulator::StartPhaseScript(EntityId boss, BossFightState& fight, BossScript& script)
	{
		// Clears what the fight cycle may have left on the boss, whichever moment the trigger
		// came: armour, running attacks and the vulnerable effect.
		if (!fight.vulnerableArmor.empty())
			collection.GetHealthSimulator().ResetDefaultArmor(boss);
		collection.GetAttackSimulator().StopAttacks(boss);
		KillEntity(fight.vulnerableEffectEntity);
		// This alone makes RunSteps begin. A call while steps are already running sends them back
		// to the first.
		script.stepIndex = 0;
	}

	bool BossSimulator::CheckDamageTrigger(EntityId boss, BossFightState& fight, BossScript& script, bool fromPlayer)
	{
		const BossScriptPhase& phase = CurrentPhase(script);
		// A threshold of 0 or less means that damage does not end this phase; it then needs its
		// signal.
		if (phase.damageThreshold <= 0)
			return false;
		const HealthComponent* health = world.levelState.entitySystem.GetComponent<HealthComponent>(boss);
		if (health == nullptr || health->definition == nullptr)
			return false;
		const float maximum = health->definition->health;
		const float trigger = static_cast<float>(phase.damageThreshold);
		// Thresholds count the total damage since full health, not since the phase began, so later
		// phases need higher ones.
		if (maximum - health->health < trigger)
			return false;
		if (phase.playerDamageOnly && !fromPlayer)
		{
			// Others may wear the boss down but not finish the phase. With maximum 20 and
			// threshold 8 the health is put at 12.25, a quarter point short, so the next player
			// hit of that size or more triggers it.
			collection.GetHealthSimulator().SetHealth(boss, maximum - (trigger - 0.25f));
			return false;
		}
		// Damage beyond the threshold is given back, so one heavy hit cannot eat into the next
		// phase: at maximum 20 and threshold 8, health 9 returns to 12.
		collection.GetHealthSimulator().SetHealth(boss, maximum - trigger);
		StartPhaseScript(boss, fight, script);
		return true;
	}

	void BossSimulator::UpdateVulnerableWindow(EntityId boss, BossFightState& fight, BossScript& script, float dt)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		const BossScriptPhase& phase = CurrentPhase(script);
		// The time before this update is kept so that opening and closing can be recognised as
		// moments that were just crossed.
		const float previous = fight.windowTime;
		fight.windowTime += dt;
		float end = phase.vulnerableTime;
		// With vulnerableTime 10, shieldReturnLead 2 and shieldDropDelay 1, the shield is down
		// from 1 to 8 and the cycle starts over at 10.
		float close = end - phase.shieldReturnLead;
		BossSentinelComponent* sentinel = entities.GetComponent<BossSentinelComponent>(boss);
		// The colossus adjusts close and end itself, so it does not get the Sentinel's delay.
		if (BossColossusComponent* colossus = entities.GetComponent<BossColossusComponent>(boss))
			GrowColossusWindow(*colossus, close, end);
		else if (sentinel && sentinel->hit)
		{
			// Both limits move together, so the lead between them stays the same: 8 and 10 become
			// 11 and 13. The flag is a plain yes or no, so further hits in the cycle add nothing.
			close += SentinelHitDelay;
			end += SentinelHitDelay;
		}
		// Jumps ahead to the close at the earliest and never turns time back. The lead up to end
		// still passes as usual.
		if (fight.endWindow)
			fight.windowTime = std::max(fight.windowTime, close);
		const float timer = fight.windowTime;
		const float open = phase.shieldDropDelay;
		fight.shieldOn = timer < open || timer >= close;

		Entity* entity = entities.GetComponent<Entity>(boss);
		if (timer < close)
		{
			// True when this update crosses the opening moment. Accepting an equal previous time
			// lets a delay of 0 open on the first update after a reset, when previous is 0.
			if (timer >= open && previous <= open)
			{
				if (!phase.vulnerableStartEffect.empty() && entity)
				{
					const fpVector2 centre = CentreOf(*entity);
					SpawnAt(phase.vulnerableStartEffect, centre.x, centre.y);
				}
				if (!phase.vulnerableStartFlash.empty())
					if (ScreenFadeHandler* fades = world.hud.screenFadeHandler.get())
						fades->PlayScreenFlash(phase.vulnerableStartFlash);
				SetWeaponDisabled(entities.GetComponent<AttackComponent>(boss), GetNames().touch, true);
				if (!fight.vulnerableArmor.empty())
					collection.GetHealthSimulator().SetArmor(boss, fight.vulnerableArmor.c_str());
			}
			if (timer >= open && !phase.vulnerableEffect.empty() && entity)
			{
				// Created once and then moved with the boss. If the effect vanishes while its id
				// is kept, neither branch acts and no second one appears in this window.
				if (fight.vulnerableEffectEntity == 0)
					fight.vulnerableEffectEntity = SpawnAt(phase.vulnerableEffect, entity->position.x, entity->position.y);
				else if (Entity* shown = entities.GetComponent<Entity>(fight.vulnerableEffectEntity))
					shown->position = entity->position;
			}
			return;
		}

		// Health is tested again here because it may have passed the threshold without a call to
		// CheckDamageTrigger. This comes before the closing, so a finished phase goes to its
		// script without the closing attack.
		if (phase.damageThreshold > 0)
			if (const HealthComponent* health = entities.GetComponent<HealthComponent>(boss);
				health && health->definition)
			{
				const float maximum = health->definition->health;
				const float trigger = static_cast<float>(phase.damageThreshold);
				if (maximum - health->health >= trigger)
				{
					if (!phase.playerDamageOnly)
					{
						collection.GetHealthSimulator().SetHealth(boss, maximum - trigger);
						StartPhaseScript(boss, fight, script);
						return;
					}
					// Who dealt the damage is not known here, so a phase reserved for the player
					// is held a quarter point short of its threshold instead of being ended.
					collection.GetHealthSimulator().SetHealth(boss, maximum - (trigger - 0.25f));
				}
			}
		// Crossed only once, so the closing attack and the armour change do not repeat on each
		// update of the lead.
		if (previous < close)
			EndVulnerableWindow(boss, fight, script, true);
		// Not an else: with a lead of 0, or after a long update, the window closes and the cycle
		// restarts together.
		if (timer >= end)
			ResetAttackCycle(boss, fight, script, false);
	}

	void BossSimulator::ResetAttackCycle(EntityId boss, BossFightState& fight, BossScript&, bool keepActionOrder)
	{
		// Time 0 lies before the opening, so a phase with a drop delay begins each cycle with its
		// shield up. The target and the effect ids are left untouched.
		fight.windowTime = 0.0f;
		fight.endWindow = false;
		EntitySystem& entities = world.levelState.entitySystem;
		if (BossSentinelComponent* sentinel = entities.GetComponent<BossSentinelComponent>(boss))
		{
			sentinel->attackCount = 0;
			sentinel->hit = false;
		}
		else if (BossColossusComponent* colossus = entities.GetComponent<BossColossusComponent>(boss))
			ResetColossusCycle(*colossus, keepActionOrder);
	}

	void BossSimulator::UpdateShieldEffect(EntityId boss, BossFightState& fight, BossScript& script, float dt)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		const BossScriptPhase& phase = CurrentPhase(script);
		const Entity* entity = entities.GetComponent<Entity>(boss);
		EffectSimulator& effects = collection.GetEffectSimulator();
		if (fight.shieldOn && !phase.shieldEffect.empty())
		{
			if (fight.shieldEffectEntity == 0)
			{
				if (entity == nullptr)
					return;
				// If the spawn fails the id stays 0 and the next update tries again.
				fight.shieldEffectEntity = SpawnAt(phase.shieldEffect, entity->position.x, entity->position.y);
				if (EffectComponent* effect = entities.GetComponent<EffectComponent>(fight.shieldEffectEntity))
				{
					// A new shield starts invisible and begins to fade in on the next update.
					fight.shieldAlpha = 0.0f;
					SetEffectAlpha(effects, *effect, 0.0f);
				}
				return;
			}
			// A shield that went while its id is kept is not made again.
			Entity* shield = entities.GetComponent<Entity>(fight.shieldEffectEntity);
			if (shield == nullptr)
				return;
			if (entity)
				shield->position = entity->position;
			if (EffectComponent* effect = entities.GetComponent<EffectComponent>(fight.shieldEffectEntity))
			{
				// Ten updates of 0.03 add 0.1 each and bring it to full, where it is held.
				fight.shieldAlpha = std::min(1.0f, fight.shieldAlpha + dt * ShieldFadeRate);
				SetEffectAlpha(effects, *effect, fight.shieldAlpha);
			}
			return;
		}
		// When the shield is down its effect only fades and is not killed. The id remains, so the
		// next cycle brings the same entity back from the alpha it has reached.
		if (fight.shieldAlpha > 0.0f && fight.shieldEffectEntity != 0)
			if (EffectComponent* effect = entities.GetComponent<EffectComponent>(fight.shieldEffectEntity))
			{
				fight.shieldAlpha = std::max(0.0f, fight.shieldAlpha - dt * ShieldFadeRate);
				SetEffectAlpha(effects, *effect, fight.shieldAlpha);
			}
	}

	bool BossSimulator::AcquireTarget(BossFightState& fight)
	{
		// The player must be alive to be chosen, but a target once set is kept without another
		// look at its health.
		if (fight.target == 0)
			if (const HealthComponent* player = PlayerHealth(); player && player->health > 0.0f)
				fight.target = world.levelState.playerId;
		return fight.target != 0;
	}

	bool BossSimulator::StartPhaseAttack(BossFightState& fight, EntityId boss, BossScript& script)
	{
		if (!AcquireTarget(fight))
			return false;
		AttackComponent* attack = world.levelState.entitySystem.GetComponent<AttackComponent>(boss);
		if (attack == nullptr)
			return false;
		// The result is that of the attack simulation, so true means that the attack was really
		// started; no target or no attack component gives false as well.
		return collection.GetAttackSimulator().StartAttack(*attack, CurrentPhase(script).attackWeapon, fight.target);
	}

	EntityId BossSimulator::FindNamedEntity(const_string_range name)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		const ComponentListHandle shapes = entities.GetAll<EditorShapeComponent>();
		for (const auto& entry : *shapes)
		{
			const EditorShapeComponent& shape = entry.Get<EditorShapeComponent>();
			// The lengths are compared first because std::equal walks name for as long as
			// shape.name lasts. The first match wins, and 0 tells the caller that there is none.
			if (shape.name.size() == name.size() && std::equal(shape.name.begin(), shape.name.end(), name.begin()))
				return entry.id;
		}
		return 0;
	}

	void BossSimulator::RaiseScriptSignal(mapped_const_string_ref name)
	{
		collection.GetScriptSimulator().Trigger(name);
	}

	// ---- Signals and components ----

	void BossSimulator::OnScriptSignal(const mapped_const_string_ref& name)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		auto start = [this, &name](EntityId id, BossFightState& fight, BossScript& script) {
			// The test for a running fight keeps the shared empty phase from being matched. Each
			// boss whose current phase waits for this signal starts, so one signal can set off
			// several.
			if (FightRuns(script) && CurrentPhase(script).triggerSignal == name)
				StartPhaseScript(id, fight, script);
		};
		const ComponentListHandle sentinels = entities.GetAll<BossSentinelComponent>();
		for (const auto& entry : *sentinels)
		{
			BossSentinelComponent& boss = entry.Get<BossSentinelComponent>();
			start(entry.id, boss.fight, boss.script);
		}
		const ComponentListHandle priests = entities.GetAll<BossPriestComponent>();
		for (const auto& entry : *priests)
		{
			BossPriestComponent& boss = entry.Get<BossPriestComponent>();
			start(entry.id, boss.fight, boss.script);
		}
		const ComponentListHandle colossi = entities.GetAll<BossColossusComponent>();
		for (const auto& entry : *colossi)
		{
			BossColossusComponent& boss = entry.Get<BossColossusComponent>();
			start(entry.id, boss.fight, boss.script);
		}
		// The carry signals concern the player, so they are handled even when there is no boss.
		OnCarrySignal(name);
	}

	void BossSimulator::OnCarrySignal(const mapped_const_string_ref& name)
	{
		if (std::strcmp(name.c_str(), "carry_tamsk_start") == 0)
		{
			const PlayerComponent* player = world.levelState.GetPlayerComponent();
			// A start signal is ignored while the player is already carrying something.
			if (player && !player->carrying)
				collection.GetPlayerSimulator().StartCarry(
					InternString("Tamsk_Target"), Tuning().playerCarry.rigidCharacter, InternString("carry_tamsk"));
		}
		else if (std::strcmp(name.c_str(), "carry_tamsk_end") == 0)
			collection.GetPlayerSimulator().StopCarry();
	}

	void BossSimulator::OnProjectileRemoved(IEntityComponent&)
	{
		// A rocket action waits for tracked projectiles: it looks again.
		const ComponentListHandle colossi = world.levelState.entitySystem.GetAll<BossColossusComponent>();
		// The removed projectile is not looked at, so every colossus is told, even about one it
		// did not fire.
		for (const auto& entry : *colossi)
			entry.Get<BossColossusComponent>().actionFlags[2] = true;
	}

	void BossSimulator::OnBossAdded(EntityId id)
	{
		std::vector<EntityId>& always = world.levelState.alwaysUpdateIds;
		// The search keeps an id from being listed twice when a boss is added again.
		if (id != 0 && std::find(always.begin(), always.end(), id) == always.end())
			always.push_back(id);
	}

	void BossSimulator::OnColossusAdded(IEntityComponent& component)
	{
		BossColossusComponent& colossus = static_cast<BossColossusComponent&>(component);
		OnBossAdded(colossus.GetEntityId());
		PrepareColossus(colossus);
	}

	// ---- Helpers ----

	void BossSimulator::ShowBossBar(BossScript& script, const HealthComponent* health, bool barPhase)
	{
		AttributeBarUI& bar = world.hud.GetStatusUI().GetBossBar();
		// HealthBarFraction already gives a share of the whole, so the bar's maximum is fixed at
		// 1.
		bar.maximum = 1.0f;
		bar.value = health ? HealthBarFraction(script, *health) : 0.0f;
		// Assigned rather than combined: with several bosses in one update, the last call decides.
		bossBarVisible = barPhase;
	}

	void BossSimulator::KillEntity(EntityId& id)
	{
		if (id == 0)
			return;
		collection.GetBirthSimulator().KillEntity(id);
		// Zeroing the caller's own variable marks the effect as absent, so it is not killed twice
		// and can be created anew.
		id = 0;
	}

	EntityId BossSimulator::SpawnAt(mapped_const_string_ref type, float x, float y)
	{
		const Entity* spawned = collection.GetBirthSimulator().SpawnEntity(type, {x, y}, {1.0f, 0.0f});
		// A failed spawn becomes 0, the same value that the effect ids use for none.
		return spawned ? spawned->id : 0;
	}

	const HealthComponent* BossSimulator::PlayerHealth()
	{
		const EntityId player = world.levelState.playerId;
		return player != 0 ? world.levelState.entitySystem.GetComponent<HealthComponent>(player) : nullptr;
	}

	bool BossSimulator::PlayerAlive(float threshold)
	{
		const HealthComponent* player = PlayerHealth();
		// A missing player or health component counts as dead. The threshold itself still counts
		// as alive.
		return player != nullptr && player->health >= threshold;
	}
}
