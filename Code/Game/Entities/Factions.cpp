/*
 * Finds an entity's side through its actor definition; both queries share one helper, so a missing
 * actor or definition means the empty faction in each.
 */
#include "Game/Entities/Factions.h"

#include "Game/Entities/ActorComponent.h"

namespace vek
{
	namespace
	{
		mapped_const_string_ref FactionOf(EntitySystem& entities, EntityId id)
		{
			const ActorComponent* actor = entities.GetComponent<ActorComponent>(id);
			if (actor == nullptr || actor->definition == nullptr)
				return {};
			return actor->definition->faction;
		}
	}

	mapped_const_string_ref GetPlayerFaction(EntitySystem& entities, EntityId player)
	{
		return FactionOf(entities, player);
	}

	bool IsOpposingFaction(EntitySystem& entities, EntityId id, const mapped_const_string_ref& faction)
	{
		// Without this test an empty faction would oppose every entity that has a faction.
		if (faction.empty())
			return false;
		return faction != FactionOf(entities, id);
	}
}
