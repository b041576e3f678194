/*
 * Keeps an entity's weapons and their running states, answers whether an attack may start, and
 * carries both through a snapshot. Weapons and states sit in separate maps under the same names,
 * so a weapon can lack a state and a state can lack a weapon. The questions about attacks scan the
 * states, while the start checks for one weapon need both maps. Saving and loading must handle the
 * fields in the same order, because the data does not name them.
 */
#include "Game/Entities/AttackComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <cstddef>
#include <utility>

namespace vek
{
	namespace
	{
		// The least bytes a weapon state takes in the data: an empty key, its
		// version, the four raw values, the disabled byte and an empty name.
		constexpr uint32_t MinWeaponStateBytes = 1 + 1 + 16 + 1 + 1;
		// The least bytes of an own weapon: an empty key, then the weapon's
		// version and its first ten names, each empty.
		constexpr uint32_t MinOwnWeaponBytes = 1 + 1 + 10;
		// 1 added activeTime after the name.
		constexpr uint32_t WeaponStateVersion = 1;

		// The entry of the name, or null; an empty map is not searched.
		template<class Map, class Key>
		auto FindIn(Map& map, const Key& name) -> decltype(&map.begin()->second)
		{
			if (map.empty())
				return nullptr;
			const auto found = map.find(name);
			// The address survives a rehash, because unordered_map keeps its nodes in place, but
			// not the erasure of the entry or a clear.
			return found != map.end() ? &found->second : nullptr;
		}

		template<class Key>
		const WeaponDefinition* FindWeaponOf(const AttackComponent& attack, const Key& name)
		{
			// An installed weapon hides the definition's weapon of that name completely; the two
			// are not merged.
			if (const WeaponDefinition* own = FindIn(attack.weapons, name))
				return own;
			return attack.definition ? FindIn(attack.definition->weapons, name) : nullptr;
		}

		// Room for count entries without a rehash; never fewer buckets than
		// the map has (a plain reserve may shrink it).
		template<class Map>
		void MakeRoom(Map& map, std::size_t count)
		{
			// With 11 buckets and a load factor of 1, a count of 11 changes nothing and 12
			// reserves.
			if (double(count) > double(map.bucket_count()) * map.max_load_factor())
				map.reserve(count);
		}

		template<class Map, class Key>
		void EraseFrom(Map& map, const Key& name)
		{
			if (map.empty())
				return;
			// Found first and erased by iterator, since erasing by another key type needs C++23,
			// while finding by one needs only C++20.
			if (const auto found = map.find(name); found != map.end())
				map.erase(found);
		}
	}

	const WeaponDefinition* AttackComponent::FindWeapon(const mapped_const_string_ref& name) const
	{
		return FindWeaponOf(*this, name);
	}

	const WeaponDefinition* AttackComponent::FindWeapon(const_string_range name) const
	{
		return FindWeaponOf(*this, name);
	}

	WeaponDefinition* AttackComponent::FindOwnWeapon(const mapped_const_string_ref& name)
	{
		return FindIn(weapons, name);
	}

	WeaponDefinition* AttackComponent::FindOwnWeapon(const_string_range name)
	{
		return FindIn(weapons, name);
	}

	WeaponDefinition& AttackComponent::GetOrAddWeapon(const mapped_const_string_ref& name)
	{
		// A new entry hides the definition's weapon of the same name and copies nothing from it,
		// so the caller has to fill it.
		return weapons[name];
	}

	void AttackComponent::RemoveWeapon(const mapped_const_string_ref& name)
	{
		weapons.erase(name);
		// The state goes even when the weapon came only from the definition, so its cooldown and
		// combo step are forgotten too.
		weaponInfos.erase(name);
	}

	void AttackComponent::RemoveWeapon(const_string_range name)
	{
		EraseFrom(weapons, name);
		EraseFrom(weaponInfos, name);
	}

	AttackComponent::WeaponInfo* AttackComponent::FindWeaponInfo(const mapped_const_string_ref& name)
	{
		return FindIn(weaponInfos, name);
	}

	AttackComponent::WeaponInfo* AttackComponent::FindWeaponInfo(const_string_range name)
	{
		return FindIn(weaponInfos, name);
	}

	const AttackComponent::WeaponInfo* AttackComponent::FindWeaponInfo(const mapped_const_string_ref& name) const
	{
		return FindIn(weaponInfos, name);
	}

	const AttackComponent::WeaponInfo* AttackComponent::FindWeaponInfo(const_string_range name) const
	{
		return FindIn(weaponInfos, name);
	}

	bool AttackComponent::IsAttacking() const
	{
		for (const auto& [name, info] : weaponInfos)
			if (info.active)
				return true;
		return false;
	}

	bool AttackComponent::IsUsingOtherWeapon(const mapped_const_string_ref& name) const
	{
		for (const auto& [key, info] : weaponInfos)
			if (info.active && !(key == name))
				return true;
		return false;
	}

	bool AttackComponent::IsCharging() const
	{
		// The weapon pointer is tested first because it stays null until the weapon is looked up.
		for (const auto& [key, info] : weaponInfos)
			if (info.active && info.weapon && info.weapon->chargeMax > 0.0f)
				return true;
		return false;
	}

	bool AttackComponent::IsWeaponCoolingDown(const mapped_const_string_ref& name) const
	{
		// A state left without a findable weapon does not count as cooling down.
		const WeaponInfo* info = HasWeapon(name) ? FindWeaponInfo(name) : nullptr;
		return info && info->cooldown > 0.0f;
	}

	bool AttackComponent::CanStartWeapon(const mapped_const_string_ref& name) const
	{
		if (IsAttacking() || !HasWeapon(name))
			return false;
		const WeaponInfo* info = FindWeaponInfo(name);
		// No state means the weapon has not been used, so nothing holds it back. A cooldown that
		// overshot to -0.01 counts as over.
		return info == nullptr || (!info->disabled && info->cooldown <= 0.0f);
	}

	bool AttackComponent::CanStartAttackNow() const
	{
		// Running attacks at phases 2 and 1 give false because of the second; with none running
		// the answer is true. Cooldowns and disabled weapons play no part here, unlike in
		// CanStartWeapon.
		for (const auto& [name, info] : weaponInfos)
			if (info.active && info.phase < 2)
				return false;
		return true;
	}

	void AttackComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		// Has to come first: it sets the definition that the room below is measured by.
		EntityComponent::Bind(id, record, system);
		if (definition != nullptr)
			MakeRoom(weaponInfos, definition->weapons.size());
	}

	void AttackComponent::SaveData(OutputArchive& out, uint8_t saveKind) const
	{
		if (saveKind == 0)
			return;
		out.WriteVarint(static_cast<uint32_t>(weaponInfos.size()));
		for (const auto& [key, info] : weaponInfos)
		{
			out.WritePooledString(key);
			out.WriteVarint(WeaponStateVersion);
			out.WriteRaw4(info.comboIndex);
			out.WriteRaw4(info.cooldown);
			out.WriteRaw4(info.charge);
			out.WriteRaw4(info.chargeTime);
			out.WriteBool(info.disabled);
			out.WritePooledString(info.name);
			// Stands last because version 1 appended it, so the fields before it read alike in
			// both versions.
			out.WriteRaw4(info.activeTime);
		}
		out.WriteVarint(static_cast<uint32_t>(weapons.size()));
		for (const auto& [key, weapon] : weapons)
		{
			out.WritePooledString(key);
			weapon.Write(out);
		}
		out.WriteRaw4(killCount);
	}

	void AttackComponent::LoadData(InputArchive& in, uint32_t, uint8_t saveKind)
	{
		if (saveKind == 0)
			return;
		// The minimum is that of a version 0 entry, 20 bytes without activeTime, so 100 bytes left
		// allow at most 5 entries.
		const uint32_t stateCount = in.ReadCount(MinWeaponStateBytes);
		// Comes after the count is read, so a refused count leaves the old states in place.
		weaponInfos.clear();
		MakeRoom(weaponInfos, stateCount);
		// One state carries the values from entry to entry; every field the
		// data holds is read anew for each.
		WeaponInfo state;
		for (uint32_t i = 0; i < stateCount; ++i)
		{
			mapped_const_string_ref key;
			in.ReadPooledString(key);
			const uint32_t version = in.ReadVersion(WeaponStateVersion);
			in.ReadRaw4(state.comboIndex);
			in.ReadRaw4(state.cooldown);
			in.ReadRaw4(state.charge);
			in.ReadRaw4(state.chargeTime);
			state.disabled = in.ReadBool();
			in.ReadPooledString(state.name);
			// An older entry has none: it must not take the previous entry's.
			state.activeTime = 0.0f;
			if (version >= 1)
				in.ReadRaw4(state.activeTime);
			// emplace keeps the first entry of a repeated key, so without this test the second
			// would be lost silently. The state is copied, not moved, as the next pass reuses it.
			if (!weaponInfos.emplace(key, state).second)
				throw InputArchive::CorruptData("Duplicate key in map");
		}

		const uint32_t weaponCount = in.ReadCount(MinOwnWeaponBytes);
		weapons.clear();
		MakeRoom(weapons, weaponCount);
		for (uint32_t i = 0; i < weaponCount; ++i)
		{
			mapped_const_string_ref key;
			in.ReadPooledString(key);
			// Made anew for each entry, unlike the state above, because it is moved into the map.
			WeaponDefinition weapon;
			weapon.Read(in);
			if (!weapons.emplace(key, std::move(weapon)).second)
				throw InputArchive::CorruptData("Duplicate key in map");
		}
		in.ReadRaw4(killCount);
	}
}
