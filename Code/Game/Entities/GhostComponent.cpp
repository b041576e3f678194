/*
 * Binds a ghost to its body, gives it a random starting direction and stores its roaming and
 * possession state in snapshots. SaveData and LoadData go through the same fields in the same
 * order with nothing between them to mark a field, so a change to one needs the same change at the
 * same place in the other.
 */
#include "Game/Entities/GhostComponent.h"

#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Random.h"
#include "Game/Entities/PhysicsComponent.h"

#include <cmath>

namespace vek
{
	namespace
	{
		// Inactive, in progress, active.
		constexpr int32_t PossessStateCount = 3;
	}

	void GhostComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		// Each bind takes a draw when a generator exists, which shifts what its later users get. A
		// LoadData afterwards replaces this heading with the saved one.
		heading = DrawHeading();
	}

	float GhostComponent::DrawHeading()
	{
		Random* random = GetGlobalRandom();
		if (random == nullptr)
			return 0.0f;
		// NextUnit reaches 1, which would give exactly 2π.
		return std::fmod(random->NextUnit() * TwoPi, TwoPi);
	}

	void GhostComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw8(roamCenter);
		out.WriteRaw8(moveTarget);
		out.WriteRaw4(heading);
		out.WriteRaw4(speedFactor);
		out.WriteRaw4(targetSpeedFactor);
		out.WriteRaw4(speedFactorRate);
		out.WriteRaw4(roamScale);
		out.WriteRaw4(moveTargetTimer);
		out.WriteRaw4(possessWaitTimer);
		out.WriteRaw4(possessMoveTime);
		out.WriteRaw4(possessTimer);
		out.WriteRaw4(possessCooldown);
		out.WriteVarint(possessTarget);
		out.WriteSignedVarint(possessState);
	}

	void GhostComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw8(roamCenter);
		in.ReadRaw8(moveTarget);
		in.ReadRaw4(heading);
		in.ReadRaw4(speedFactor);
		in.ReadRaw4(targetSpeedFactor);
		in.ReadRaw4(speedFactorRate);
		in.ReadRaw4(roamScale);
		in.ReadRaw4(moveTargetTimer);
		in.ReadRaw4(possessWaitTimer);
		in.ReadRaw4(possessMoveTime);
		in.ReadRaw4(possessTimer);
		in.ReadRaw4(possessCooldown);
		possessTarget = in.ReadVarint();
		// The count is an exclusive upper bound, so 2 is the largest state accepted; a new state
		// needs a higher count.
		in.ReadEnum(possessState, PossessStateCount);
	}
}
