#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/NameKeyHash.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"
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
	// combat simulation has used.
	//
	// Every lookup takes an interned name or any other text (a C string, a
	// view): both maps hash the characters and compare them, so a name need
	// not be interned to be found.
	//
	// Snapshot data, at save kinds 1 and 2 only (none at 0): the weapon
	// states (a varint count; per entry its key as a pooled string, a version
	// varint 1, comboIndex, cooldown, charge and chargeTime as 4 raw bytes
	// each, disabled as a bool byte, name as a pooled string and activeTime
	// as 4 raw bytes, which a version 0 entry lacks and reads as 0), the own
	// weapons (a varint count; per entry its key, then WeaponDefinition's own
	// record) and killCount (4 raw bytes). A load replaces both maps; the
	// fields of a state that are not in the data keep their initial values
	// (active false, weapon null). A newer state version, a bool byte above
	// 1, a key twice in one map, a count the bytes left can't hold (checked
	// before the map grows) or a cut throws InputArchive::CorruptData; what
	// was read before the error stays in the maps.
	class AttackComponent : public EntityComponent<AttackComponent, AttackComponentDefinition>
	{
	public:
		// The running state of one weapon. The combat simulation gives the
		// fields their behaviour; the component only stores, copies and saves
		// them.
		struct WeaponInfo
		{
			// An attack with this weapon is under way.
			bool active = false;
			// The value that started the current attack (a target id for
			// aimed weapons), used again when a combo continues. An integer, so
			// that every id survives; it is not saved.
			EntityId startValue = 0;
			// Seconds since the current attack started.
			float elapsed = 0.0f;
			// Seconds left of the current attack's windup and active part;
			// 0 once it has run them or was stopped.
			float activeTime = 0.0f;
			// Its sign and zero test choose the weapon's side, up or down
			// offset.
			fpVector2 direction;
			fpVector2 position;
			// Retaliation: the entities this attack has already hit; emptied
			// when an attack starts.
			std::vector<EntityId> hitTargets;
			// Cleared when an attack starts.
			bool startFlag = false;
			// Stage of the current attack: 0, 1, or 2 once it has struck.
			int32_t phase = 0;
			// Spawned to go with the attack until it strikes; 0 when none.
			EntityId windupEntity = 0;
			// The next step of the weapon's sequence; wraps to 0 after the last.
			int32_t comboIndex = 0;
			// Seconds before the weapon can start again.
			float cooldown = 0.0f;
			// The ramp of the weapon's "RampCooldown", 0 to 1.
			float charge = 0.0f;
			// Scales the cooldown the next start adds; each start resets it.
			float cooldownScale = 1.0f;
			// Seconds into the ramp's rise; negative while it falls.
			float chargeTime = 0.0f;
			// Counts down to the next repeat of the weapon's periodic effect.
			float effectTimer = 0.0f;
			// Seconds the weapon's input has been held.
			float holdTime = 0.0f;
			// Triggered in this update, and in the one before: every start
			// request sets the first, even one the cooldown refuses, and the
			// combat simulation's next update clears it, so a tool started
			// each frame reads as held down.
			bool held = false;
			bool heldBefore = false;
			bool disabled = false;
			// The weapon is the touch weapon ("touch").
			bool isTouch = false;
			bool updateFlag = false;
			// The weapon found by name, cached at first use; null after a load.
			const WeaponDefinition* weapon = nullptr;
			mapped_const_string_ref name;
		};

		// The component's own maps take their buckets and nodes from the
		// object pools: a removed component is made anew in its table's
		// node, and entities that come and go (a roost's bats) then cost the
		// heap nothing.
		template<class Value>
		using PooledNameMap = std::unordered_map<mapped_const_string_ref, Value, NameKeyHash, NameKeyEqual,
			PoolAllocator<std::pair<const mapped_const_string_ref, Value>>>;
		using Weapons = PooledNameMap<WeaponDefinition>;
		using WeaponInfos = PooledNameMap<WeaponInfo>;

		// The installed weapon of the name, else the definition's, else null.
		const WeaponDefinition* FindWeapon(const mapped_const_string_ref& name) const;
		const WeaponDefinition* FindWeapon(const_string_range name) const;
		bool HasWeapon(const mapped_const_string_ref& name) const { return FindWeapon(name) != nullptr; }
		bool HasWeapon(const_string_range name) const { return FindWeapon(name) != nullptr; }
		// The installed weapon only.
		WeaponDefinition* FindOwnWeapon(const mapped_const_string_ref& name);
		WeaponDefinition* FindOwnWeapon(const_string_range name);
		// The installed entry, made from a default weapon when there is none.
		WeaponDefinition& GetOrAddWeapon(const mapped_const_string_ref& name);
		// Takes the installed weapon and its running state away; a weapon of
		// the definition stays findable.
		void RemoveWeapon(const mapped_const_string_ref& name);
		void RemoveWeapon(const_string_range name);
		// The running state, or null while the weapon has not been used.
		WeaponInfo* FindWeaponInfo(const mapped_const_string_ref& name);
		WeaponInfo* FindWeaponInfo(const_string_range name);
		const WeaponInfo* FindWeaponInfo(const mapped_const_string_ref& name) const;
		const WeaponInfo* FindWeaponInfo(const_string_range name) const;

		// Some weapon's attack is under way.
		bool IsAttacking() const;
		// An attack of a weapon of another name is under way.
		bool IsUsingOtherWeapon(const mapped_const_string_ref& name) const;
		// An attack of a charging weapon (one with a ChargeMax) is under way.
		bool IsCharging() const;
		// The component has the weapon and it is cooling down.
		bool IsWeaponCoolingDown(const mapped_const_string_ref& name) const;
		// Nothing is attacking, and the weapon is there, not disabled and not
		// cooling down.
		bool CanStartWeapon(const mapped_const_string_ref& name) const;
		// A new attack may start although one is under way: every running
		// attack has struck already (its phase is 2), so what is left of it is
		// its follow-through.
		bool CanStartAttackNow() const;

		// The pointers, then room in weaponInfos for as many states as the
		// definition has weapons.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);

		Weapons weapons = Weapons(11);
		WeaponInfos weaponInfos = WeaponInfos(11);
		// Entities other than the player that this one has killed.
		int32_t killCount = 0;
	};
}
