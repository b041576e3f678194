#pragma once

#include "Common/EntitySystem/ComponentMask.h"
#include "Common/EntitySystem/RegisteredComponent.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class EntityDefinition;
	class EntitySystem;
	class IDefinition;
	class InputArchive;
	class OutputArchive;

	// The entity record, component type 0: an entity's identity, its masks,
	// its place in the world and where it stands in its life. The entity
	// system sets id, components, keepAlive, definition and system; the
	// level world's spawner and simulators set the rest.
	class Entity : public RegisteredComponent<Entity, EntityDefinition>
	{
	public:
		EntityId id = 0;
		// A copy of the definition's mask.
		ComponentMask components;
		// The component types whose work still keeps the entity alive; when a
		// simulator clears the last bit it removes the entity.
		ComponentMask keepAlive;
		// Definitions live as long as the program.
		const EntityDefinition* definition = nullptr;
		EntitySystem* system = nullptr;
		fpVector2 position{0.0f, 0.0f};
		// A unit vector.
		fpVector2 direction{1.0f, 0.0f};
		// Relative to position: x and y offset, width, height.
		fpRect bounds{};
		// A DirectionMode value: how bounds follow direction.
		int32_t directionMode = 0;
		// 0 while alive, 1 removed without dying, 2 killed.
		int32_t removalCause = 0;
		// 0 constructed, 1 being spawned, 2 being restored from a snapshot, 3
		// spawned. The added handlers run at 1 or 2 and tell new entities from
		// restored ones by it.
		int32_t spawnState = 0;
		bool scriptFlag = false;
		bool forceNotPersistent = false;
		bool excludeFromSnapshot = false;
		// The spawner gave bounds instead of their being derived from the
		// component definitions; only then are they saved.
		bool explicitBounds = false;

		// Takes its id, definition (an EntityDefinition), system and the
		// definition's component mask.
		void Bind(EntityId entityId, const IDefinition* entityDefinition, EntitySystem& entitySystem);
		EntityId GetEntityId() const { return id; }

		// position as two floats, the explicitBounds byte, and bounds as four
		// floats only when that byte is 1.
		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		// Throws InputArchive::CorruptData on a cut or a bool byte above 1.
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);

		// The entity's component of type T when its mask has T, else null
		// without looking into a table. Defined in EntitySystem.h.
		template<class T>
		T* GetComponentIfPresent() const;
		template<class T>
		bool HasComponent() const
		{
			return components.Test(T::ComponentTypeIndex);
		}
	};
}
