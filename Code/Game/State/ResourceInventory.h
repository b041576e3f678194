#pragma once

#include "Game/State/ArchiveNames.h"

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// One slot of the player's bag: a resource kind and how many of it. A slot
	// is empty when its count is 0; emptying a slot also clears its name.
	struct ResourceSlot
	{
		mapped_const_string_ref name;
		int32_t count = 0;
	};

	// The player's bag of ores and gems: a row of slots, each holding one
	// resource kind up to its stack limit. Resource kinds are the
	// ResourceDefinition records, looked up by name.
	class ResourceInventory
	{
	public:
		// The number of slots is set from outside (the outset, the backpack
		// upgrade) by resizing: new slots are empty, surplus ones at the end go.
		std::vector<ResourceSlot> slots;
		// Upgrade-effect name to the extra units a stack of the resources that
		// name it may hold. Rebuilt from the upgrades, never saved.
		NameIntMap stackBonuses;

		// The resource's "MaxCountPerStack" plus the bonus stored for its upgrade
		// name; 0 for a name without a definition.
		int32_t GetStackLimit(const mapped_const_string_ref& name) const;

		// Fills the slots that hold the resource up to the limit, then empty
		// slots in order. True when the whole amount was placed; 0 places
		// nothing and is true, a negative amount false. A name without a
		// definition logs ERROR "No such resource: <name>" and, like a limit of 0
		// or less, gives false without a change. A slot above the limit (a bonus
		// was taken away) drops to it on the way, its surplus joining the amount.
		bool Add(const mapped_const_string_ref& name, int32_t amount);
		// At least one more unit would fit.
		bool CanAdd(const mapped_const_string_ref& name) const;
		// Takes the amount from the first slots that hold the resource. Taking
		// more than is there logs WARNING "Took away more of resource '<name>'
		// than player had in inventory" and leaves none of it.
		void Remove(const mapped_const_string_ref& name, int32_t amount);
		// Every slot empty; the number of slots stays.
		void Clear();
		// Removes what lies above each slot's limit (through Remove, which takes
		// from the first slots of the kind, not necessarily the full one).
		void TrimToStackLimits();

		// The sum of count times "MoneyValue" over the non-empty slots, and the
		// same over the gemstones. A slot whose resource has no definition is
		// valued by the table's default record after its ERROR.
		int32_t GetTotalValue() const;
		int32_t GetGemValue() const;

		// The "MinI" chunk: version 0, the slot count, then per slot its version
		// 0, the name and the count. Read throws InputArchive::CorruptData
		// ("Invalid tag", "Invalid version", also of a slot, "Unexpected end of
		// stream", the count checked before the slots are made).
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);
	};
}
