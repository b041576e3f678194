#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

#include <vector>

namespace vek
{
	class BossColossusComponent;
	struct BossAction;
	struct BossActionAnimation;
	struct BossActionIdle;
	struct BossActionRush;
	class BossPriestComponent;
	class BossSentinelComponent;
	class Entity;
	class GameWorld;
	class HealthComponent;
	class IEntityComponent;
	class SimulatorCollection;
	struct BossFightState;
	struct BossScript;
	struct BossScriptPhase;
	struct DamageRequest;
	struct UpdateContext;

	// Runs the boss fights: each boss component's script of phases, the steps
	// that end a phase, the damage thresholds, the attack-and-window cycle
	// with its shield, and the HUD's boss bar. All fight state lives in the
	// components (and is saved with them); the simulator keeps only the
	// boss-bar flag and its connections. Main thread only.
	//
	// The operations below take the boss's entity id with its script and
	// fight state; a missing entity or component skips what needed it.
	//
	// Update and OnBossDamaged are virtual so that tests can put recording
	// stand-ins in its place.
	class BossSimulator
	{
	public:
		// Hears the script simulator's signals, the removal of projectiles and
		// the arrival of the three boss components.
		BossSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~BossSimulator() = default;
		BossSimulator(const BossSimulator&) = delete;
		BossSimulator& operator=(const BossSimulator&) = delete;

		// Sentinels, then priests, then colossi, each while its fight runs and
		// unless a cutscene runs and the entity is frozen for cutscenes; then
		// hands the boss-bar flag to the HUD.
		virtual void Update(const UpdateContext& time);
		// Every hit that hurt, after the damage was applied: a boss may reach
		// its phase's damage threshold.
		virtual void OnBossDamaged(const DamageRequest& request, EntityId entity);

		// ---- The script ----

		// Runs steps from the current one while they finish at once; a Wait
		// that has not run out, or a step kind it does not know, holds the list.
		void RunSteps(EntityId boss, BossScript& script, float dt);
		// The next phase, refused while the player is dead (the caller tries
		// again next frame). Past the last phase the boss and its shield die.
		void EnterNextPhase(EntityId boss, BossFightState& fight, BossScript& script);
		// Closes the window: optionally the closing attack at the target, the
		// window entity goes, the armour and "touch" come back as the phase says.
		void EndVulnerableWindow(EntityId boss, BossFightState& fight, BossScript& script, bool withClosingAttack);
		// 1 − damage taken over the largest bar-phase threshold; 0 at or
		// below 0 and without such a threshold.
		static float HealthBarFraction(BossScript& script, const HealthComponent& health);

		// ---- The fight ----

		// Starts the current phase's steps: the definition's armour back when
		// the window changes it, weapons stopped, the window entity gone.
		void StartPhaseScript(EntityId boss, BossFightState& fight, BossScript& script);
		// True when the damage taken has reached the phase's threshold and its
		// steps started; the surplus is given back. In a phase that only the
		// player may end, another source leaves the boss 0.25 short.
		bool CheckDamageTrigger(EntityId boss, BossFightState& fight, BossScript& script, bool fromPlayer);
		// One step of the window: open, vulnerable, closing and the cycle's end.
		void UpdateVulnerableWindow(EntityId boss, BossFightState& fight, BossScript& script, float dt);
		void ResetAttackCycle(EntityId boss, BossFightState& fight, BossScript& script, bool keepActionOrder);
		// Fades the phase's shield in on the boss while shielded, and out
		// (left where it stands) otherwise; 0.3 s either way.
		void UpdateShieldEffect(EntityId boss, BossFightState& fight, BossScript& script, float dt);
		// Aims at the player once it lives; true when a target is set.
		bool AcquireTarget(BossFightState& fight);
		bool StartPhaseAttack(BossFightState& fight, EntityId boss, BossScript& script);
		// The first entity whose editor shape has exactly the name; 0 for none.
		EntityId FindNamedEntity(const_string_range name);
		// Raised into the level's script for its next update.
		void RaiseScriptSignal(mapped_const_string_ref name);

		// ---- The bosses ----

		void UpdateSentinel(BossSentinelComponent& sentinel, float dt);
		// The next phase, then the new phase's hover clock and grown bounds.
		void SentinelEnterNextPhase(BossSentinelComponent& sentinel);
		void UpdatePriest(BossPriestComponent& priest, float dt);
		void UpdateColossus(BossColossusComponent& colossus, float dt);
		// Her phase change: the action lists start again from the initial one
		// and the overlay cycle from a random entry.
		void ColossusEnterNextPhase(BossColossusComponent& colossus);

		// A boss fight shows its health bar: buddy offers wait until it ends.
		// Cleared at the start of every update.
		bool bossBarVisible = false;

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void OnScriptSignal(const mapped_const_string_ref& name);
		void OnCarrySignal(const mapped_const_string_ref& name);
		void OnProjectileRemoved(IEntityComponent& component);
		void OnBossAdded(EntityId id);
		void OnColossusAdded(IEntityComponent& component);

		// The Colossus's shares of the shared rules, for its own fight to fill.
		void OnColossusDamaged(BossColossusComponent& colossus, const DamageRequest& request, bool fromPlayer);
		void GrowColossusWindow(BossColossusComponent& colossus, float& close, float& end);
		void EndColossusWindow(BossColossusComponent& colossus, bool withClosingAttack);
		void ResetColossusCycle(BossColossusComponent& colossus, bool keepActionOrder);
		void PrepareColossus(BossColossusComponent& colossus);

		// The Colossus's action machine and its parts.
		void ColossusActiveFrame(BossColossusComponent& colossus, float dt);
		void ColossusDisabledFrame(BossColossusComponent& colossus, float dt);
		void ColossusRocket(BossColossusComponent& colossus, const BossActionIdle& idle, float dt);
		void ColossusAttackMove(BossColossusComponent& colossus, float dt);
		void ColossusRushFrame(BossColossusComponent& colossus, const BossActionRush& rush, float dt);
		void SelectNextColossusAction(BossColossusComponent& colossus);
		const BossAction* CurrentColossusAction(const BossColossusComponent& colossus) const;
		void PrepareRush(BossColossusComponent& colossus, const BossActionRush& rush);
		void StartRush(BossColossusComponent& colossus, const BossActionRush& rush);
		// 0 go on, 1 stop, 2 the rush hit its target.
		int32_t UpdateRush(BossColossusComponent& colossus, const BossActionRush& rush, float dt);
		void EndRush(BossColossusComponent& colossus, const BossActionRush& rush);
		bool IsRushAborted(const BossColossusComponent& colossus);
		void StartAnimationAction(BossColossusComponent& colossus, const BossActionAnimation& animation);
		void StartAimedAttack(BossColossusComponent& colossus, EntityId target, mapped_const_string_ref weapon,
			float dt);
		bool StartColossusWeapon(BossColossusComponent& colossus, mapped_const_string_ref weapon);
		// True once the aim bone has reached the target (or rest, without one).
		bool AimAt(BossColossusComponent& colossus, EntityId target, bool immediate, float dt);
		bool SmashTilesBelow(BossColossusComponent& colossus);
		void GenerateTileOverlay(BossColossusComponent& colossus);
		// Her projectiles end on their next update.
		void ExpireLinkedProjectiles(EntityId boss);

		// The HUD's bar for a boss and the flag of the phase current when its
		// update began.
		void ShowBossBar(BossScript& script, const HealthComponent* health, bool barPhase);
		void ExecuteStep(EntityId boss, BossScript& script, float dt);
		void KillEntity(EntityId& id);
		// Spawned and finished at the point facing right; 0 when nothing was.
		EntityId SpawnAt(mapped_const_string_ref type, float x, float y);
		// The player's health; null without a player.
		const HealthComponent* PlayerHealth();
		bool PlayerAlive(float threshold);

		std::vector<EventConnection> connections_;
	};
}
