/*
 * Checks which faction an entity reports and whom it opposes. Definitions are put together in
 * memory, with or without an actor, and spawned into an entity system that the faction functions
 * then query by entity id.
 */
#include "Game/Entities/Factions.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "GameComponentTypesFixture.h"
#include "Support/EntitySpawner.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace vek
{
	namespace
	{
		class FactionsTest : public test::GameComponentTypesFixture
		{
		protected:
			// An entity type with an actor of that faction.
			EntityDefinition& ActorOf(const char* faction)
			{
				auto actor = std::make_shared<ActorComponentDefinition>();
				actor->faction = InternString(faction);
				// A deque leaves existing elements in place when it grows at the end, so the
				// returned reference and those given out earlier stay valid.
				EntityDefinition& definition = definitions_.emplace_back();
				definition.records.push_back({ActorComponent::ComponentTypeIndex, actor});
				// No parser fills in the mask here, so bit 0 for the entity and the actor's bit
				// are set by hand to match the record.
				definition.components.Set(0).Set(ActorComponent::ComponentTypeIndex);
				return definition;
			}

			// Entities point at their definitions, which must not move.
			std::deque<EntityDefinition> definitions_;
			EntitySystem system_;
			test::EntitySpawner spawner_{system_};
		};

		TEST_F(FactionsTest, SidesComeFromTheActorDefinitionAndTheEmptyFactionOpposesNobody)
		{
			const EntityId player = spawner_.Spawn(ActorOf("player")).id;
			const EntityId monster = spawner_.Spawn(ActorOf("monsters")).id;
			const EntityId neutral = spawner_.Spawn(ActorOf("")).id;
			EntityDefinition bare;
			bare.components.Set(0);
			const EntityId rock = spawner_.Spawn(bare).id;

			EXPECT_EQ(GetPlayerFaction(system_, player), InternString("player"));
			// An entity without an actor and the id 0 both give an empty faction instead of
			// failing.
			EXPECT_TRUE(GetPlayerFaction(system_, rock).empty());
			EXPECT_TRUE(GetPlayerFaction(system_, 0).empty());

			const mapped_const_string_ref none, players = InternString("player"), monsters = InternString("monsters");
			// An empty faction opposes nobody. Any other opposes each target whose faction
			// differs, even one with no faction: "player" against the neutral actor or the rock is
			// true, against the player false.
			const struct
			{
				EntityId target;
				mapped_const_string_ref faction;
				bool opposing;
			} cases[] = {
				{monster, none, false},
				{player, none, false},
				{rock, none, false},
				{monster, players, true},
				{player, players, false},
				{player, monsters, true},
				{neutral, players, true},
				{rock, players, true},
				{rock, monsters, true},
			};
			for (const auto& c : cases)
				EXPECT_EQ(IsOpposingFaction(system_, c.target, c.faction), c.opposing)
					<< c.target << " against '" << c.faction.c_str() << "'";
		}
	}
}
