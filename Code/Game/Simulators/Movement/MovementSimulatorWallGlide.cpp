/*
 * Runs one step of a player's slide along a wall. Outside a glide it only lengthens the time since
 * release and clears the rumble timer; during one it works through the dust, the looping sound and
 * the rumble in that order. Dust has its own cooldown and comes whichever way the player moves,
 * while sound and rumble need downward movement. The rumble is queued on the level state, not
 * played here.
 */
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/LevelState.h"

namespace vek
{
	void MovementSimulator::UpdateWallGlide(Work& work)
	{
		PlayerMovementComponent& player = *work.player;
		const bool gliding =
			player.wallSide != 0 && !work.movement->onGround && work.physics->liquid == 0 && !IsHookAttached(player, 0);
		if (!gliding)
		{
			// The wall jumps read the wall time; the rumble is due at once on
			// the next glide.
			player.wallReleaseTime += work.dt;
			player.wallSlideRumbleTimer = 0.0f;
			return;
		}
		const PlayerMovementComponentDefinition& tuning = *player.definition;

		if (player.wallSlideEffectTimer > 0.0f)
		{
			player.wallSlideEffectTimer -= work.dt;
		}
		else
		{
			const float offset = tuning.wallSlideEffectOffset;
			const float left = work.position.x + work.bounds.x;
			const float centreY = work.position.y + work.bounds.y + work.bounds.height * 0.5f;
			// The dust rises where the body rubs the wall, beside its edge.
			const fpVector2 point = player.wallSide >= 1
				? fpVector2{left - offset, centreY - offset}
				: fpVector2{left + work.bounds.width + offset, centreY + offset};
			const mapped_const_string_ref material = collection.GetLevelSimulator().GetMaterialAt(point);
			if (!material.empty())
			{
				const LevelDefinition* level = world.levelState.currentLevel;
				collection.GetEffectSimulator().PlaySlideEffect(level ? level->theme : mapped_const_string_ref{},
					material, work.physics->definition->material, point);
			}
			// The cooldown restarts even when no material was found, so an empty spot is not
			// looked up again in each step.
			player.wallSlideEffectTimer = tuning.wallSlideEffectCooldown;
		}

		// Positive y points down, so a player rising or hanging still stops here, and the cleared
		// timer lets the next downward slide rumble in its first step.
		if (work.velocity.y <= 0.0f)
		{
			player.wallSlideRumbleTimer = 0.0f;
			return;
		}
		if (!tuning.wallSlideLoop.empty())
			collection.GetAudioSimulator().PlayLoop(work.entity->id, tuning.wallSlideLoop, 1.0f, 1.0f);
		if (tuning.wallSlideRumble.empty())
			return;
		player.wallSlideRumbleTimer -= work.dt;
		if (player.wallSlideRumbleTimer > 0.0f)
			return;
		player.wallSlideRumbleTimer = tuning.wallSlideRumbleCooldown;
		LevelState::RumbleRequest rumble;
		rumble.rumble = tuning.wallSlideRumble;
		rumble.strength = 1.0f;
		rumble.pan = player.wallSide > 0 ? -1.0f : 1.0f;
		world.levelState.rumbleRequests.push_back(rumble);
	}
}
