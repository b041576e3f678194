#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/NameKeyHash.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/WeaponDefinition.h"

#include <unordered_map>

namespace vek
{
	// The parameters of an attack component: the character's own weapons by
	// name, which the component looks a weapon up in after its own map.
	class AttackComponentDefinition : public IDefinition
	{
	public:
		// Node-based, so that pointers to a weapon stay valid while the map
		// grows; searched by name without interning it (NameKeyHash).
		using Weapons = std::unordered_map<mapped_const_string_ref, WeaponDefinition, NameKeyHash, NameKeyEqual>;

		AttackComponentDefinition();

		// With a "Weapons" element: an "Inherit" that reads false empties the
		// map, then each "Weapon" child (by its "Name", the empty name when it
		// has none) replaces its entry with a new weapon read from the child,
		// so a template's weapon of that name is not merged into. Without
		// "Weapons" the map stays as the template left it. Throws what the
		// weapon reader throws.
		void Parse(pugi::xml_node element) override;

		Weapons weapons;
		fpVector2 fixedAttackDir;
		bool isCrusherKillCounter = false;
	};
}
