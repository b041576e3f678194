#pragma once

#include "Common/Shared/Vector2.h"
#include "Game/Physics/CollisionQuery.h"

#include <cstdint>

namespace vek
{
	class PhysicalBody;

	// One contact of a move, as the contact callback sees it. The callback may
	// set the last five flags to steer the move; all start false.
	struct Contact
	{
		PhysicalBody* body = nullptr;
		PhysicalBody* otherBody = nullptr;
		fpVector2 start;
		fpVector2 target;
		// Where the moving object stops at this contact.
		fpVector2 position;
		// From the other body towards the moving one; (0, 0) without direction.
		fpVector2 normal;
		float distance = 0.0f;
		float penetration = 0.0f;
		int32_t cellX = CollisionQuery::NoCell;
		int32_t cellY = CollisionQuery::NoCell;
		bool sensor = false;
		// Neither blocks nor stops the move.
		bool ignore = false;
		// Cancels the move; the object stays where it is.
		bool abort = false;
		// The world changed: run the move again when nothing later blocks.
		bool retry = false;
		// The step leaves the velocity alone for this contact.
		bool velocityHandled = false;
		// The step applies no friction for this contact.
		bool noFriction = false;
	};
}
