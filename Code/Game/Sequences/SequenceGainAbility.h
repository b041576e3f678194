#pragma once

#include "Game/Sequences/Sequence.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <string>

namespace vek
{
	// Gaining an upgrade at its podium; the interactable simulation drives it.
	// Registered as "gain_ability"; every field starts at zero, false or empty.
	class SequenceGainAbility : public Sequence
	{
	public:
		// The base part of "SeqN", then version 0 and the fields below in their
		// saved order.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// The upgrade to give.
		std::string ability;
		// Where the player is placed.
		fpVector2 position{};
		// 0 initialize, 1 reposition, 2 device_activate, 3 device_active, 4 device_deactivate, 5 gain_ability, 6 done.
		int32_t state = 0;
		// Seconds until the state acts.
		float timer = 0.0f;
		// The podium's entity.
		EntityId podiumEntity = 0;
		// The device entity linked to the podium.
		EntityId linkedEntity = 0;
	};
}
