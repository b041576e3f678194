#include "Game/Entities/AttackComponent.h"

namespace vek
{
	const WeaponDefinition* AttackComponent::FindWeapon(const mapped_const_string_ref& name) const
	{
		if (auto own = weapons.find(name); own != weapons.end())
			return &own->second;
		if (definition == nullptr)
			return nullptr;
		auto shared = definition->weapons.find(name);
		return shared != definition->weapons.end() ? &shared->second : nullptr;
	}

	WeaponDefinition* AttackComponent::FindOwnWeapon(const mapped_const_string_ref& name)
	{
		auto own = weapons.find(name);
		return own != weapons.end() ? &own->second : nullptr;
	}

	WeaponDefinition& AttackComponent::GetOrAddWeapon(const mapped_const_string_ref& name)
	{
		return weapons[name];
	}

	void AttackComponent::RemoveWeapon(const mapped_const_string_ref& name)
	{
		weapons.erase(name);
		weaponInfos.erase(name);
	}

	AttackComponent::WeaponInfo* AttackComponent::FindWeaponInfo(const mapped_const_string_ref& name)
	{
		auto info = weaponInfos.find(name);
		return info != weaponInfos.end() ? &info->second : nullptr;
	}

	const AttackComponent::WeaponInfo* AttackComponent::FindWeaponInfo(const mapped_const_string_ref& name) const
	{
		auto info = weaponInfos.find(name);
		return info != weaponInfos.end() ? &info->second : nullptr;
	}

	bool AttackComponent::IsAttacking() const
	{
		for (const auto& [name, info] : weaponInfos)
			if (info.active)
				return true;
		return false;
	}

	bool AttackComponent::CanStartAttackNow() const
	{
		for (const auto& [name, info] : weaponInfos)
			if (info.active && info.phase < 2)
				return false;
		return true;
	}
}
