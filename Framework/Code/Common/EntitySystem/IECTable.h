#pragma once

#include "Common/EntitySystem/IEntityComponent.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vek
{
	class Entity;
	class EntitySystem;
	class IDefinition;
	class InputArchive;
	class OutputArchive;

	// The table of one component type's components, by entity id. Components
	// never move while they are in the table: their addresses stay valid from
	// Add until Remove erases them.
	class IECTable
	{
	public:
		IECTable() = default;
		IECTable(const IECTable&) = delete;
		IECTable& operator=(const IECTable&) = delete;
		// Destroys every component still in the table.
		virtual ~IECTable() = default;

		// The component of id, default-constructed when there is none, bound
		// to the definition record (the EntityDefinition for the entity
		// record) and to the entity of id in the system.
		virtual IEntityComponent* Add(EntityId id, const IDefinition* definition, EntitySystem* system) = 0;
		// Null when there is none, and at once when the table is empty.
		virtual IEntityComponent* Find(EntityId id) = 0;
		// 1 when a component was erased, 0 when there was none.
		virtual std::size_t Remove(EntityId id) = 0;
		virtual std::size_t Size() const = 0;
		// Room for count more components, taken now so that adding them later
		// neither carves a new chunk of nodes nor rehashes; a table that never
		// held a component gets none.
		virtual void ReserveRoom(std::size_t count) = 0;

		// Writes the type's "ECTa" section for the components of the ids (the
		// saved entities whose mask has the type), in their order; writes
		// nothing at all when no data came of it. An id is written only with
		// data after it.
		virtual void Save(std::span<const EntityId> ids, OutputArchive& out, uint8_t saveKind) = 0;
		// Reads an "ECTa" section into the components that exist. Malformed
		// data throws InputArchive::CorruptData; an error while reading one
		// component's data is logged as ERROR and thrown on as
		// std::runtime_error with the same text.
		virtual void Load(InputArchive& in, uint8_t saveKind) = 0;

		// Every component is filed under the id it is bound to.
		virtual bool CheckConsistency(std::string* failure = nullptr) const = 0;
	};
}
