#pragma once

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// The player's side: the faction of the player entity's actor definition,
	// or the empty name when the player has no actor component (or is gone).
	// The entity system and the player's id are the level world's.
	mapped_const_string_ref GetPlayerFaction(EntitySystem& entities, EntityId player);

	// Whether an attacker of the given faction is against entity id. An empty
	// faction opposes nobody, not even another side; otherwise any faction
	// other than the entity's (by identity) opposes it, and an entity without
	// an actor component has the empty faction.
	bool IsOpposingFaction(EntitySystem& entities, EntityId id, const mapped_const_string_ref& faction);
}
