/*
 * Holds the step rules for walking, jumping, knockback and friction. The methods pass one Work
 * along and change its move, velocity, acceleration and friction, while timers and flags that
 * outlast the step stay on the components. Scripted walks, moving supports, knockback and locks
 * alter move, so they have to run before the methods that turn it into acceleration, jumps and
 * friction. UpdateFriction also reads the jumpedThisStep that UpdateJump sets.
 * UpdateAirAndWallTime, UpdateJumpCut and TestWallJumpTiles require work.player.
 */
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/SimplexNoise.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Movement/MovementNames.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/World/Level/GridAccess.h"
#include "Game/World/Tileset.h"

#include <cmath>

namespace vek
{
	namespace
	{
		int32_t SignOf(float value)
		{
			return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
		}

		fpVector2 Normalised(const fpVector2& v)
		{
			const float length = std::sqrt(v.x * v.x + v.y * v.y);
			// A zero vector stays zero instead of being divided by its length.
			return length > 0.0f ? fpVector2{v.x / length, v.y / length} : fpVector2{0.0f, 0.0f};
		}

		// Keeps a drift inside the offset's bounds: what would carry the offset
		// past max is taken off the drift.
		float ClampDrift(float drift, float max, float& offset)
		{
			// A max of 0 means no bound, and the offset is then not tracked.
			if (max == 0.0f)
				return drift;
			// With a max of 10, an offset of 8 and a drift of 5 the sum is 13, so the drift is cut
			// to 2 and the offset rests at 10. The sign of max does not matter.
			offset += drift;
			const float limit = std::fabs(max);
			if (offset > limit)
			{
				drift -= offset - limit;
				offset = limit;
			}
			else if (offset < -limit)
			{
				drift -= offset + limit;
				offset = -limit;
			}
			return drift;
		}
	}

	void MovementSimulator::UpdateWalkTo(Work& work)
	{
		MovementComponent& movement = *work.movement;
		if (!movement.movingToTarget)
			return;
		const float x = work.position.x;
		// The direction comes from the start and not from the current position, so that going past
		// the target can be told from approaching it.
		const int32_t d = SignOf(movement.moveToTargetX - movement.moveToStartX);
		// The last position moves on only after a full unit, so slow progress adds up over several
		// frames and still resets the count.
		if (std::fabs(movement.moveToLastX - x) >= 1.0f)
		{
			movement.moveToLastX = x;
			movement.moveToStuckFrames = 0;
		}
		else
			++movement.moveToStuckFrames;

		const float left = x + work.bounds.x;
		const float bottom = work.position.y + work.bounds.y + work.bounds.height;
		// A box of one unit just beyond the leading foot and just below it, which asks whether
		// there is ground to step on.
		const fpRect probe =
			d > 0 ? fpRect{left + work.bounds.width, bottom, 1.0f, 1.0f} : fpRect{left - 1.0f, bottom, 1.0f, 1.0f};
		const bool hits = collection.GetPhysicsSimulator().TestArea(work.physics->definition->collideWith, probe);
		if (switches.roaming)
			GetDebugDraw().AddFill(probe, 0.0f,
				hits ? Color32{0x00, 0xFF, 0x00, 0xFF} : Color32{0xFF, 0x00, 0x00, 0xFF});
		// The walk gives up at a ledge, or after 20 frames in a row with less than one unit of
		// progress.
		const bool blocked = !(movement.moveToStuckFrames < 20 && hits);

		// Starting at 300 for a target of 500, d is 1 and an x of 505 gives -5, so the walk ends.
		// Coming from 700, d is -1 and the same x gives 5, so it goes on.
		if (d == 0 || (movement.moveToTargetX - x) * float(d) <= 0.0f || blocked)
		{
			movement.movingToTarget = false;
			work.move = iVector2{0, 0};
			work.velocity.x = 0.0f;
			EntitySimulator& entities = collection.GetEntitySimulator();
			// An arrival is put exactly on the target. A blocked walk is moved there only if
			// snapping was asked for and otherwise stays where it stopped.
			if (!blocked || movement.moveToSnap)
				entities.SetPosition(*work.entity, fpVector2{movement.moveToTargetX, work.position.y});
			if (movement.moveToFacing != 0.0f)
				entities.SetDirection(*work.entity, Normalised(fpVector2{movement.moveToFacing, 0.0f}));
			return;
		}
		// Replaces whatever input there was, including the vertical part.
		work.move = iVector2{d, 0};
	}

	void MovementSimulator::ApplyStillWhenMoved(Work& work)
	{
		if (!work.movement->definition->stillWhenMoved)
			return;
		// The entity drops its own input while something else carries it, be it an outside push or
		// a support in motion. The physicalObject must exist here.
		bool moved = work.physics->IsMovedExternally();
		if (const PhysicalObject* support = work.physics->physicalObject->supportObject;
			!moved && support && support->motion)
			moved = support->motion->velocity.x != 0.0f || support->motion->velocity.y != 0.0f;
		if (moved)
			work.move = iVector2{0, 0};
	}

	void MovementSimulator::UpdateKnockbackAndFacing(Work& work)
	{
		MovementComponent& movement = *work.movement;
		if (movement.knockbackTime > 0.0f)
		{
			// The velocity is written anew on each step of the knockback, so friction and gravity
			// do not wear it down before the time is up.
			work.velocity = movement.knockbackVelocity;
			work.move = iVector2{0, 0};
			movement.knockbackTime -= work.dt;
			// The player is not thrown higher than the game allows.
			const Constants* constants = Constants::Current;
			// Applied on the step that ends the knockback: with a maximum of 900, a rise of -1200
			// leaves the player with -900.
			if (movement.knockbackTime <= 0.0f && constants && work.entity->id == world.levelState.playerId &&
				work.velocity.y < -constants->knockbackMaxUpwardSpeed)
				work.velocity.y = -constants->knockbackMaxUpwardSpeed;
		}
		if (movement.inputLockTime > 0.0f)
		{
			// The step that brings the lock down to 0 still ignores the input.
			movement.inputLockTime = std::max(0.0f, movement.inputLockTime - work.dt);
			work.move = iVector2{0, 0};
		}

		const fpVector2& current = work.entity->direction;
		// Without horizontal input the facing keeps its x, so looking up while facing right gives
		// (1, -1), normalised to about (0.71, -0.71).
		fpVector2 wish{work.move.x != 0 ? float(work.move.x) : current.x, float(work.move.y)};
		if (wish.x == 0.0f && wish.y == 0.0f)
			wish = current;
		collection.GetEntitySimulator().SetDirection(*work.entity, Normalised(wish));

		// wallJumpDirection points back at the wall just left. This comes after the facing is set,
		// so the player can turn to the wall during the cooldown but not steer into it.
		if (work.player && work.player->wallJumpCooldown > 0.0f && work.move.x != 0 &&
			SignOf(float(work.move.x)) == SignOf(float(work.player->wallJumpDirection)))
			work.move.x = 0;
	}

	void MovementSimulator::UpdateRisingJumpEnd(Work& work)
	{
		MovementComponent& movement = *work.movement;
		// A velocity of exactly 0 counts as the top of the jump and ends it.
		if (!movement.jumping || work.velocity.y < 0.0f)
			return;
		movement.EndJump();
		if (work.player)
			work.player->speedHistoryResetTimer = work.player->definition->resetSpeedHistoryCooldown;
	}

	void MovementSimulator::UpdateAirAndWallTime(Work& work)
	{
		PlayerMovementComponent& player = *work.player;
		const MovementComponent& movement = *work.movement;
		// A ladder counts as ground, so the jump grace in CanJump begins on leaving either.
		if (movement.onGround || player.ladder != 0)
			player.airTime = 0.0f;
		else
			player.airTime += work.dt;
		// Letting go of the wall or pushing away from it ends the wall time's
		// grace at once.
		if (player.wallSide == 0 && player.previousWallSide != 0 && player.wallJumpCooldown <= 0.0f &&
			!movement.onGround && (work.move.x == 0 || work.move.x == player.previousWallSide))
			player.wallReleaseTime = 0.0f;
		if (player.wallSide != 0)
			player.airJumps = 0;
	}

	void MovementSimulator::UpdateWalkingAcceleration(Work& work)
	{
		MovementComponent& movement = *work.movement;
		// The request is used up here and has to be set again before each step for the run to go
		// on.
		movement.running = movement.runInput;
		movement.runInput = false;
		// The push thins out with speed: at a maxWalkSpeed of 500, a speed of 200 gives 1, 400
		// gives 0.4 and 600 gives 0.19. Turning round is decided before these.
		float factor = 1.0f;
		if (!movement.definition->disableMovementFactors)
		{
			const float vx = work.velocity.x;
			const bool turning = vx != 0.0f && work.move.x != 0 && SignOf(vx) != SignOf(float(work.move.x));
			// While hook momentum lasts, steering along the motion adds nothing and steering
			// against it only brakes gently.
			if (movement.keepAirSpeed)
				factor = turning ? 0.45f : 0.0f;
			else if (turning)
			{
				factor = 4.0f;
				const PhysicsComponent& physics = *work.physics;
				// Turning the way a force field pushes is twice as strong as a normal turn.
				if (physics.inForceField && SignOf(float(work.move.x)) == SignOf(Normalised(physics.force).x))
					factor = 8.0f;
			}
			else if (std::fabs(vx) > work.maxWalkSpeed)
				factor = 0.19f;
			else if (std::fabs(vx) > 0.6f * work.maxWalkSpeed)
				factor = 0.4f;
		}
		// Carrying something scales the acceleration on top of the factor chosen above.
		if (const PlayerComponent* carrier = movement.GetSiblingComponent<PlayerComponent>();
			carrier && carrier->carrying)
			factor *= carrier->walkSpeedMultiplier;
		work.acceleration.x = float(work.move.x) * movement.definition->walkAcceleration * factor;
		// The player rises only by thrust.
		if (work.player)
			work.acceleration.y = 0.0f;
	}

	void MovementSimulator::UpdateJump(Work& work)
	{
		MovementComponent& movement = *work.movement;
		const MovementComponentDefinition& definition = *movement.definition;
		if (!work.jump || movement.jumpCooldown > 0.0f)
			return;
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		LevelState& level = world.levelState;
		PlayerMovementComponent* player = work.player;
		if (player)
		{
			const PlayerMovementComponentDefinition& tuning = *player->definition;
			// The tile test has a side effect, damage to sinkstone, and runs only when there is a
			// wall beside the player.
			const bool wallAllows = player->wallSide == 0 || TestWallJumpTiles(work);
			if (player->steampackActive || !wallAllows)
			{
				// A refused jump moves both times on by 1, which closes any grace period shorter
				// than that.
				player->wallReleaseTime += 1.0f;
				player->airTime += 1.0f;
				return;
			}
			const bool inLiquid = work.physics->liquid != 0;
			fpVector2 direction{0.0f, -1.0f};
			// Away from the wall and up: a wallSide of 1 with a wallJumpComponentY of 1 gives
			// about (0.71, -0.71). In a liquid or on the ground the jump goes straight up.
			if (!inLiquid && player->wallSide != 0 && !movement.onGround)
				direction = Normalised(fpVector2{float(player->wallSide), -tuning.wallJumpComponentY});
			// Holds while a wall is touched and for a short time after: a release time of 0.05
			// passes a forgiveness of 0.1.
			const bool wallJump = !(player->wallSide == 0 && player->wallReleaseTime >= tuning.wallJumpForgivenessTime);
			bool canJump = CanJump(work.entity->id);
			// The air jump is spent only when ground, grace, ladder and wall have all failed to
			// allow a jump.
			if (!canJump && player->ladder == 0 && !wallJump && player->airJumps < 1 &&
				GetUpgradeTier(MovementNames::DoubleJump()) > 0)
			{
				++player->airJumps;
				canJump = true;
			}
			if (player->ladder != 0)
				canJump = true;
			if (wallJump)
				player->steampackHoldTime = 0.0f;
			if (!inLiquid && !wallJump && !canJump)
			{
				// The request waits while the button stays held.
				if (player->jumpBuffer <= 0.0f)
					player->jumpBuffer = tuning.jumpHoldTime;
				return;
			}
			// A full run adds up to 40 percent: a jumpSpeed of 1000 becomes 1400, or 1200 with a
			// groundShake of 0.5. A liquid gives the plain speed.
			const float speed = inLiquid
				? definition.jumpSpeed
				: definition.jumpSpeed * ((1.0f - movement.groundShake) * RunningRatio(*player) * 0.4f + 1.0f);
			const fpVector2 velocity{direction.x * speed, direction.y * speed};
			// CapJumpRise limits the rise by this value, so it has to match the impulse given.
			movement.jumpSpeed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
			physics.AddImpulse(velocity, *work.physics);
			// In a liquid the jump happens even when canJump is false, but then without a sound.
			if (!inLiquid || canJump)
				level.QueueFlatSound(definition.jumpSound);
			if (wallJump && !inLiquid)
			{
				player->steampackLock = tuning.wallJumpSteampackCooldown;
				// After a jump in the grace period wallSide is 0, and so no steering is held back.
				player->wallJumpDirection = -player->wallSide;
				player->wallJumpCooldown = tuning.wallJumpCooldown;
				player->wallReleaseTime += 1.0f;
			}
			player->jumpBuffer = 0.0f;
		}
		else
		{
			// Without a player component there is no grace period, buffer or air jump.
			if (!IsOnGround(work.entity->id))
				return;
			// A jumpStrength of 0 means full strength. It serves one jump and is cleared below.
			const float speed = definition.jumpSpeed * (movement.jumpStrength > 0.0f ? movement.jumpStrength : 1.0f);
			movement.jumpStrength = 0.0f;
			movement.jumpSpeed = speed;
			physics.AddImpulse(fpVector2{0.0f, -speed}, *work.physics);
			if (!definition.jumpSound.empty())
			{
				LevelState::AudioRequest request;
				request.cue = definition.jumpSound;
				request.position = fpVector2{work.position.x + work.bounds.x + work.bounds.width * 0.5f,
					work.position.y + work.bounds.y + work.bounds.height * 0.5f};
				level.QueueAudioRequest(request);
			}
		}

		// A jump from a fall starts from standstill; one while rising keeps
		// the rise, within the new jump's limit.
		if (work.velocity.y >= 0.0f)
			work.velocity.y = 0.0f;
		movement.jumping = true;
		movement.jumpCooldown = definition.jumpCooldown;
		// UpdateFriction turns wall friction off for this step, as the body's own velocity may not
		// show the rise yet.
		work.jumpedThisStep = true;
		if (AnimationComponent* animation = movement.GetSiblingComponent<AnimationComponent>())
			collection.GetAnimationSimulator().TriggerInput(*animation, MovementNames::Jump());
		if (player)
		{
			// The jump lets go of the ladder. The cap has to come after jumping and jumpSpeed are
			// set, since it depends on both.
			player->ladder = 0;
			CapJumpRise(movement, work.velocity);
		}
		movement.onGround = false;
	}

	void MovementSimulator::UpdateJumpCut(Work& work)
	{
		PlayerMovementComponent& player = *work.player;
		// Letting go early makes a low jump: with a cap of 300, a rise of -700 becomes -300. An
		// attached hook or a running push timer prevents the cut.
		const float cap = player.definition->highJumpCap;
		if (!IsHookAttached(player, 0) && player.pushTimer <= 0.0f && !player.jumpHeld && work.movement->jumping &&
			work.velocity.y < -cap)
			work.velocity.y = -cap;
		// Has to be set again on each step the button stays down; otherwise the next step cuts the
		// jump.
		player.jumpHeld = false;
	}

	bool MovementSimulator::TestWallJumpTiles(const Work& work)
	{
		const PlayerMovementComponent& player = *work.player;
		LevelState& level = world.levelState;
		// Drawn in by one unit on each side so that a tile merely touched is not counted: a body
		// from y 120 to 240 covers row 1 only, while its full height would also reach row 2.
		const fpRect body{work.position.x + work.bounds.x + 1.0f, work.position.y + work.bounds.y + 1.0f,
			work.bounds.width - 2.0f, work.bounds.height - 2.0f};
		// wallSide points away from the wall, so it is subtracted: a centre at x 300 is column 2,
		// and a wallSide of 1 gives column 1.
		const int32_t column = int32_t(std::floor((body.x + body.width / 2.0f) / 120.0f)) - player.wallSide;
		const int32_t firstRow = int32_t(std::floor(body.y / 120.0f));
		const int32_t lastRow = int32_t(std::floor((body.y + body.height) / 120.0f));

		// Only tiles of the foreground layer count; beyond its edges there is
		// neither a wall nor sinkstone.
		const TilemapLayer* layer = nullptr;
		if (level.level.foregroundIndex >= 0 && std::size_t(level.level.foregroundIndex) < level.level.layers.size())
			layer = level.level.layers[std::size_t(level.level.foregroundIndex)].get();
		if (layer == nullptr || column < layer->x || column >= layer->x + layer->width)
			return player.objectWall;

		// A wall formed by an object already holds the jump, but the rows are still walked for the
		// sinkstone in them.
		bool allows = player.objectWall;
		for (int32_t row = firstRow; row <= lastRow; ++row)
		{
			if (row < layer->y || row >= layer->y + layer->height)
				continue;
			const bool solid = level.IsSolidTile(column, row);
			SpecialTile special = SpecialTileNone;
			if (layer->cells && layer->tileset)
			{
				// The low ten bits of the cell serve as the tile index; the mask drops the rest.
				// An index beyond the tileset leaves the tile without a special kind.
				const std::size_t index = *TileGrid::At(iVector2{column, row}, *layer) & 0x03FFu;
				if (index < layer->tileset->tiles.size())
					special = layer->tileset->tiles[index].specialTile;
			}
			// One solid tile of another kind in any row is enough to hold the jump.
			if (!allows && solid && special != SpecialTileSinkstone)
				allows = true;
			// Sinkstone gives way under a wall jump, whether or not the wall
			// held.
			if (solid && special == SpecialTileSinkstone)
			{
				TileDamageRequest request;
				request.damage.totalHits = 1;
				request.damage.tileHardness = 99999;
				request.hitPosition = fpVector2{float(column) * 120.0f + 60.0f, float(row) * 120.0f + 60.0f};
				collection.GetLevelSimulator().DamageTile(iVector2{column, row}, request, false, false);
			}
		}
		return allows;
	}

	void MovementSimulator::UpdateTurbulence(Work& work)
	{
		MovementComponent& movement = *work.movement;
		const MovementComponentDefinition& definition = *movement.definition;
		if (definition.turbulence.x == 0.0f && definition.turbulence.y == 0.0f)
			return;
		// The phase shifts each entity along the noise, so that those with different phases do not
		// drift in step.
		const float noise =
			SimplexNoise1D(static_cast<float>(work.totalTime + double(movement.turbulencePhase) * 500.0));
		// Comes to half the noise: 0.6 gives 0.3, and a turbulence of 10 makes that a drift of 3.
		// Both axes share this value.
		const float m = (noise + 1.0f) * 0.5f - 0.5f;
		const float driftX = ClampDrift((definition.turbulence.x != 0.0f ? m : 0.0f) * definition.turbulence.x,
			definition.turbulenceMax.x, movement.turbulenceOffset.x);
		const float driftY = ClampDrift((definition.turbulence.y != 0.0f ? m : 0.0f) * definition.turbulence.y,
			definition.turbulenceMax.y, movement.turbulenceOffset.y);
		work.velocity.x += driftX;
		work.velocity.y += driftY;
	}

	void MovementSimulator::UpdateFriction(Work& work)
	{
		MovementComponent& movement = *work.movement;
		PhysicsComponent& physics = *work.physics;
		const PhysicsComponentDefinition& body = *physics.definition;
		// Ground friction brakes a body only when nobody steers it and its input is not locked.
		work.groundFriction = (work.move.x != 0 || movement.inputLockTime > 0.0f) ? 0.0f : body.groundFriction;
		const fpRect bounds{work.position.x + work.bounds.x, work.position.y + work.bounds.y, work.bounds.width,
			work.bounds.height};
		// No grip on the wall while the body rises, on the step of a jump, or in an area marked as
		// not climbable.
		const bool slips = physics.motion.velocity.y < 0.0f || work.jumpedThisStep ||
			collection.GetPhysicsSimulator().TestArea(NoClimbMask, bounds);
		work.wallFriction = slips ? 0.0f : body.wallFriction;
		collection.GetPhysicsSimulator().SetGravityMultiplier(physics, work.gravityMultiplier);

		// Hook momentum carries the body on with little friction until it
		// slows to walking pace or has stood for a moment.
		if (movement.keepAirSpeed || physics.crusherPushTimer > 0.0f)
		{
			work.groundFriction = 0.03f;
			// The reduced friction still holds for this step; a speed below walking pace ends the
			// momentum from the next one on.
			if (std::fabs(physics.motion.velocity.x) < work.maxWalkSpeed)
				movement.keepAirSpeed = false;
		}
		// Once started, the timer runs on through short losses of contact. The momentum ends when
		// it has passed 0.3 with ground under the body.
		if ((movement.onGround && movement.groundTime == 0.0f) || movement.groundTime > 0.0f)
			movement.groundTime += work.dt;
		if ((work.player && work.player->steampackActive) || (movement.groundTime > 0.3f && movement.onGround))
		{
			movement.groundTime = 0.0f;
			movement.keepAirSpeed = false;
		}

		// The rest concerns the sound of moving through a liquid, so a body at rest or outside one
		// stops here.
		if (physics.liquid == 0 || (physics.motion.velocity.x == 0.0f && physics.motion.velocity.y == 0.0f))
			return;
		const Entity* liquidEntity = world.levelState.entitySystem.GetComponent<Entity>(physics.liquid);
		const LiquidComponent* liquid = liquidEntity ? liquidEntity->GetComponentIfPresent<LiquidComponent>() : nullptr;
		if (liquid == nullptr || liquid->definition == nullptr)
			return;
		const LiquidDefinition* kind = DefinitionTable<LiquidDefinition>::Instance().Find(liquid->definition->type);
		if (kind && !kind->movingAudioLoop.empty() && movement.GetSiblingComponent<AudioComponent>())
			collection.GetAudioSimulator().PlayLoop(work.entity->id, kind->movingAudioLoop, 1.0f, 1.0f);
	}

	void MovementSimulator::UpdateGravity(Work& work)
	{
		// Acts only on the player and only with the noclip switch on.
		if (!switches.noclip || work.entity->id != world.levelState.playerId)
			return;
		MovementComponent& movement = *work.movement;
		work.cheatFlight = true;
		work.acceleration = fpVector2{0.0f, 0.0f};
		// Reported as grounded, so the air time does not grow during the flight.
		movement.onGround = true;
		const float speed = movement.running ? 5000.0f : 1000.0f;
		// The velocity follows the input directly, so no input means standing still in the air.
		// Each axis takes the full speed: (1, 1) while running gives (5000, 5000).
		work.velocity = fpVector2{float(work.move.x) * speed, float(work.move.y) * speed};
	}
}
