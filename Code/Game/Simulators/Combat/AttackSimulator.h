#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/NameKeyHash.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Entities/AttackComponent.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vek
{
	class Entity;
	class GameWorld;
	class PhysicalObject;
	class PhysicsComponent;
	class SimulatorCollection;
	class WeaponDefinition;
	struct DamageRequest;
	struct UpdateContext;

	// Runs the life of every weapon of every AttackComponent: a start by name,
	// the windup, the hits through the handler of the weapon's type, the
	// active time, the cooldown and the combo chain, charging, the ramp, the
	// player's water and the weapon's animations, sounds, quakes, noises and
	// audio loop. The player's tools are weapons too. Its calls are virtual
	// so that tests can record them. Main thread only; handlers may call back
	// into StartAttack (charge-cancel weapons, combo restarts).
	class AttackSimulator
	{
	public:
		using WeaponInfo = AttackComponent::WeaponInfo;

		// Start comes once when a weapon begins its first hit; Fire in every
		// update in which it acts after its windup.
		enum class UseWeaponPhase : int32_t
		{
			Start = 0,
			Fire = 1,
		};

		// Registers the eight weapon types and hears the attack components
		// come and go and the player's upgrades change.
		AttackSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~AttackSimulator() = default;
		AttackSimulator(const AttackSimulator&) = delete;
		AttackSimulator& operator=(const AttackSimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// Starts (or keeps pressing) the component's weapon of that name with
		// the start value (a target id for aimed weapons); false when the
		// component has no such weapon or the weapon did not start.
		virtual bool StartAttack(AttackComponent& component, mapped_const_string_ref weapon, EntityId target);
		// The same on the entity's AttackComponent; false without one.
		bool StartAttackById(EntityId entity, mapped_const_string_ref weapon, EntityId target);
		// Interrupts the weapon when it is active; its combo and charge start
		// over in any case.
		void StopWeapon(EntityId entity, WeaponInfo& info);
		virtual void StopAttacks(EntityId entity);
		// The killing hit credits its attacker with the kill.
		virtual void CountKill(const DamageRequest& request, EntityId killed);
		// The material of the weapon whose hit is being dealt; empty between hits.
		virtual mapped_const_string_ref GetCurrentPlayerWeapon() const { return currentMaterial_; }
		// Sets the weapon's aim from the direction (made cardinal when the
		// weapon asks it) and tells the animation whether it aims up or down.
		void SetAimDirection(AttackComponent& component, WeaponInfo& info, const fpVector2& direction);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		using Handler = bool (AttackSimulator::*)(AttackComponent&, WeaponInfo&, UseWeaponPhase, const UpdateContext&);

		bool TryStartWeapon(AttackComponent& component, WeaponInfo& info, EntityId value);
		void UseWeapon(AttackComponent& component, WeaponInfo& info, const UpdateContext& time);
		// Acting after the windup; false when the weapon was stopped.
		bool Act(AttackComponent& component, WeaponInfo& info, const UpdateContext& time);
		void UpdateAim(AttackComponent& component, WeaponInfo& info);
		void UpdateOrigin(AttackComponent& component, WeaponInfo& info);
		// A bone can reach into the rock: the origin moves back along the line
		// from the entity's centre until a body of the projectile's bounds
		// there stops short of the first solid tile on that line.
		void PullOriginOutOfTiles(const Entity& entity, WeaponInfo& info);
		void UpdateRampAndLoop(AttackComponent& component, WeaponInfo& info, float dt, bool grounded);
		void PlayStartEffects(AttackComponent& component, WeaponInfo& info, bool sounds);
		// The definition and the touch flag from the name; false when none.
		bool Resolve(AttackComponent& component, WeaponInfo& info);
		Handler FindHandler(const WeaponDefinition& weapon) const;
		void OnAdded(IEntityComponent& component);
		void OnRemoved(IEntityComponent& component);
		void OnUpgradesChanged();

		// The eight weapon types, in AttackSimulatorWeapons.
		bool UseTouch(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase, const UpdateContext& time);
		bool UseDirect(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase, const UpdateContext& time);
		bool UseProjectile(
			AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase, const UpdateContext& time);
		bool UseMelee(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase, const UpdateContext& time);
		bool UseAura(AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase, const UpdateContext& time);
		bool UsePlayerHook(
			AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase, const UpdateContext& time);
		bool UsePlayerDash(
			AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase, const UpdateContext& time);
		bool UsePlayerTransformer(
			AttackComponent& component, WeaponInfo& info, UseWeaponPhase phase, const UpdateContext& time);
		// One melee hitbox's entities and tiles.
		void ApplyHitbox(AttackComponent& component, WeaponInfo& info, const WeaponDefinition::Hitbox& hitbox);
		void DigTiles(Entity& entity, WeaponInfo& info, const fpRect& box);

		std::vector<EventConnection> connections_;
		// Reused by every handler call: entity query results, hitbox query
		// results, hook query results.
		std::vector<PhysicsComponent*> entityScratch_;
		std::vector<PhysicsComponent*> hitboxScratch_;
		std::vector<PhysicalObject*> hookScratch_;
		// The weapons of the component being updated; a handler may add one.
		std::vector<WeaponInfo*> infoScratch_;
		mapped_const_string_ref currentMaterial_;
		std::unordered_map<mapped_const_string_ref, Handler, NameKeyHash, NameKeyEqual> handlers_;
	};
}
