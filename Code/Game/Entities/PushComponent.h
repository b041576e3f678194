#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/PushComponentDefinition.h"

#include <cstdint>

namespace vek
{
	// A block that slides one way when hit, stops where its ground ends in
	// front, shakes and falls when its ground goes, and eases back onto the
	// tile grid while it rests. The movement simulator runs it; the health
	// simulation reports the hits.
	//
	// Snapshot data, the same at every save level and without a version of
	// its own: hitsTaken, moveDirection x and y and fallDelay as 4 raw bytes
	// each, grounded, moving and needsSettle as bool bytes, then moveEffect as
	// a varint (20 bytes while it is 0). A bool byte above 1, a varint longer
	// than 32 bits or data ending early throws InputArchive::CorruptData.
	class PushComponent : public EntityComponent<PushComponent, PushComponentDefinition>
	{
	public:
		// Hits taken so far; the block breaks when it reaches "Hits".
		int32_t hitsTaken = 0;
		// x: the slide, -1, 0 or +1, set by a hit and cleared when a fall
		// starts; y: 1 while falling (or resting on ground), else 0.
		iVector2 moveDirection{0, 1};
		// Above 0: the shake before a fall runs; -1: falling; 0: neither.
		float fallDelay = 0.0f;
		// The block stands on ground.
		bool grounded = false;
		// Last step something else carried the block (a support body or a
		// transient velocity).
		bool moving = false;
		// A contact ended the slide this step. Unsaved.
		bool stopped = false;
		// Forces a ground check in the next pass; the level simulation sets it
		// when a tile near the block goes.
		bool needsSettle = true;
		// The effect that follows the sliding block; 0 for none.
		EntityId moveEffect = 0;

		// The centre of the tile-aligned place nearest to the block: the
		// corner of its rectangle rounded to whole tiles (halves away from
		// zero), plus half its size. World units.
		fpVector2 GetSnappedCenter() const;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
