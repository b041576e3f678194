#pragma once

#include "Common/Shared/DamageParameters.h"

#include <pugixml.hpp>

namespace vek
{
	// Reads a damage block (a weapon's "EnemyDamage" or "TileDamage", a
	// projectile's "Damage", the damage of movement and liquid definitions)
	// over what the record already holds. Every field is a child element of
	// the block whose text is the value; an absent child, or a null block,
	// leaves the field as it is, so a template's values stay. A "Reduction"
	// with text sets reductionSet besides the reduction; one without text
	// changes neither. "Element" names are OR-ed, an unknown one logs ERROR
	// and adds nothing, an empty text keeps the value. The two upgrade values
	// have no XML. Never throws.
	void ParseDamageParameters(DamageParameters& damage, const pugi::xml_node& block);
}
