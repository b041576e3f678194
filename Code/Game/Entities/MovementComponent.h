#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/MovementComponentDefinition.h"

#include <cstdint>
#include <limits>

namespace vek
{
	class PhysicsComponent;

	// The state of a walking, jumping character: this frame's wishes (move,
	// run, jump), what it is doing, the timers of knockback, stagger and input
	// lock, the turbulence drift and the scripted move-to walk. The movement
	// simulator runs it and turns it into the velocity of the entity's body;
	// the player simulator, behaviour nodes, earthquakes and scripts write
	// into it.
	//
	// Snapshot data: 72 bytes, always, of the fields marked saved; the others
	// keep what the component had (after a load into new entities, their
	// creation values). A bool byte above 1 or data ending early throws
	// InputArchive::CorruptData.
	class MovementComponent : public EntityComponent<MovementComponent, MovementComponentDefinition>
	{
	public:
		static constexpr float NoJumpVelocityLimit = std::numeric_limits<float>::infinity();

		// The same entity's physics component, which the type depends on.
		PhysicsComponent* physics = nullptr;

		// Requested direction this frame: x -1 left, +1 right; y -1 up, +1
		// down. Cleared by the movement simulator after every update. Saved.
		iVector2 moveInput;
		// The running speed limit; the horizontal limit is the larger of it
		// and the walking speed. Saved.
		float runSpeed = 0.0f;
		// Copied from runInput at every update. Saved.
		bool running = false;
		// Cleared after every update. Saved.
		bool jumpInput = false;
		// Moved into running and cleared at every update. Saved.
		bool runInput = false;
		// Saved.
		bool onGround = false;
		// Set after every update with a positive time step; while it is set, a
		// landing clears both it and onGround. Saved.
		bool stepped = false;
		// A jump is under way; landing and knockback clear it (EndJump).
		// Saved.
		bool jumping = false;
		// Horizontal speed above the walking speed survives in the air. Saved.
		bool keepAirSpeed = false;
		float jumpCooldown = 0.0f;
		// Time on the ground since the last landing.
		float groundTime = 0.0f;
		// Launch speed of the current jump. Saved.
		float jumpSpeed = 0.0f;
		// Multiplier of the next jump from the ground; 0 or less counts as 1.
		float jumpStrength = 0.0f;
		// The fastest the body may rise while the jump is under way, set by
		// a behaviour aiming the jump at a target below; +∞ for no limit, as
		// it becomes whenever the jump ends. Not saved.
		float jumpVelocityLimit = NoJumpVelocityLimit;
		// Countdown to the next ledge check; random on creation.
		float edgeCheckTimer = 0.0f;
		// While above 0 the move input is ignored and the velocity is the
		// knockback velocity. The three knockback fields are saved.
		float knockbackTime = 0.0f;
		fpVector2 knockbackVelocity;
		// Tile hardness up to which the knocked-back body crushes tiles.
		float knockbackCrushHardness = 0.0f;
		// Set by earthquakes.
		float staggerTime = 0.0f;
		float staggerStepTimer = 0.0f;
		float staggerAmplitude = 0.0f;
		float staggerRate = 0.0f;
		// Earthquake strength, 0 to 0.99; scales the walking speed by
		// (1 - groundShake).
		float groundShake = 0.0f;
		// While above 0 the move input is ignored.
		float inputLockTime = 0.0f;
		// Phase of the turbulence noise in [0, 1]; random on creation when the
		// definition has turbulence. Saved, as is the offset.
		float turbulencePhase = 0.0f;
		fpVector2 turbulenceOffset;
		// Multiplies the definition's walking speed.
		float speedFactor = 1.0f;
		// The scripted walk to a target x; all but moveToSnap are saved.
		float moveToStartX = 0.0f;
		float moveToTargetX = 0.0f;
		// Facing x applied when the walk ends; 0 leaves the facing alone.
		float moveToFacing = 0.0f;
		// A blocked walk still ends at the target x.
		bool moveToSnap = false;
		bool movingToTarget = false;
		// x at the last progress check.
		float moveToLastX = 0.0f;
		// Updates in a row with less than 1 unit of progress.
		int32_t moveToStuckFrames = 0;

		// The jump is over, and with it its velocity limit.
		void EndJump()
		{
			jumping = false;
			jumpVelocityLimit = NoJumpVelocityLimit;
		}

		// The pointers, then the creation step: the edge check timer and the
		// turbulence phase are drawn from the program's generator, in that
		// order, only when the definition asks for them.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
