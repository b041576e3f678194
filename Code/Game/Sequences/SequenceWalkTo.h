#pragma once

#include "Game/Sequences/Sequence.h"
#include "Common/EntitySystem/IEntityComponent.h"

namespace vek
{
	// A scripted walk to a point; the movement simulation drives it.
	// Registered as "WalkTo"; every field starts at zero, false or empty.
	class SequenceWalkTo : public Sequence
	{
	public:
		// The base part of "SeqN", then version 0 and the fields below in their
		// saved order.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// The walk was started.
		bool started = false;
		// The entity that walks (the player).
		EntityId entity = 0;
		// The horizontal position to walk to, in world units.
		float targetX = 0.0f;
		// The direction to face on arrival: -1, 1, or 0 to leave it.
		float facing = 0.0f;
		// Passed on with the walk (set before podiums and teleporters).
		bool walkFlag = false;
		// Also wait for the camera to reach the entity.
		bool waitForCamera = false;
	};
}
