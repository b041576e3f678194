#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/DamageParameters.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// One hit on an entity, handed to the health simulation by reference and
	// never kept.
	struct DamageRequest
	{
		DamageParameters damage;
		// World units; the hit effect and its sound play here.
		fpVector2 position;
		// Where the hit pushes the target; may be zero, normalised before use.
		fpVector2 direction;
		// The attacker's faction; empty for none.
		mapped_const_string_ref attackerFaction;
		// The entity that delivered the hit; 0 for none.
		EntityId attacker = 0;
		// The entity credited with it; the attacker for direct hits.
		EntityId instigator = 0;
		// The player's retaliation weapons may answer it.
		bool triggersRetaliation = false;

		DamageRequest() = default;
		// A direct hit: attacker and instigator are both the id.
		DamageRequest(const DamageParameters& damageGiven, const fpVector2& positionGiven,
			const fpVector2& directionGiven, mapped_const_string_ref faction, EntityId attackerGiven)
			: damage(damageGiven), position(positionGiven), direction(directionGiven), attackerFaction(faction),
			  attacker(attackerGiven), instigator(attackerGiven)
		{
		}
	};

	// An area or circle attack: every body of the query mask in the area is
	// hit with the damage.
	struct AreaDamageSource
	{
		DamageParameters damage;
		mapped_const_string_ref attackerFaction;
		// The collision categories the area query returns.
		uint32_t queryMask = 0;
		// An entity with the attacker's id is never hit.
		EntityId attacker = 0;
		EntityId instigator = 0;
		// Zero: every hit points from the area's centre towards the target.
		fpVector2 fixedDirection;
		// The most tiles the level's tile damage may hit with this source.
		int32_t maxTargets = 0;
		// Circles only: the damage falls off towards the edge.
		bool radialFalloff = false;
		bool triggersRetaliation = false;
	};
}
