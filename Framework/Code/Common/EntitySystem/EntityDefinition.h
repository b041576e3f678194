#pragma once

#include "Common/EntitySystem/ComponentMask.h"
#include "Common/Shared/DefinitionTable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	// One component type of an entity type, with the record that sets its
	// parameters: null for types without definition records and for the
	// entity record itself. Records are shared between entity types that do
	// not change them, and never change after they are read.
	struct ComponentRecord
	{
		int32_t type = 0;
		std::shared_ptr<const IDefinition> definition;
	};

	// An entity type: its flags and its component types in creation order.
	// The first record is always the entity record (type 0); nothing moves
	// it. The reader of the component elements comes with the entity
	// definitions' loading; until then Parse reads nothing.
	class EntityDefinition : public DefinitionBase_AutoDecl<EntityDefinition>
	{
	public:
		EntityDefinition();

		void Parse(pugi::xml_node element) override;

		// The entity snapshot keeps such entities in ordinary levels...
		bool persistent = true;
		// ...and these in cave levels.
		bool persistentInCaves = false;
		bool allowedInsideOfSolidTiles = false;
		// A spawned entity of this type joins the level's always-update list.
		bool alwaysUpdate = false;
		std::vector<ComponentRecord> records;
		// A bit for the type of every record.
		ComponentMask components;
	};

	// "Definitions/entities.xml", load group 3.
	template<>
	DefinitionTable<EntityDefinition>& DefinitionTable<EntityDefinition>::Instance();
}
