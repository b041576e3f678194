/*
 * Keeps the found collectibles as a plain list searched by name, marks the gifted ones and stores
 * the list in an archive. Names stay unique as long as entries are added through AddIfMissing,
 * which ApplyOutset also uses; Read takes the stored entries as they come.
 */
#include "Game/State/CollectiblesInventory.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Definitions/EditorPickupDefinition.h"
#include "Game/Definitions/OutsetDefinition.h"

namespace vek
{
	namespace
	{
		// A "CoSl" chunk: tag, version, two names and the flags, 4 + 1 + 1 + 1 + 1.
		constexpr uint32_t MinEntryBytes = 8;
	}

	// A linear search for the first match. The pointer goes into the vector, so adding an entry
	// may invalidate it.
	CollectibleEntry* CollectiblesInventory::Find(const char* name)
	{
		for (CollectibleEntry& entry : entries)
			if (entry.name.Equals(name))
				return &entry;
		return nullptr;
	}

	const CollectibleEntry* CollectiblesInventory::Find(const char* name) const
	{
		// The cast is sound because the other overload changes nothing; the result is const again.
		return const_cast<CollectiblesInventory*>(this)->Find(name);
	}

	void CollectiblesInventory::AddIfMissing(const mapped_const_string_ref& name)
	{
		if (Find(name.c_str()) == nullptr)
			entries.push_back({name, {}, 0});
	}

	bool CollectiblesInventory::CollectGiftedTo(const char* collector, std::vector<mapped_const_string_ref>& names) const
	{
		names.clear();
		for (const CollectibleEntry& entry : entries)
			if ((entry.flags & CollectibleEntry::Gifted) != 0 && entry.giftedTo.Equals(collector))
				names.push_back(entry.name);
		return !names.empty();
	}

	void CollectiblesInventory::ApplyOutset(const OutsetDefinition& outset)
	{
		entries.clear();
		const auto& pickups = DefinitionTable<EditorPickupDefinition>::Instance();
		for (const auto& [pickupName, collector] : outset.collectibles)
		{
			const EditorPickupDefinition* pickup = pickups.Find(pickupName);
			if (pickup == nullptr)
			{
				VEK_LOG_WARNING("Invalid collectible \"" << pickupName << "\" in outset.");
				continue;
			}
			AddIfMissing(pickup->value);
			if (collector.empty())
				continue;
			// Looked up after the insertion, which may have moved the entries; it is found because
			// AddIfMissing has just made sure of it. When two pickups share a value, both end up
			// here and the later collector replaces the earlier one.
			CollectibleEntry& entry = *Find(pickup->value.c_str());
			entry.flags |= CollectibleEntry::Gifted;
			entry.giftedTo = collector;
			lastGifted = entry.name;
		}
	}

	void CollectiblesInventory::Write(OutputArchive& out) const
	{
		out.WriteTag("Coll", 0);
		out.WriteVarint(static_cast<uint32_t>(entries.size()));
		for (const CollectibleEntry& entry : entries)
		{
			out.WriteTag("CoSl", 0);
			out.WritePooledString(entry.name);
			out.WritePooledString(entry.giftedTo);
			out.WriteRaw1(entry.flags);
		}
		out.WriteRaw4(rewardedCount);
		out.WritePooledString(lastGifted);
	}

	void CollectiblesInventory::Read(InputArchive& in)
	{
		in.ExpectTag("Coll");
		in.ReadVersion(0);
		// With 80 bytes left, at most 80 / 8 = 10 entries are accepted.
		entries.resize(in.ReadCount(MinEntryBytes));
		for (CollectibleEntry& entry : entries)
		{
			in.ExpectTag("CoSl");
			in.ReadVersion(0);
			in.ReadPooledString(entry.name);
			in.ReadPooledString(entry.giftedTo);
			in.ReadRaw1(entry.flags);
		}
		in.ReadRaw4(rewardedCount);
		in.ReadPooledString(lastGifted);
	}
}
