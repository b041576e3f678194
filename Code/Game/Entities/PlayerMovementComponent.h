#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vek
{
	class MovementComponent;
	class ParticleEffect;
	class PhysicsComponent;

	// The state of the player character's moves on top of plain walking and
	// jumping: jump forgiveness and holding, the four-way and control
	// directions, wall gliding and wall jumps, ladders, the hook with its
	// steering controller, the steampack with its smoke, refill and gauge
	// timers, the slayer and pushes. The movement and player simulators run
	// it. Timers are in seconds and count down to 0 unless said otherwise.
	// The steam tank named below is the player's steam level, a fraction
	// kept in the game state, not here.
	//
	// Snapshot data: 97 fixed bytes plus the ladder and hook ids as varints,
	// so 99 to 107 bytes, no version of its own; the unsaved fields keep what
	// the component had. A bool byte above 1, a varint longer than 32 bits, a
	// speed history slot outside 0 to 5 or data ending early throws
	// InputArchive::CorruptData.
	class PlayerMovementComponent : public EntityComponent<PlayerMovementComponent, PlayerMovementComponentDefinition>
	{
	public:
		// The steering controller runs at the fixed update rate whatever the
		// frame rate.
		static constexpr float SteeringTimeStep = 1.0f / 60.0f;

		// The same entity's components, which the type depends on.
		PhysicsComponent* physics = nullptr;
		MovementComponent* movement = nullptr;

		// Set to WallJumpCooldown by a wall jump; while above 0, move input
		// towards the wall-jump direction is dropped. Saved.
		float wallJumpCooldown = 0.0f;
		// Grows while off the ground and off ladders, else 0; a bounce adds
		// 1, as does a jump request on a wall without wall jumps or while the
		// steampack burns. Saved.
		float airTime = 0.0f;
		// Grows while away from a wall, 0 when leaving one; a wall jump stays
		// possible while it is below WallJumpForgivenessTime. Saved.
		float wallReleaseTime = 0.0f;
		// Set to JumpHoldTime when the jump comes while none is possible; the
		// jump counts as requested while it runs. Saved.
		float jumpBuffer = 0.0f;
		// -1 or +1, away from the wall of the last wall jump. Saved.
		int32_t wallJumpDirection = 0;
		// The jump input is held this update (the player simulator sets it,
		// the movement simulator clears it); while clear, a rise faster than
		// HighJumpCap is capped. Saved.
		bool jumpHeld = false;
		// The last six horizontal speeds, one per update; a ring. Saved.
		std::array<float, 6> speedHistory{};
		// The slot of the next entry, 0 to 5. Saved.
		int32_t speedHistoryIndex = 0;
		// Set to ResetSpeedHistoryCooldown; no entries while it runs. Saved.
		float speedHistoryResetTimer = 0.0f;
		// -1, 0 or +1: the wall the entity glides on, set by the collision
		// code and reset at the end of every update. Saved.
		int32_t wallSide = 0;
		// The wall side of the previous update.
		int32_t previousWallSide = 0;
		// Spacing of the wall-slide effects and rumbles.
		float wallSlideEffectTimer = 0.0f;
		float wallSlideRumbleTimer = 0.0f;
		// The four-way (aim) direction resolved from the move input at every
		// player update, and the last single-axis direction that resolves
		// diagonal input (UpdateFourWayDirection).
		iVector2 fourWayDirection{1, 0};
		iVector2 lastDirection{1, 0};
		// The direction controls of this update: x -1, 0 or +1; y -1 up, +1
		// down. Written by the player simulator at every update.
		iVector2 controlDirection;
		// The vertical input (-1 or +1) held at the last ladder grab; kept
		// when a grab came without one.
		int32_t ladderGrabDirection = 0;
		// The ladder climbed; 0 for none. Saved.
		EntityId ladder = 0;
		// Set by a grab with vertical input, cleared when that input is
		// released; a new grab needs it clear.
		bool ladderGrabLatch = false;
		// The hook projectile fired by the entity; 0 for none. Saved.
		EntityId hook = 0;
		// The direction the hook was shot in. Saved.
		fpVector2 hookDirection;
		// Time the hook has pulled; 0 when a hook is set. Saved.
		float hookTime = 0.0f;
		// HookReleaseTime when a hook is fired; runs down while the hook
		// projectile exists, 0 once the entity reaches the hook. Saved.
		float hookReleaseTimer = 0.0f;
		// Reached a hook shot with a horizontal part: the first later update
		// without a holding hook resets the air jumps and clears it. Saved.
		bool hookUsed = false;
		// The hook holds; the attach sound plays on the change only. Saved.
		bool hookAttached = false;
		// The entity has arrived at the hook.
		bool hookReached = false;
		// Set by the collision code: the next steering step is skipped once.
		bool skipHookSteering = false;
		// A hard wall that is not a tile or the world's edge was touched this
		// step; the collision code ors it in.
		bool touchedHardWall = false;
		// While set, walls give no glide and do not end a fall.
		bool climbingDisabled = false;
		// While set, a fall against a wall with the feet just below a tile
		// row's bottom lifts the entity onto that row instead of stopping it.
		bool gapClimb = false;
		// While above 0, every solid contact breaks the tiles under the
		// entity's bounds, hit from this direction.
		float breakingTime = 0.0f;
		fpVector2 breakingDirection;
		// Grows while a hook jump is charged, up to HookJumpChargeMax.
		float hookJumpCharge = 0.0f;
		// Spacing of the smoke puffs while a hook jump is charged.
		float hookChargeSmokeTimer = 0.0f;
		// The opposite of the hook direction: a hook jump's velocity is this
		// times HookJumpSpeed.
		fpVector2 hookJumpDirection;
		// Time left of a hook jump.
		float hookJumpTime = 0.0f;
		// The dust trail behind the running player, shared with the world's
		// particle handler, which lets it go once this reference is dropped.
		std::shared_ptr<ParticleEffect> runTrailEffect;
		// Running on the ground in the facing direction faster than the
		// trail's speed.
		bool runTrailActive = false;
		// Set by a bounce, cleared by the player simulator at every update;
		// counts as a resting contact for the steampack refill.
		bool bounced = false;
		bool steampackActive = false;
		// The slow scripted descent under the steam pack runs this update.
		bool featherFalling = false;
		// A scripted flight asks for the feather fall, with or without the
		// upgrade, at its own thrust and counter thrust. Unsaved: the flight
		// asks again when the level comes back.
		bool featherFallRequest = false;
		bool featherFallWithoutUpgrade = false;
		float featherFallAcceleration = 0.0f;
		float featherFallCounterAcceleration = 0.0f;
		// Thrust was applied this update.
		bool steampackThrusting = false;
		// The tank ran dry while burning; cleared when the steampack starts
		// with steam in the tank.
		bool steampackOverheated = false;
		// Grows while burning, held at SteamPackCostDelay, after which water
		// and diesel are paid every update; shrinks on the ground or a wall.
		float steampackTime = 0.0f;
		// Spacing of the smoke puffs while thrusting.
		float steampackSmokeTimer = 0.0f;
		// Grows while the steampack is off and resting (or in the air with
		// the in-air cooling upgrade); the tank refills once it reaches the
		// refresh delay.
		float steampackRefillTimer = 0.0f;
		// Grows up to SteamPackFadeoutTime while the steampack is off and the
		// tank is full; the gauge is drawn with opacity 1 - fade / fadeout
		// time. Starts fully faded.
		float steampackGaugeFade = 0.0f;
		// Set to WallJumpSteampackCooldown by a wall jump.
		float steampackLock = 0.0f;
		// SlayerActiveTime in every player update with the slayer on; the
		// slayer stays on while it runs.
		float slayerTimer = 0.0f;
		// Mid-air jumps used since the last landing. Saved.
		int32_t airJumps = 0;
		// The movement simulator leaves the entity alone. Saved.
		bool movementDisabled = false;
		// The dash, which the attack code starts: while the push timer runs
		// the velocity is this direction times 2000; when it runs out, once
		// times 500, and it is cleared. Saved.
		iVector2 pushDirection;
		float pushTimer = 0.0f;
		// The steampack is requested. Saved.
		bool steampackInput = false;
		bool steampackStarted = false;
		// Time the jump input has been held in the air; the steampack input
		// is set once it reaches SteamPackTimeActivationThreshold. Saved.
		float steampackHoldTime = 0.0f;
		// The scripted steampack of a sequence step: requested; applied in
		// this update; applies without the "steampack" upgrade.
		bool scriptedSteampackRequested = false;
		bool scriptedSteampackApplied = false;
		bool scriptedSteampackWithoutUpgrade = false;
		// The step's two thrust values, handed to the thrust step.
		std::array<float, 2> scriptedSteampackValues{};
		// Time in a force field spent moving against the force and the
		// velocity; 0 outside one.
		float forcePushTime = 0.0f;
		// A behaviour node fired the hook with its lock: move and jump input
		// count as none until the hook holds or is released.
		bool hookLock = false;
		// Proportional, integral and derivative gains of the hook steering
		// controller, copied from the definition at every steering step.
		std::array<float, 3> steeringGains{};
		float steeringTimeStep = SteeringTimeStep;
		// The error across the hook line now, one step and two steps ago.
		std::array<float, 3> steeringErrors{};
		// The controller's accumulated output.
		float steeringOutput = 0.0f;
		// The wall touched is a body (block, automaton, golem, static solid
		// or spring) rather than tiles; cleared at the end of every update.
		bool objectWall = false;

		// The pointers, then the gauge starts fully faded.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		// Resolves the four-way direction from this update's move input (each
		// part -1, 0 or +1) and the entity's facing. A single axis sets both
		// directions. On a diagonal, the axis that was not held alone last
		// wins, so adding a second direction turns towards it, and the last
		// direction stays, so the result holds while the diagonal does. No
		// input points along the facing's main axis.
		void UpdateFourWayDirection(const iVector2& moveInput, const fpVector2& facing);

		// Sets the hook projectile: a new one when hookId is not 0, none when
		// it is (a hook jump starting). Letting go of a held hook kills it
		// (removalCause 2) and removes it from the system; a new id replaces
		// the old one without touching its entity. Either way the hook state
		// and the steering controller start afresh.
		void SetHook(EntityId hookId, const fpVector2& direction, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
