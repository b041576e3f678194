#include "Game/Entities/MovementComponent.h"

#include "Common/Shared/Random.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	void MovementComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		// Without the system's generator (a tool, a test) the spread starts
		// every walker at the beginning of its interval.
		Random* random = GetGlobalRandom();
		if (definition != nullptr && random != nullptr)
		{
			// Spread over the interval, so that entities made together do not
			// all check their ledges in the same frame.
			if (definition->checkEdgeTimer > 0.0f)
				edgeCheckTimer = definition->checkEdgeTimer * random->NextUnit();
			if (!definition->turbulence.IsZero())
				turbulencePhase = random->NextUnit();
		}
		staggerAmplitude = 0.0f;
		staggerRate = 0.0f;
		groundShake = 0.0f;
	}

	void MovementComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw8(moveInput);
		out.WriteRaw4(runSpeed);
		out.WriteBool(running);
		out.WriteBool(jumpInput);
		out.WriteBool(runInput);
		out.WriteBool(onGround);
		out.WriteBool(stepped);
		out.WriteBool(jumping);
		out.WriteBool(keepAirSpeed);
		out.WriteRaw4(jumpSpeed);
		out.WriteRaw4(knockbackTime);
		out.WriteRaw8(knockbackVelocity);
		out.WriteRaw4(knockbackCrushHardness);
		out.WriteRaw4(turbulencePhase);
		out.WriteRaw8(turbulenceOffset);
		out.WriteRaw4(moveToStartX);
		out.WriteRaw4(moveToTargetX);
		out.WriteRaw4(moveToFacing);
		out.WriteBool(movingToTarget);
		// The stuck count goes before the last x, although it follows it
		// here: stored snapshots have it so.
		out.WriteRaw4(moveToStuckFrames);
		out.WriteRaw4(moveToLastX);
	}

	void MovementComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw8(moveInput);
		in.ReadRaw4(runSpeed);
		running = in.ReadBool();
		jumpInput = in.ReadBool();
		runInput = in.ReadBool();
		onGround = in.ReadBool();
		stepped = in.ReadBool();
		jumping = in.ReadBool();
		keepAirSpeed = in.ReadBool();
		in.ReadRaw4(jumpSpeed);
		in.ReadRaw4(knockbackTime);
		in.ReadRaw8(knockbackVelocity);
		in.ReadRaw4(knockbackCrushHardness);
		in.ReadRaw4(turbulencePhase);
		in.ReadRaw8(turbulenceOffset);
		in.ReadRaw4(moveToStartX);
		in.ReadRaw4(moveToTargetX);
		in.ReadRaw4(moveToFacing);
		movingToTarget = in.ReadBool();
		in.ReadRaw4(moveToStuckFrames);
		in.ReadRaw4(moveToLastX);
	}
}
