#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/GhostComponentDefinition.h"

#include <array>
#include <cstdint>
#include <limits>

namespace vek
{
	class PhysicsComponent;

	// A ghost that floats around a roam area centred on its possessable object,
	// steered by its behaviour tree; it can teleport ahead of a target from the
	// target's recent velocities and possess its object for a while. The ghost
	// simulator runs it.
	//
	// Snapshot data, the same at every save level and without a version of its
	// own: roamCenter and moveTarget as 8 raw bytes each, heading, the three
	// speed factors, roamScale, moveTargetTimer and the four possession timers
	// as 4 raw bytes each, possessTarget as a varint and possessState as a
	// signed varint. The turning, steering and velocity samples are not saved.
	// Short data, an overlong varint or a state outside 0 to 2 throws
	// InputArchive::CorruptData.
	class GhostComponent : public EntityComponent<GhostComponent, GhostComponentDefinition>
	{
	public:
		static constexpr float Unset = std::numeric_limits<float>::infinity();
		static constexpr int32_t VelocitySampleCount = 8;

		// The same entity's component, which the type depends on.
		PhysicsComponent* physics = nullptr;

		// Centre of the roam area; x +∞ until the ghost's added event takes
		// the entity's bounds centre.
		fpVector2 roamCenter{Unset, Unset};
		// Where the ghost is sent; a coordinate of +∞ means nowhere.
		fpVector2 moveTarget{Unset, Unset};
		// Direction of free travel, radians in [0, 2π).
		float heading = 0.0f;
		// Signed turning speed, radians per second, and the seconds until it
		// is chosen again.
		float turnRate = 0.0f;
		float turnTimer = 0.0f;
		// Where a behaviour node steers the ghost, radians in [0, 2π), and for
		// how many seconds more.
		float steerAngle = 0.0f;
		float steerTimer = 0.0f;
		// Multiplier of the definition's speed, moving towards its target by
		// the rate per second.
		float speedFactor = 1.0f;
		float targetSpeedFactor = 1.0f;
		float speedFactorRate = 0.0f;
		// Multiplier of the definition's roam radius.
		float roamScale = 1.0f;
		// Seconds left of a pursuit of the last noise.
		float moveTargetTimer = 0.0f;
		// Seconds before the ghost moves to its object, seconds spent moving
		// to it, possession left, and the cooldown before the next one.
		float possessWaitTimer = 0.0f;
		float possessMoveTime = 0.0f;
		float possessTimer = 0.0f;
		float possessCooldown = 0.0f;
		// The possessable object this ghost belongs to; 0 for none.
		EntityId possessTarget = 0;
		// 0 inactive, 1 in progress (waiting and approaching), 2 active.
		int32_t possessState = 0;
		// The last velocities of the behaviour target, a ring; sampleIndex is
		// the slot of the next one.
		std::array<fpVector2, VelocitySampleCount> velocitySamples{};
		int32_t sampleIndex = 0;

		// Also draws a new heading from the program-wide generator.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		// The next draw of the program-wide generator as a heading in
		// [0, 2π): a draw of 1 wraps to 0, as the update wraps its sums. 0
		// when no generator exists (before the system starts).
		static float DrawHeading();

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
