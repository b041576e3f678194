/*
 * Gives a body its starting state, answers whether something is moving it, and carries its state
 * through save data. Bind has to run before LoadData: it clears motionRestored and puts back the
 * definition's gravity multiplier, both of which a snapshot load then overwrites.
 */
#include "Game/Entities/PhysicsComponent.h"

#include "Common/Shared/Random.h"

namespace vek
{
	void PhysicsComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		resting = true;
		motionRestored = false;
		if (definition != nullptr)
		{
			gravityMultiplier = definition->gravityMultiplier;
			// Without the system's generator (a tool, a test) every body
			// starts its declump interval at the beginning.
			Random* random = GetGlobalRandom();
			// An interval of 2 and a draw of 0.25 start the timer at 0.5, so bodies made together
			// get different starts.
			if (definition->declumpifyTimer > 0.0f && random != nullptr)
				declumpTimer = definition->declumpifyTimer * random->NextUnit();
		}
	}

	bool PhysicsComponent::IsMovedExternally() const
	{
		return inForceField || !motion.transientVelocity.IsZero();
	}

	bool PhysicsComponent::IsMoving() const
	{
		return !motion.pendingVelocity.IsZero();
	}

	void PhysicsComponent::SaveData(OutputArchive& out, uint8_t saveKind) const
	{
		// A level's persistent data (saveKind 0) keeps no motion; snapshots
		// do.
		if (saveKind >= 1)
		{
			out.WriteRaw8(bodyPosition);
			motion.Save(out);
			out.WriteRaw4(gravityMultiplier);
		}
		out.WriteRaw8(attachedCell);
		out.WriteVarint(ignoredEntity);
		out.WriteBool(solid);
		out.WriteBool(canBeHooked);
		out.WriteVarint(liquid);
	}

	void PhysicsComponent::LoadData(InputArchive& in, uint32_t, uint8_t saveKind)
	{
		// The saveKind must match the one used for writing: kind 0 data read as kind 1 would take
		// the attached cell's bytes for the body position.
		if (saveKind >= 1)
		{
			in.ReadRaw8(bodyPosition);
			motion.Load(in);
			in.ReadRaw4(gravityMultiplier);
			motionRestored = true;
		}
		in.ReadRaw8(attachedCell);
		ignoredEntity = in.ReadVarint();
		solid = in.ReadBool();
		canBeHooked = in.ReadBool();
		liquid = in.ReadVarint();
	}
}
