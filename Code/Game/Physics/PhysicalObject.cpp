/*
 * Keeps an object's position, the shapes of its bodies and their places in the cell grid in step,
 * and sums up bounds and masks over those bodies.
 */
#include "Game/Physics/PhysicalObject.h"

#include "Common/Engine/CellSystem.h"

#include <algorithm>

namespace vek
{
	PhysicalObject::PhysicalObject(MotionState* motion, fpVector2* position, int32_t id)
		: motion(motion), id(id), position(position)
	{
	}

	void PhysicalObject::SetPosition(const fpVector2& newPosition)
	{
		*position = newPosition;
		for (PhysicalBody& body : bodies)
		{
			// The shape moves before the body is refiled, because the body's bounds come from its
			// shape.
			body.shape->SetPosition(newPosition);
			if (cellSystem && body.category != 0)
				cellSystem->UpdateObject(body);
		}
	}

	fpRect PhysicalObject::GetBounds() const
	{
		if (bodies.empty())
			return {};
		fpRect result = bodies.front().shape->GetBounds();
		for (std::size_t i = 1; i < bodies.size(); ++i)
		{
			const fpRect r = bodies[i].shape->GetBounds();
			// Right and bottom are taken before x and y change; afterwards the old width would
			// count from the wrong edge.
			const float right = std::max(result.x + result.width, r.x + r.width);
			const float bottom = std::max(result.y + result.height, r.y + r.height);
			result.x = std::min(result.x, r.x);
			result.y = std::min(result.y, r.y);
			result.width = right - result.x;
			result.height = bottom - result.y;
		}
		return result;
	}

	uint32_t PhysicalObject::GetCollideWithMask() const
	{
		uint32_t mask = 0;
		for (const PhysicalBody& body : bodies)
			if (!body.sensor)
				mask |= body.collideWith;
		return mask;
	}

	uint32_t PhysicalObject::GetCategoryMask() const
	{
		uint32_t mask = 0;
		for (const PhysicalBody& body : bodies)
			mask |= body.category;
		return mask;
	}

	PhysicalBody& PhysicalObject::AddBody(const ShapeRef& shape, uint32_t category, uint32_t collideWith, bool sensor)
	{
		// Growing the list can move the bodies, so the returned reference holds only until the
		// next AddBody.
		PhysicalBody& body = bodies.emplace_back(this);
		body.shape = shape;
		body.category = category;
		body.collideWith = collideWith;
		body.sensor = sensor;
		return body;
	}

	void PhysicalObject::Wake()
	{
		// Clearing the timer gives the object a full rest period before it can sleep again.
		awake = true;
		woken = true;
		restTimer = 0.0f;
	}
}
