#pragma once

#include "Common/Shared/SharedByteArray.h"
#include "Game/World/Grid/ByteGrid.h"

#include <cstdint>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// What a visited level remembers after the player has left it: its saved
	// runtime state as an opaque blob (raw, or compressed once the next level
	// starts), the explored-area mask of the map fog, and two flags.
	class PersistentLevelData
	{
	public:
		// The explored area, kept by the map fog; 0 × 0 at first.
		ByteGrid exploredMask;
		// The level counts as completed.
		bool completed = false;
		// Set until the player has left the level once.
		bool isFresh = true;
		// The level's saved state; none at first. The game object sets it with
		// the raw state and clears isCompressed.
		SharedByteArray blob;
		uint32_t blobSize = 0;
		// blob holds the size-prefixed zlib form of the state.
		bool isCompressed = false;

		// Compresses the blob, unless it is compressed already. Failing to is
		// FATAL "Was unable to compress level data blob for, likely out of
		// memory." (throws FatalError).
		void Compress();
		// The raw state: the blob itself (shared, not copied) when it is not
		// compressed, else a new array. A blob that does not uncompress is FATAL
		// "Could not uncompress level data blob, corrupt or out of memory."
		// (throws FatalError). The object stays as it was.
		void GetUncompressed(SharedByteArray& bytes, uint32_t& size) const;

		// The "PLeD" chunk, version 1: the mask's "TMsk" chunk, the blob size
		// and bytes as stored, then isCompressed, completed and isFresh (the
		// last from version 1 on; a version 0 chunk keeps the value held). Read
		// throws InputArchive::CorruptData ("Invalid tag", "Invalid version",
		// "Invalid bool value", "Invalid grid size", "Unexpected end of stream",
		// the blob size checked before its array is made).
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);
	};
}
