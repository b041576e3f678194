#pragma once

#include "Game/Sequences/Sequence.h"
#include "Common/EntitySystem/IEntityComponent.h"

namespace vek
{
	// A scripted steam-pack flight; the movement simulation drives it.
	// Registered as "SteamPack"; every field starts at zero, false or empty.
	class SequenceSteamPack : public Sequence
	{
	public:
		// The base part of "SeqN", then version 0 and the fields below in their
		// saved order.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// The flight was started.
		bool started = false;
		// The entity that flies.
		EntityId entity = 0;
		// Seconds left.
		float time = 0.0f;
		float acceleration = 0.0f;
		float accelerationCounter = 0.0f;
		bool overrideUpgrade = false;
	};
}
