#pragma once

#include "Game/Sequences/Sequence.h"

#include <cstdint>

namespace vek
{
	// The player's death: the flash, the banner, the popup and the fade; the player simulation drives it.
	// Registered as "Death"; every field starts at zero, false or empty.
	class SequenceDeath : public Sequence
	{
	public:
		// The base part of "SeqN", then version 0 and the fields below in their
		// saved order.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// 0 none, 1 explosion_done, 2 banner, 3 banner_finish, 4 popup, 5 popup_wait, 6 fade, 7, 8 done.
		int32_t state = 0;
		// Seconds until the state acts.
		float timer = 0.0f;
		// Seconds left of the death flash.
		float flashTime = 0.0f;
		// Seconds left of the death banner.
		float bannerTime = 0.0f;
		// The player shortened the banner.
		bool bannerSkipped = false;
		// The death penalty has been applied.
		bool penaltyApplied = false;
		// What the death cost: 0 none, 1 some, 2 all.
		int32_t penalty = 0;
	};
}
