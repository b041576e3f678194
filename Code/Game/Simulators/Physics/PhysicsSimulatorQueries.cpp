/*
 * Answers which bodies overlap a rectangle, as components, as bodies or as a plain yes or no. Most
 * calls first cut the mask to the physical categories and then ask the physics system. QueryArea,
 * QueryCells and FindStaticSolidBounds share scratchObjects_, so its contents last only until the
 * next of these calls.
 */
#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "Common/Shared/Log.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/World/Level/LevelState.h"

namespace vek
{
	uint32_t PhysicsSimulator::FilterMask(uint32_t mask)
	{
		const uint32_t masked = mask & COLL_PHYS_ALL;
		// The cell-only categories above the physical ones match no body; a
		// mask of nothing else is a caller's mistake worth a word.
		if (masked == 0)
			VEK_LOG_WARNING("Bad filter setting: " << mask);
		return masked;
	}

	bool PhysicsSimulator::QueryArea(uint32_t mask, const fpRect& rectangle, std::vector<PhysicsComponent*>& found)
	{
		const uint32_t masked = FilterMask(mask);
		scratchObjects_.clear();
		level_.physicsSystem->QueryRect(rectangle, masked, scratchObjects_);
		// The caller's list is not cleared, so the result compares sizes: a list that came with
		// three entries and gained none gives false.
		const std::size_t before = found.size();
		for (PhysicalObject* object : scratchObjects_)
			if (object->ownerComponent)
				found.push_back(object->ownerComponent);
		return found.size() > before;
	}

	bool PhysicsSimulator::QueryObjects(uint32_t mask, const fpRect& rectangle, std::vector<PhysicalObject*>& found)
	{
		const uint32_t masked = FilterMask(mask);
		const std::size_t before = found.size();
		level_.physicsSystem->QueryRect(rectangle, masked, found);
		return found.size() > before;
	}

	bool PhysicsSimulator::QueryCells(uint32_t mask, const fpRect& rectangle, const PhysicsComponent* leftOut)
	{
		const uint32_t masked = FilterMask(mask);
		scratchObjects_.clear();
		level_.physicsSystem->QueryRect(rectangle, masked, scratchObjects_);
		// Bodies without a component do not count, nor does the one left out, which lets a
		// component ask about its own place.
		for (const PhysicalObject* object : scratchObjects_)
			if (object->ownerComponent && object->ownerComponent != leftOut)
				return true;
		return false;
	}

	bool PhysicsSimulator::TestArea(uint32_t mask, const fpRect& rectangle)
	{
		return level_.physicsSystem->TestRect(rectangle, FilterMask(mask));
	}

	PhysicsComponent* PhysicsSimulator::FindSolidComponent(const fpRect& rectangle)
	{
		// A list of its own, so that a caller walking scratchComponents_ can call this without
		// disturbing its loop.
		solidList_.clear();
		QueryArea(HardOrLadder, rectangle, solidList_);
		return solidList_.empty() ? nullptr : solidList_.front();
	}

	fpRect PhysicsSimulator::FindStaticSolidBounds(const fpRect& rectangle)
	{
		scratchObjects_.clear();
		level_.physicsSystem->QueryRect(rectangle, CollisionType::StaticSolid, scratchObjects_);
		if (scratchObjects_.empty() || scratchObjects_.front()->bodies.empty())
			return fpRect{};
		return scratchObjects_.front()->bodies.front().shape->GetBounds();
	}

	bool PhysicsSimulator::HasGroundBelow(const PhysicsComponent& component)
	{
		const PhysicalObject* object = component.physicalObject.get();
		const Entity* entity = component.owner;
		if (!object || object->bodies.empty() || !entity)
			return false;
		const fpRect& b = entity->bounds;
		// One unit high, directly under the feet: position y 100 with bounds from -40 to 0 tests
		// 100 to 101. Springs are taken out of the mask and so do not count as ground.
		const fpRect strip{entity->position.x + b.x, entity->position.y + b.y + b.height, b.width, 1.0f};
		const uint32_t mask = object->bodies.front().collideWith & ~CollisionType::Spring;
		return level_.physicsSystem->TestRect(strip, mask);
	}
}
