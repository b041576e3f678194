#pragma once

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;
	class OutsetDefinition;

	// One collectible kind the player has found.
	struct CollectibleEntry
	{
		static constexpr uint8_t Seen = 1;
		static constexpr uint8_t Gifted = 2;

		mapped_const_string_ref name;
		// The collector it was gifted to; empty when not gifted.
		mapped_const_string_ref giftedTo;
		// Seen (shown on the collectibles screen) and Gifted.
		uint8_t flags = 0;
	};

	// The collectibles (artifacts) the player has found, in the order found,
	// and what the collectors have made of them.
	class CollectiblesInventory
	{
	public:
		std::vector<CollectibleEntry> entries;
		// The collectible gifted most recently; empty at first.
		mapped_const_string_ref lastGifted;
		// How many collectibles the collectors have already rewarded.
		int32_t rewardedCount = 0;

		// The entry of that name, or null.
		CollectibleEntry* Find(const char* name);
		const CollectibleEntry* Find(const char* name) const;
		// Appends an entry (not gifted, not seen) unless one has the name.
		void AddIfMissing(const mapped_const_string_ref& name);
		// Empties names, then lists the gifted entries whose collector is the one
		// given, in entry order; true when it listed any.
		bool CollectGiftedTo(const char* collector, std::vector<mapped_const_string_ref>& names) const;
		// Replaces the entries by the outset's collectibles, each named by the
		// "Value" of the editor pickup the outset names (WARNING "Invalid
		// collectible "<name>" in outset." and skipped without one); one with a
		// collector is gifted to it and becomes lastGifted. The outset's map
		// gives the order.
		void ApplyOutset(const OutsetDefinition& outset);

		// The "Coll" chunk: version 0, the entry count, one "CoSl" chunk
		// (version 0: name, collector, flags byte) per entry, the rewarded count
		// and the last gifted name. Read throws InputArchive::CorruptData
		// ("Invalid tag", "Invalid version", "Unexpected end of stream", the
		// count checked before the entries are made).
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);
	};
}
