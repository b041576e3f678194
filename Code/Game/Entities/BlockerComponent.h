#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/BlockerComponentDefinition.h"

#include <cstdint>

namespace vek
{
	// Where the blocking of an entity stands.
	enum class BlockerStateEnum : int32_t
	{
		// No blocker entity has been placed yet.
		Unplaced = 0,
		// The blocker entity stands: the entity's interactable can't be used.
		Blocked = 1,
		// The blocker entity is gone and the way is clear.
		Unblocked = 2,
	};

	// Keeps an entity, as a rule a teleporter, unusable until a blocker
	// entity placed at it is destroyed. The blocker simulation places that
	// entity and notices when it goes; the interactable simulation asks the
	// state alone.
	//
	// Snapshot data, the same at every save kind and without a version of its
	// own: blockerEntityId as a varint, then state as a signed varint (00 00
	// for a blocker never placed). A state outside the enumeration ("Invalid
	// enum value."), a varint longer than 32 bits or data ending early throws
	// InputArchive::CorruptData.
	class BlockerComponent : public EntityComponent<BlockerComponent, BlockerComponentDefinition>
	{
	public:
		static constexpr int32_t BlockerStateCount = 3;

		// The blocker entity placed for this one; 0 while there is none. A load
		// does not check that it exists.
		EntityId blockerEntityId = 0;
		BlockerStateEnum state = BlockerStateEnum::Unplaced;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
