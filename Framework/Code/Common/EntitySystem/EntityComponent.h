#pragma once

#include "Common/EntitySystem/ECComponentTypeImpl.h"
#include "Common/EntitySystem/EntitySystem.h"

#include <cstdint>
#include <type_traits>

namespace vek
{
	// The base of every component class but the entity record: the pointers
	// to its definition record and its owning entity, set when it is added
	// and never saved, and empty snapshot data. A class with data hides
	// SaveData and LoadData (and DataVersion) with its own.
	template<class Self, class Definition = NoDefinition>
	class EntityComponent : public RegisteredComponent<Self, Definition>
	{
	public:
		// Always null for a type without definition records.
		const Definition* definition = nullptr;
		Entity* owner = nullptr;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system)
		{
			if constexpr (!std::is_same_v<Definition, NoDefinition>)
				definition = static_cast<const Definition*>(record);
			owner = system.GetComponent<Entity>(id);
		}

		EntityId GetEntityId() const { return owner ? owner->id : 0; }

		void SaveData(OutputArchive&, uint8_t) const {}
		void LoadData(InputArchive&, uint32_t, uint8_t) {}

		// A component of the same entity, or null when the entity has none.
		template<class S>
		S* GetSiblingComponent() const
		{
			return owner ? owner->GetComponentIfPresent<S>() : nullptr;
		}
	};
}
