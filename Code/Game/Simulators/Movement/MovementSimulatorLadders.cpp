#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/LadderComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

namespace vek
{
	namespace
	{
		fpRect BodyRectangle(const fpVector2& position, const fpRect& bounds)
		{
			return fpRect{position.x + bounds.x, position.y + bounds.y, bounds.width, bounds.height};
		}
	}

	bool MovementSimulator::TryGrabLadder(
		PlayerMovementComponent& player, const iVector2& move, const fpRect& rectangle, bool force)
	{
		if (player.ladder != 0 || move.y == 0 || move.x != 0 || (player.ladderGrabLatch && !force))
			return player.ladder != 0;
		Entity* entity = player.owner;
		if (entity == nullptr)
			return false;

		// Pressing down reaches one unit under the feet, so a ladder whose top
		// the player stands on is found too.
		fpRect query = rectangle;
		if (move.y > 0)
			query.height += 1.0f;
		ladderQueryBuffer_.clear();
		collection.GetPhysicsSimulator().QueryArea(CollisionType::Ladder, query, ladderQueryBuffer_);
		if (ladderQueryBuffer_.empty() || ladderQueryBuffer_.front()->owner == nullptr)
			return false;
		const Entity& ladder = *ladderQueryBuffer_.front()->owner;
		if (ladder.GetComponentIfPresent<LadderComponent>() == nullptr)
		{
			VEK_LOG_WARNING("Found a ladder without a LadderComponent.");
			return false;
		}

		const float ladderTop = ladder.position.y + ladder.bounds.y;
		float step = 0.0f;
		if (ladderTop < entity->position.y)
		{
			// Standing at the foot of a ladder, down stays on the ground.
			const MovementComponent* movement = player.movement;
			if (movement && movement->onGround && move.y >= 0)
				return false;
		}
		else
		{
			// Standing on its top: one unit down puts the body into the ladder.
			step = 1.0f;
		}

		player.ladder = ladder.id;
		const fpVector2 old = entity->position;
		const fpVector2 target{ladder.position.x + ladder.bounds.x + ladder.bounds.width * 0.5f, old.y + step};
		// The picture slides over to the ladder instead of jumping there.
		collection.GetVisualEffectSimulator().SetPosition(old - target, entity->id);
		collection.GetEntitySimulator().SetPosition(*entity, target);
		if (player.movement)
			player.movement->onGround = false;
		return true;
	}

	void MovementSimulator::UpdateLadder(Work& work)
	{
		PlayerMovementComponent& player = *work.player;
		MovementComponent& movement = *work.movement;
		if (work.move.y == 0)
			player.ladderGrabLatch = false;

		if (TryGrabLadder(player, work.move, BodyRectangle(work.position, work.bounds), false))
			work.position = work.entity->position;
		if (player.ladder == 0)
			return;

		const bool stepOff = work.move.x != 0 && work.move.y == 0;
		bool leave = movement.onGround || stepOff;
		if (work.jump && work.move.y == 1)
		{
			// Down and jump drops off the ladder without a jump.
			leave = true;
			work.jump = false;
		}
		else if (!leave)
		{
			leave = IsHookAttached(player, 0);
		}

		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		const fpRect body = BodyRectangle(work.position, work.bounds);
		if (!leave && physics.TestArea(CollisionType::Ladder, body))
		{
			if (work.move.y != 0)
			{
				player.ladderGrabLatch = true;
				player.ladderGrabDirection = work.move.y;
			}
			work.velocity = fpVector2{0.0f, player.definition->climbSpeed * float(work.move.y)};
			work.acceleration.x = 0.0f;
			work.gravityMultiplier = 0.0f;
			return;
		}

		player.ladder = 0;
		work.velocity.y = 0.0f;
		if (!stepOff || player.ladderGrabDirection >= 0)
			return;
		// Climbed up and stepped aside at the top: onto the platform there.
		const fpRect solid = physics.FindStaticSolidBounds(body);
		if (solid.x != 0.0f || solid.y != 0.0f || solid.width != 0.0f || solid.height != 0.0f)
			physics.MoveSwept(*work.physics, fpVector2{work.position.x, solid.y});
	}
}
