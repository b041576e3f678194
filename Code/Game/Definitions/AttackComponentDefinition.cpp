/*
 * Merges an entity's weapons into the map inherited from its template, one whole weapon at a time,
 * then reads two plain settings.
 */
#include "Game/Definitions/AttackComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	AttackComponentDefinition::AttackComponentDefinition() : weapons(11)
	{
		weapons.max_load_factor(1.0f);
	}

	void AttackComponentDefinition::Parse(pugi::xml_node element)
	{
		if (const pugi::xml_node list = element.child("Weapons"))
		{
			// A missing "Inherit" counts as true, so inherited weapons stay unless the list
			// refuses them.
			if (const pugi::xml_attribute inherit = list.attribute("Inherit"); inherit && !ParseBool(inherit.value()))
				weapons.clear();
			for (const pugi::xml_node item : list.children("Weapon"))
			{
				WeaponDefinition& weapon = weapons[InternString(item.attribute("Name").value())];
				// The lookup may return an inherited entry, whose old values would otherwise
				// survive wherever the child is silent.
				weapon = WeaponDefinition();
				weapon.Parse(item);
			}
		}
		fixedAttackDir = Xml::GetChildVector2(element, "FixedAttackDir", fixedAttackDir);
		ReadChildBool(element, "IsCrusherKillCounter", isCrusherKillCounter);
	}
}
