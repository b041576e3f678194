#pragma once

#include "Game/Sequences/Sequence.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// Travelling through a teleporter; the player simulation drives it.
	// Registered as "zevivav_teleport"; every field starts at zero, false or empty.
	class SequenceZevivavTeleport : public Sequence
	{
	public:
		// The base part of "SeqN", then version 0 and the fields below in their
		// saved order.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// 0 start, 1 effect, 2 hide, 3 done.
		int32_t state = 0;
		// Seconds until the state acts.
		float timer = 0.0f;
		// Where the teleporter stands.
		fpVector2 teleporterPosition{};
	};
}
