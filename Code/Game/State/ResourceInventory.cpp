/*
 * Holds resources in a fixed row of slots and moves amounts in and out under a stack limit per
 * resource. Add, CanAdd and TrimToStackLimits all take that limit from GetStackLimit, which joins
 * the definition's figure with stackBonuses, so the bonuses must be current before any of them
 * runs. A count of 0 marks a slot as free, whatever its name. Arithmetic is done in 64 bits and
 * brought back to 32 by clamping, so large values stop at the range's end and do not wrap.
 */
#include "Game/State/ResourceInventory.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Definitions/ResourceDefinition.h"

#include <algorithm>
#include <limits>

namespace vek
{
	namespace
	{
		// A slot's version, name and count take at least 1 + 1 + 4 bytes.
		constexpr uint32_t MinSlotBytes = 6;

		const ResourceDefinition* FindResource(const mapped_const_string_ref& name)
		{
			return DefinitionTable<ResourceDefinition>::Instance().Find(name);
		}

		int32_t Saturate(int64_t value)
		{
			return static_cast<int32_t>(std::clamp<int64_t>(
				value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
		}

		template<class Filter>
		int32_t SumValue(const std::vector<ResourceSlot>& slots, Filter filter)
		{
			const auto& table = DefinitionTable<ResourceDefinition>::Instance();
			// Clamped once at the end, not per slot: 100000 units worth 30000 each make
			// 3000000000, which is returned as 2147483647.
			int64_t sum = 0;
			for (const ResourceSlot& slot : slots)
			{
				// An emptied slot has lost its name, so there is no resource to look up.
				if (slot.count == 0)
					continue;
				const ResourceDefinition& resource = table.Get(slot.name);
				if (filter(resource))
					sum += int64_t{slot.count} * resource.moneyValue;
			}
			return Saturate(sum);
		}
	}

	int32_t ResourceInventory::GetStackLimit(const mapped_const_string_ref& name) const
	{
		const ResourceDefinition* resource = FindResource(name);
		if (resource == nullptr)
			return 0;
		int64_t limit = resource->maxCountPerStack;
		if (!resource->maxCountPerStackUpgrade.empty())
		{
			// A definition limit of 20 with a stored bonus of 10 gives 30; without a stored bonus
			// it stays 20.
			const auto bonus = stackBonuses.find(resource->maxCountPerStackUpgrade);
			if (bonus != stackBonuses.end())
				limit += bonus->second;
		}
		return Saturate(limit);
	}

	bool ResourceInventory::Add(const mapped_const_string_ref& name, int32_t amount)
	{
		if (FindResource(name) == nullptr)
		{
			VEK_LOG_ERROR("No such resource: " << name);
			return false;
		}
		const int32_t limit = GetStackLimit(name);
		// Slots of no room would take counts of 0 or less and pass for placed.
		if (limit <= 0)
			return false;

		// In 64 bits: the surplus of slots above the limit joins the amount.
		int64_t left = amount;
		if (left > 0)
		{
			for (ResourceSlot& slot : slots)
			{
				if (left <= 0)
					break;
				if (slot.name != name)
					continue;
				// The difference is 0 for a full slot and negative for one above the limit. With
				// limit 10, a slot of 13 and 2 to add, moved is -3: the slot drops to 10 and left
				// grows to 5.
				const int64_t moved = std::min<int64_t>(int64_t{limit} - slot.count, left);
				slot.count = Saturate(slot.count + moved);
				left -= moved;
			}
		}
		for (ResourceSlot& slot : slots)
		{
			if (left <= 0)
				break;
			if (slot.count != 0)
				continue;
			slot.name = name;
			// With limit 10, a remainder of 25 fills three free slots with 10, 10 and 5.
			slot.count = static_cast<int32_t>(std::min<int64_t>(left, limit));
			left -= slot.count;
		}
		// False does not mean unchanged: adding 14 with limit 10 and one free slot places 10 and
		// leaves them there. A negative amount passes both loops untouched and ends here as false.
		return left == 0;
	}

	bool ResourceInventory::CanAdd(const mapped_const_string_ref& name) const
	{
		if (FindResource(name) == nullptr)
			return false;
		const int32_t limit = GetStackLimit(name);
		if (limit <= 0)
			return false;
		for (const ResourceSlot& slot : slots)
			if (slot.name == name && slot.count < limit)
				return true;
		// A free slot suits any resource, since Add gives it the new name.
		return std::any_of(slots.begin(), slots.end(), [](const ResourceSlot& slot) { return slot.count == 0; });
	}

	void ResourceInventory::Remove(const mapped_const_string_ref& name, int32_t amount)
	{
		// A copy: the name may be a slot's own, which emptying clears.
		const mapped_const_string_ref kind = name;
		int64_t left = amount;
		for (ResourceSlot& slot : slots)
		{
			if (left <= 0)
				return;
			if (slot.name != kind)
				continue;
			// Taking 6 from slots of 4 and 10 empties the first, leaves 2 to take, and ends with 8
			// in the second.
			const int64_t taken = std::min<int64_t>(slot.count, left);
			slot.count = Saturate(slot.count - taken);
			left -= taken;
			if (slot.count == 0)
				slot.name = mapped_const_string_ref();
		}
		if (left > 0)
			VEK_LOG_WARNING("Took away more of resource '" << kind << "' than player had in inventory");
	}

	void ResourceInventory::Clear()
	{
		for (ResourceSlot& slot : slots)
			slot = ResourceSlot();
	}

	void ResourceInventory::TrimToStackLimits()
	{
		// Remove may change counts and names in this same row, but never the number of slots, so
		// the loop stays valid.
		for (const ResourceSlot& slot : slots)
		{
			if (slot.count <= 0)
				continue;
			// A resource without a definition has limit 0, so its whole count is excess.
			const int64_t excess = int64_t{slot.count} - GetStackLimit(slot.name);
			if (excess > 0)
				Remove(slot.name, static_cast<int32_t>(excess));
		}
	}

	int32_t ResourceInventory::GetTotalValue() const
	{
		return SumValue(slots, [](const ResourceDefinition&) { return true; });
	}

	int32_t ResourceInventory::GetGemValue() const
	{
		return SumValue(slots, [](const ResourceDefinition& resource) { return resource.isGemstone; });
	}

	void ResourceInventory::Write(OutputArchive& out) const
	{
		out.WriteTag("MinI", 0);
		out.WriteVarint(static_cast<uint32_t>(slots.size()));
		// Free slots are written too, so the bag's size and each slot's position survive saving.
		for (const ResourceSlot& slot : slots)
		{
			out.WriteVarint(0);
			out.WritePooledString(slot.name);
			out.WriteRaw4(slot.count);
		}
	}

	void ResourceInventory::Read(InputArchive& in)
	{
		in.ExpectTag("MinI");
		in.ReadVersion(0);
		// Resizing sets the bag's size from the save, and the loop then overwrites each slot, old
		// ones included. The stack bonuses are not touched here.
		slots.resize(in.ReadCount(MinSlotBytes));
		for (ResourceSlot& slot : slots)
		{
			in.ReadVersion(0);
			in.ReadPooledString(slot.name);
			in.ReadRaw4(slot.count);
		}
	}
}
