#pragma once

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;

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

		// The "Coll" chunk: version 0, the entry count, one "CoSl" chunk
		// (version 0: name, collector, flags byte) per entry, the rewarded count
		// and the last gifted name. Read throws InputArchive::CorruptData
		// ("Invalid tag", "Invalid version", "Unexpected end of stream", the
		// count checked before the entries are made).
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);
	};
}
