/*
 * Resolves the player's four-way direction, swaps the hook and stores the movement state. Bind
 * comes first, as SetHook takes the release time from the definition. The direction depends on the
 * calls before it, because lastDirection carries over from one update to the next. Loading writes
 * the hook fields directly and leaves the steering state alone.
 */
#include "Game/Entities/PlayerMovementComponent.h"

#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	void PlayerMovementComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		movement = system.GetComponent<MovementComponent>(id);
		// At the full fadeout time the gauge's opacity, 1 - fade / fadeout time, is 0, so it
		// starts hidden.
		steampackGaugeFade = definition ? definition->steamPackFadeoutTime : 0.0f;
	}

	// Holding right sets both directions to (1, 0). Adding up, y -1, matches the last x and gives
	// (0, -1), while lastDirection stays (1, 0), so the next update gives the same. If the
	// diagonal matches the last direction on neither axis, such as (-1, -1) after (1, 0),
	// fourWayDirection keeps its previous value.
	void PlayerMovementComponent::UpdateFourWayDirection(const iVector2& moveInput, const fpVector2& facing)
	{
		const int32_t x = moveInput.x;
		const int32_t y = moveInput.y;
		if (x != 0 && y == 0)
		{
			fourWayDirection = {x, 0};
			lastDirection = fourWayDirection;
		}
		else if (x != 0)
		{
			// The last direction is kept, so that a held diagonal keeps the
			// direction it turned to.
			if (x == lastDirection.x)
				fourWayDirection = {0, y};
			else if (y == lastDirection.y)
				fourWayDirection = {x, 0};
		}
		else if (y != 0)
		{
			fourWayDirection = {0, y};
			lastDirection = fourWayDirection;
		}
		else
		{
			// A facing of (0, 0) resolves to left, as its x is not above 0.
			if (facing.y == 0.0f)
				fourWayDirection = {facing.x > 0.0f ? 1 : -1, 0};
			else
				fourWayDirection = {0, facing.y > 0.0f ? 1 : -1};
			// Remembered as if it had been pressed: facing right and then pressing right and down
			// together turns to (0, 1).
			lastDirection = fourWayDirection;
		}
	}

	void PlayerMovementComponent::SetHook(EntityId hookId, const fpVector2& direction, EntitySystem& system)
	{
		if (hook != 0 && hookId == 0)
		{
			// An entity already gone (or queued) needs nothing more.
			if (Entity* old = system.GetComponent<Entity>(hook))
			{
				// The cause is written before the removal, while the pointer is still good.
				old->removalCause = 2;
				system.RemoveEntity(hook);
			}
		}
		hook = hookId;
		hookDirection = direction;
		hookTime = 0.0f;
		steeringErrors = {};
		steeringOutput = 0.0f;
		hookLock = false;
		hookAttached = false;
		hookReached = false;
		// When the hook is let go these four keep their values, so a hook jump that follows still
		// has its charge and direction.
		if (hookId != 0)
		{
			hookUsed = false;
			hookReleaseTimer = definition ? definition->hookReleaseTime : 0.0f;
			hookJumpCharge = 0.0f;
			// A hook shot along (0.6, -0.8) gives a jump along (-0.6, 0.8).
			hookJumpDirection = {-direction.x, -direction.y};
		}
	}

	void PlayerMovementComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw4(wallJumpCooldown);
		out.WriteRaw4(airTime);
		out.WriteRaw4(wallReleaseTime);
		out.WriteRaw4(jumpBuffer);
		out.WriteRaw4(wallJumpDirection);
		out.WriteBool(jumpHeld);
		out.WriteRaw24(speedHistory);
		out.WriteRaw4(speedHistoryIndex);
		out.WriteRaw4(speedHistoryResetTimer);
		out.WriteRaw4(wallSide);
		out.WriteVarint(ladder);
		out.WriteVarint(hook);
		out.WriteRaw8(hookDirection);
		out.WriteRaw4(hookTime);
		out.WriteRaw4(hookReleaseTimer);
		out.WriteBool(hookUsed);
		out.WriteBool(hookAttached);
		out.WriteRaw4(airJumps);
		out.WriteBool(movementDisabled);
		out.WriteRaw8(pushDirection);
		out.WriteRaw4(pushTimer);
		out.WriteBool(steampackInput);
		out.WriteRaw4(steampackHoldTime);
	}

	void PlayerMovementComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw4(wallJumpCooldown);
		in.ReadRaw4(airTime);
		in.ReadRaw4(wallReleaseTime);
		in.ReadRaw4(jumpBuffer);
		in.ReadRaw4(wallJumpDirection);
		jumpHeld = in.ReadBool();
		// Six floats of 4 bytes fill the 24 exactly; another ring length would need another call
		// here and in SaveData, and would change the stored layout.
		in.ReadRaw24(speedHistory);
		in.ReadRaw4(speedHistoryIndex);
		// The movement simulator writes the ring at this slot: a slot outside
		// it, which no writer makes, must not reach that write.
		in.Check(speedHistoryIndex >= 0 && speedHistoryIndex < static_cast<int32_t>(speedHistory.size()),
			"Invalid speed history index");
		in.ReadRaw4(speedHistoryResetTimer);
		in.ReadRaw4(wallSide);
		ladder = in.ReadVarint();
		// Assigned directly because SetHook, given a stored 0, would remove the entity of a hook
		// held before the load.
		hook = in.ReadVarint();
		in.ReadRaw8(hookDirection);
		in.ReadRaw4(hookTime);
		in.ReadRaw4(hookReleaseTimer);
		hookUsed = in.ReadBool();
		hookAttached = in.ReadBool();
		in.ReadRaw4(airJumps);
		movementDisabled = in.ReadBool();
		in.ReadRaw8(pushDirection);
		in.ReadRaw4(pushTimer);
		steampackInput = in.ReadBool();
		in.ReadRaw4(steampackHoldTime);
	}
}
