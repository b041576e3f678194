#pragma once

#include "Common/Shared/SharedByteArray.h"
#include "Game/World/ByteGrid.h"

#include <cstdint>

namespace vek
{
	// What a profile remembers of one level it visited: the level's saved
	// state (an archive that begins with "PLDT"), kept compressed between
	// visits, and its tile flags as they were when it was left.
	class PersistentLevelData
	{
	public:
		// The saved state's bytes, readable for GetBlobSize bytes. Compressed
		// data is not made yet, so the stored bytes are always the plain ones.
		const SharedByteArray& GetUncompressed() const { return blob; }
		uint32_t GetBlobSize() const { return blobSize; }

		// Until the player first leaves the level after its generation.
		bool isFresh = true;
		SharedByteArray blob;
		uint32_t blobSize = 0;
		bool isCompressed = false;
		ByteGrid exploredMask;
	};
}
