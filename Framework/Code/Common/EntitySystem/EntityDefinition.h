#pragma once

#include "Common/EntitySystem/ComponentMask.h"
#include "Common/Shared/Data/DefinitionTable.h"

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
	// it. Read from "Definitions/entities.xml" once the component types are
	// numbered; every problem in an entity's element is a WARNING, after
	// which the definition is read on and entered all the same.
	class EntityDefinition : public DefinitionBase_AutoDecl<EntityDefinition>
	{
	public:
		EntityDefinition();

		// The flags, then one component element after another: an element is
		// named after its type, with or without the "Component" suffix, and
		// its record is found again when the type is named twice. Its
		// definition is the current one (inherited from the template entry),
		// or the one of another entity named by "Template", or the type's
		// table record named by "Definition"; an element with content of its
		// own parses a copy of that, an element without shares it. A concrete
		// definition then gains its missing dependencies (ResolveDependencies).
		void Parse(pugi::xml_node element) override;
		// "Persistent", "PersistentInCaves", "AllowedInsideOfSolidTiles" and
		// "AlwaysUpdate", each when present.
		void ReadFlags(pugi::xml_node element);
		// Appends a record, with a definition of defaults, for every type a
		// record needs and the list lacks (WARNING "missing dependent
		// component" for a type that keeps definitions), orders the records
		// so that each comes after everything it needs, and sets the mask bit
		// of every record.
		void ResolveDependencies();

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

	// Whether a component element says something of its own: a child
	// element, or an attribute other than "Definition" and "Template". Text
	// alone does not count.
	bool HasContent(pugi::xml_node element);

	// "Definitions/entities.xml", load group 3.
	template<>
	DefinitionTable<EntityDefinition>& DefinitionTable<EntityDefinition>::Instance();
}
