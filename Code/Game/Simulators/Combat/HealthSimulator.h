#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Game/Core/GameEvents.h"
#include "Game/Simulators/Combat/DamageRequest.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class GameWorld;
	class HealthComponent;
	class PhysicsComponent;
	struct DamageTypeMultiplier;
	class SimulatorCollection;
	struct UpdateContext;

	// The one road of everything that hurts: it decides whether a request hits,
	// how much health it takes, how far it throws the target, which reactions
	// play, which other simulations hear of it and whether the target dies.
	// Health, armour and the last hit live in each entity's HealthComponent, the
	// tuning in the definitions and the game constants; the simulator itself
	// keeps only the query list its area calls reuse and whether enemy health
	// bars are shown. Its calls are virtual so that tests can record them.
	// Main thread only.
	class HealthSimulator
	{
	public:
		// Reads the health-bar upgrade and hears every later change of the
		// player's upgrades.
		HealthSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~HealthSimulator() = default;
		HealthSimulator(const HealthSimulator&) = delete;
		HealthSimulator& operator=(const HealthSimulator&) = delete;

		// Per entity updated this step: invulnerability and its blink, the
		// damage of the liquid the body is in, the enemy health bar's fade.
		virtual void Update(const UpdateContext& time);

		// The general entry: the pipeline when the target has a
		// HealthComponent, else only the blocked hit effect of its body. Unless
		// the pipeline answered true, a push block then takes the hit. True
		// when the hit hurt.
		virtual bool Damage(EntityId target, const DamageRequest& request);
		// The pipeline on one component; true when the hit counted as a hurt,
		// and when it killed the player.
		virtual bool ApplyDamage(HealthComponent& component, const DamageRequest& request);
		// A contact hit without damage (a bounce on a spring or a bouncy
		// enemy), from the attacker's faction but credited to nobody.
		virtual void Poke(EntityId target, EntityId attacker, const fpVector2& point, const fpVector2& direction);
		// Damages every body of the source's query mask overlapping the area
		// but the attacker; true when any hit hurt.
		virtual bool DamageArea(const fpRect& area, const AreaDamageSource& source);
		// Damages everything within the circle; the attacker too when the
		// source's friendly fire is positive. Always false: the callers count
		// their hits themselves.
		virtual bool DamageCircle(float centreX, float centreY, float radius, const AreaDamageSource& source);

		// Stores the value unchanged: no clamping, no reactions.
		virtual void SetHealth(EntityId entity, float health);
		// Adds the amount, not above the cap (a negative cap is the
		// definition's Health); false when nothing was healed. The player's
		// gain is shown on the HUD.
		virtual bool Heal(EntityId entity, float amount, float cap);
		// Lowers the health to the maximum when it is above it.
		virtual void CapHealth(EntityId entity, float maximum);
		// The armour that picks the damage types' multipliers from now on.
		virtual bool SetArmor(EntityId entity, const char* armor);
		// The definition's armour again.
		virtual bool ResetDefaultArmor(EntityId entity);
		// Each of the five on an entity without a HealthComponent logs WARNING
		// "<name>: Missing entity with id=<id>", changes nothing and gives false.

		void OnUpgradesChanged();

		// Crushing is told apart by its name alone: it ignores invulnerability,
		// and the player's guts do not save from the worst of it.
		static bool IsNotCrushDamage(const mapped_const_string_ref& damageType);
		// The request an area source makes against one target: aimed at the
		// point of the target nearest the area's centre, pushing from that
		// centre (or along the fixed direction, or along x when the centres
		// meet).
		static DamageRequest MakeAreaDamageRequest(
			const fpRect& area, const fpRect& target, const AreaDamageSource& source);

		SimulatorCollection& collection;
		GameWorld& world;
		// The player owns the health-bar upgrade: the visualizer draws the
		// bars of the entities whose definition enables them.
		bool enemyHealthBarsShown = false;

	protected:
		HealthComponent* FindHealth(EntityId entity, const char* caller) const;

	private:
		bool CanBeHit(const DamageRequest& request, const HealthComponent& component, bool sameFaction) const;
		// The damage type's factor against the armour (its entry may be null),
		// less the player's damage reduction.
		float DamageMultiplier(const DamageTypeMultiplier* entry, bool isPlayer) const;
		void PlayHurtReactions(HealthComponent& component);
		// Knocks the target back; false when the attacker's knockback asks
		// that the hit effect be left out.
		bool KnockBack(HealthComponent& component, const DamageRequest& request, const DamageTypeMultiplier* entry);
		void PlayHitEffect(const PhysicsComponent& physics, bool blocked, const DamageRequest& request);
		void Notify(HealthComponent& component, const DamageRequest& request, float amount);
		// The objects resting on a dead hard entity lose their support.
		void ReleaseSupported(const PhysicsComponent& dead);
		void PlayStaticHit(const fpRect& bounds, const fpRect& area, const AreaDamageSource& source);
		// The list of the area calls; a nested call (a hit that sets off
		// another area) gets one of its own, so the outer loop keeps its list.
		std::vector<PhysicsComponent*>& AcquireList(std::vector<PhysicsComponent*>& nested);

		std::vector<EventConnection> connections_;
		std::vector<PhysicsComponent*> scratch_;
		std::vector<PhysicsComponent*> supportScratch_;
		int32_t areaDepth_ = 0;
	};
}
