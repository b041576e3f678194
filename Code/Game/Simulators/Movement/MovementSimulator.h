#pragma once

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class Entity;
	class GameWorld;
	class MovementComponent;
	class PhysicsComponent;
	class PlayerComponent;
	class PlayerMovementComponent;
	class ProjectileComponent;
	class PushComponent;
	class RoamingComponent;
	class TeleportComponent;
	class WispMovementComponent;
	struct DamageRequest;
	class SimulatorCollection;
	struct UpdateContext;

	// The movement simulator's debug switches, each off at start.
	struct MovementSimulatorSwitches
	{
		// "game cheats": the player flies through walls at 1000 units/s
		// (5000 running) and never falls.
		uint8_t noclip = 0;
		// "game debug": a text per character with its speed and state.
		uint8_t showDebugMovement = 0;
		// "game debug": the wisps' targets.
		uint8_t wispMovement = 0;
		// "game debug": the roaming pass and the walk-to ground probe.
		uint8_t roaming = 0;
	};

	// Moves the characters: everything with a MovementComponent walks, runs,
	// jumps and falls through it. Update runs before the physics and turns the
	// wishes that the player, behaviours and sequences wrote into the
	// components into velocities and accelerations of the bodies;
	// PostPhysicsUpdate runs right after the physics and caps what the step
	// produced, tests the ledges of walking actors, records the player's speed
	// history and sets the movement inputs of the animations. The other
	// simulators use the services below (knockback, ground contact, the hook
	// and the jump queries).
	//
	// The player is the entity that also has a PlayerMovementComponent. Its
	// wall glide, ladders and run trail are steps of the character update;
	// its hook, hook jump and dash too, and the steam pack with the feather
	// fall (MovementSimulatorSteamPack.cpp).
	//
	// Game update thread only; messages are logged with this simulator's files
	// as source.
	class MovementSimulator
	{
	public:
		// Process-wide, off at start.
		inline static MovementSimulatorSwitches switches;

		// The behaviour event a walking actor gets at a ledge.
		static constexpr uint32_t AtEdgeEvent = 16;
		// The categories a ledge probe looks for.
		static constexpr uint32_t HardMask = 0x3C032;
		// Bodies a character cannot glide down.
		static constexpr uint32_t NoClimbMask = 0x100;

		MovementSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~MovementSimulator();
		MovementSimulator(const MovementSimulator&) = delete;
		MovementSimulator& operator=(const MovementSimulator&) = delete;

		// Before the physics: the sequence movement, roaming, the characters,
		// push blocks, teleports and wisps, in that order, over the entities
		// of this step's update list.
		virtual void Update(const UpdateContext& time);
		// Right after the physics, over the characters the last Update walked.
		virtual void PostPhysicsUpdate(const UpdateContext& time);
		// The movement inputs of the entity's animation machines; nothing
		// without an AnimationComponent.
		void UpdateAnimationInputs(MovementComponent& movement, const fpVector2& velocity);

		// Throws the character: a MovementComponent whose definition enables
		// knockback takes the velocity for the time (and stops jumping), a
		// FlyMovementComponent always does.
		virtual void ApplyKnockback(EntityId entity, const fpVector2& velocity, float time, int32_t crushHardness);
		// The collision code sets onGround and then calls this on a landing.
		void OnGroundContact(MovementComponent& movement);
		// The player's hook projectile; 0 lets go of the one flying, which is
		// then destroyed (a new id only replaces the field).
		void SetHook(PlayerMovementComponent& player, EntityId hook, const fpVector2& direction);
		// Whether the player's hook holds on the entity; 0 asks for any entity.
		virtual bool IsHookAttached(const PlayerMovementComponent& player, EntityId entity) const;
		// The entity the living hook is stuck to; 0 for none.
		EntityId GetHookedEntity(const PlayerMovementComponent& player) const;
		bool IsHookAlive(const PlayerMovementComponent& player) const;
		// Once the reel has started, keeps only the motion along the hook
		// line; then the hook projectile returns.
		virtual void ReleaseHook(PlayerMovementComponent& player);
		// False for an entity without a MovementComponent.
		bool IsMovementLocked(EntityId entity) const;
		bool IsOnGround(EntityId entity) const;
		// On ground, or for the player still within the coyote time.
		bool CanJump(EntityId entity) const;
		// 0 at or below the walking speed, 1 from the running speed on; 0 as
		// well when the running speed is not above the walking speed.
		float GetRunFactor(const PlayerMovementComponent& player) const;
		// Limits a rising jump to (1 - jump damping) x its launch speed; true
		// when it cut the velocity.
		bool CapJumpRise(const MovementComponent& movement, fpVector2& velocity) const;
		// One step of steam thrust: the counter thrust while falling faster
		// than the threshold, the side thrust along the move input, and the
		// smoke puffs.
		void ApplySteamPackThrust(float dt, PlayerMovementComponent& player, fpVector2& acceleration,
			const fpVector2& velocity, float thrust, float counterThreshold, float counterThrust, float sideThrust);
		// A running trail stops emitting; a stopped one that has finished is
		// let go of.
		void StopRunTrail(PlayerMovementComponent& player);

		// Starts the entity's walk to the target x, turning it to the facing x
		// (0 keeps it) on arrival; snap ends a blocked walk at the target.
		// Nothing for an entity without a MovementComponent.
		void WalkTo(EntityId entity, float targetX, float facing, bool snap);
		void CancelWalkTo(EntityId entity);

		// Puts the player on the ladder under the body rectangle when up or
		// down alone is pressed and no earlier grab is still held (force
		// ignores the hold); true when the player is on a ladder afterwards.
		virtual bool TryGrabLadder(
			PlayerMovementComponent& player, const iVector2& move, const fpRect& rectangle, bool force);

		// A hit on a push block: counts it (and breaks the block at "Hits"),
		// changes its texture, and slides a block on ground away from it.
		// Minor hits and pokes do nothing.
		void OnPushBlockHit(PushComponent& block, const DamageRequest& request);
		// The removed block's move effect goes with it.
		void OnPushComponentRemoved(PushComponent& block);

		// ---- Wisp services (MovementSimulatorWisps.cpp) ----

		// Each of the two logs ERROR "Entity=<id> missing or has no
		// WispMovementComponent" and gives null when the entity has no wisp.
		virtual WispMovementComponent* WispDisappear(EntityId wisp);
		virtual WispMovementComponent* SetWispTarget(EntityId wisp, EntityId target);
		virtual void WispAppear(WispMovementComponent& wisp);
		virtual void WispAppearAt(WispMovementComponent& wisp, const fpVector2& point);
		virtual bool IsWispAtTarget(const WispMovementComponent& wisp) const;
		virtual void SetWispLookAt(EntityId wisp, EntityId other);

		// ---- Roaming, teleports and bounces (MovementSimulatorRoaming.cpp,
		// MovementSimulatorTeleports.cpp, MovementSimulatorBounces.cpp) ----

		// Sets the origin (and the random start place and facing) of a new
		// roaming actor, and draws its first pause.
		void OnRoamingComponentAdded(RoamingComponent& roaming);
		// A random teleport to a free tile near the player; false on cooldown,
		// while disabled, or when no tile qualifies (INFO "Could not find any
		// valid teleportation tiles. Aborting."). A running teleport starts
		// again.
		virtual bool Teleport(TeleportComponent& teleport);
		// A teleport to the tile of the point; only the definition's
		// "CollideWith" test can refuse it.
		virtual bool TeleportTo(const fpVector2& point, TeleportComponent& teleport);
		// Moves the entity to the middle of the tile's floor, faded out, with
		// the vanish and appear effects.
		void StartTeleport(const iVector2& tile, TeleportComponent& teleport);
		// One step of a teleport: the hold, the fade-in, the cooldown.
		void UpdateTeleport(float dt, TeleportComponent& teleport);
		// Throws the body off the object with the object's bounce velocity
		// (in the object's own frame); true when the body was thrown, and the
		// caller then marks the contact handled.
		virtual bool Bounce(PhysicsComponent& body, PhysicsComponent& object, const fpVector2& normal,
			const fpVector2& contactPoint, fpVector2 velocity);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		// The working copies of one character's update; written back at its end.
		struct Work
		{
			MovementComponent* movement = nullptr;
			PlayerMovementComponent* player = nullptr;
			PhysicsComponent* physics = nullptr;
			Entity* entity = nullptr;
			float dt = 0.0f;
			double totalTime = 0.0;
			fpVector2 position;
			fpRect bounds;
			fpVector2 velocity;
			fpVector2 acceleration;
			iVector2 move;
			bool jump = false;
			float maxWalkSpeed = 0.0f;
			float groundFriction = 0.0f;
			float wallFriction = 0.0f;
			float gravityMultiplier = 1.0f;
			float airResistance = 0.0f;
			bool jumpedThisStep = false;
			bool cheatFlight = false;
		};

		// The passes of Update that serve other components; their steps come
		// with those components' own code.
		// Drives the current "WalkTo" and "SteamPack" sequences.
		void UpdateSequenceMovement(float dt);
		void UpdateRoaming(float dt);
		void UpdatePushBlocks(float dt);
		void UpdatePushBlock(PushComponent& block, float dt);
		// The ground check: the barrier at a ledge ahead, the tile crushed
		// under the trailing edge, landing or the start of a fall.
		void SettlePushBlock(PushComponent& block, PhysicsComponent& physics, float left, float w, float bottom);
		// The effect and sound loop that follow a sliding block.
		void UpdatePushMoveEffect(PushComponent& block, const fpVector2& foot);
		void UpdateTeleports(float dt);
		void UpdateWisps(float dt);
		void UpdateWisp(WispMovementComponent& wisp, float dt);
		void UpdateRoamer(RoamingComponent& roaming, float dt, const fpRect& nearPlayer);
		// The tile scan of a random teleport: candidates with walk room go to
		// preferred, the others to fallback.
		void CollectTeleportTiles(const TeleportComponent& teleport, std::vector<iVector2>& preferred,
			std::vector<iVector2>& fallback);

		// One character's update, steps in order.
		void UpdateCharacter(MovementComponent& movement, const UpdateContext& time);
		void UpdateWalkTo(Work& work);
		void ApplyStillWhenMoved(Work& work);
		void UpdateKnockbackAndFacing(Work& work);
		void UpdateRisingJumpEnd(Work& work);
		void UpdateAirAndWallTime(Work& work);
		void UpdateWalkingAcceleration(Work& work);
		void UpdateJump(Work& work);
		void UpdateJumpCut(Work& work);
		void UpdateTurbulence(Work& work);
		void UpdateFriction(Work& work);
		void UpdateGravity(Work& work);
		void WriteBack(Work& work);
		void UpdateStagger(Work& work);
		void DrawDebugText(const Work& work);

		// The player-only steps.
		// The wall glide's effects, sound loop and rumble.
		void UpdateWallGlide(Work& work);
		// The hook: hanging while it flies, the pull and the line correction
		// once it holds, the release; then the hook jump and the dash.
		void UpdateHook(Work& work);
		void PullTowardsHook(Work& work, const Entity& hookEntity, const ProjectileComponent& projectile);
		void UpdateHookJump(Work& work, bool hasProjectile);
		void UpdateDash(Work& work);
		// ReleaseHook on the working velocity.
		void ReleaseHookInStep(Work& work);
		// Hits the actors and golems the player swept through since the last
		// physics step.
		void RequestSweptDamage(const Work& work);
		// Where the charge stands between "HookJumpChargeMin" (0) and
		// "HookJumpChargeMax" (1); 0 when the tuning allows no hook jump.
		static float HookJumpChargeRatio(const PlayerMovementComponent& player);
		// Grabbing, climbing and leaving ladders.
		void UpdateLadder(Work& work);
		// Starts, burns and pays for the steam pack, hovers on empty with the
		// feather fall, and applies a sequence's scripted thrust.
		void UpdateSteamPack(Work& work);
		// The dust trail while running on the ground.
		void UpdateRunTrail(Work& work);

		// Whether the wall beside the player lets it jump; breaks the solid
		// sinkstone tiles of that column either way.
		bool TestWallJumpTiles(const Work& work);
		// The running ratio of the speed history.
		float RunningRatio(const PlayerMovementComponent& player) const;
		int32_t GetUpgradeTier(mapped_const_string_ref name) const;
		void UpdatePostPhysics(MovementComponent& movement, float dt);
		void RecordSpeedHistory();

		// Refilled by every Update, walked again by the PostPhysicsUpdate of
		// the same step; from the pooled lists, so a warm step allocates
		// nothing for it.
		ComponentListHandle movementList_;
		std::vector<PhysicsComponent*> ladderQueryBuffer_;
		// The teleport scan's lists, kept so that a warm scan allocates nothing.
		std::vector<iVector2> teleportPreferred_;
		std::vector<iVector2> teleportFallback_;
		std::vector<fpRect> teleportKeepOut_;
		std::vector<EventConnection> connections_;
		// The player's position as its last physics step began.
		fpVector2 playerStepStart_;
		EntityId playerStepStartId_ = 0;
		double elapsedTime_ = 0.0;
	};
}
