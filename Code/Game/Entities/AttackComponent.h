#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/AttackComponentDefinition.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vek
{
	// The attack component of an entity: the weapons installed on it at run
	// time (modified copies of weapon definitions, such as the player's tools)
	// over the definition's own, and the running state of each weapon the
	// combat simulation has used. Its snapshot data comes with the combat
	// code; so far it saves nothing.
	class AttackComponent : public EntityComponent<AttackComponent, AttackComponentDefinition>
	{
	public:
		// The running state of one weapon. The combat simulation gives the
		// fields their behaviour; the component only stores them.
		struct WeaponInfo
		{
			// An attack with this weapon is under way.
			bool active = false;
			// Set by a start request, cleared by the combat simulation's next
			// update.
			bool attackRequested = false;
			// Stage of the current attack: 0, 1, or 2 once it has struck.
			int32_t phase = 0;
			float elapsed = 0.0f;
			float activeTime = 0.0f;
			float rampLevel = 0.0f;
			float chargeTime = 0.0f;
			// Seconds before the weapon can start again.
			float cooldown = 0.0f;
			bool disabled = false;
			fpVector2 direction;
			mapped_const_string_ref name;
			// Retaliation: the entities this attack has already hit.
			std::vector<EntityId> hitTargets;
		};

		using Weapons = AttackComponentDefinition::Weapons;
		using WeaponInfos = std::unordered_map<mapped_const_string_ref, WeaponInfo, MappedStringHash>;

		// The installed weapon of the name, else the definition's, else null.
		const WeaponDefinition* FindWeapon(const mapped_const_string_ref& name) const;
		bool HasWeapon(const mapped_const_string_ref& name) const { return FindWeapon(name) != nullptr; }
		// The installed weapon only.
		WeaponDefinition* FindOwnWeapon(const mapped_const_string_ref& name);
		// The installed entry, made from a default weapon when there is none.
		WeaponDefinition& GetOrAddWeapon(const mapped_const_string_ref& name);
		// Takes the installed weapon and its running state away; a weapon of
		// the definition stays findable.
		void RemoveWeapon(const mapped_const_string_ref& name);
		// The running state, or null while the weapon has not been used.
		WeaponInfo* FindWeaponInfo(const mapped_const_string_ref& name);
		const WeaponInfo* FindWeaponInfo(const mapped_const_string_ref& name) const;

		// Some weapon's attack is under way.
		bool IsAttacking() const;
		// A new attack may start although one is under way: every running
		// attack has struck already (its phase is 2), so what is left of it is
		// its follow-through.
		bool CanStartAttackNow() const;

		Weapons weapons;
		WeaponInfos weaponInfos;
		// Entities other than the player that this one has killed.
		int32_t killCount = 0;
	};
}
