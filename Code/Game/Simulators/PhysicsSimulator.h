#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class Entity;
	class GameWorld;
	class PhysicsComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Steps the level's physical bodies. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class PhysicsSimulator
	{
	public:
		PhysicsSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~PhysicsSimulator() = default;
		PhysicsSimulator(const PhysicsSimulator&) = delete;
		PhysicsSimulator& operator=(const PhysicsSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// The level start: settles every body of the fresh level.
		virtual void SettleAll() {}
		virtual void AddStaticSolidBodies(const std::vector<fpRect>& /*rectangles*/) {}
		// Null when nothing is there.
		virtual PhysicsComponent* FindObjectAt(const fpRect& /*rectangle*/) { return nullptr; }
		// All zero when nothing is there.
		virtual fpRect FindStaticSolidBounds(const fpRect& /*rectangle*/) { return fpRect{}; }
		virtual void HandleCrush(EntityId /*entity*/, const fpRect& /*rectangle*/) {}
		virtual bool IsOnGround(const PhysicsComponent& /*component*/) { return false; }
		// Appends what overlaps; true when any was found.
		virtual bool QueryArea(uint32_t /*mask*/, const fpRect& /*rectangle*/,
			std::vector<PhysicsComponent*>& /*found*/)
		{
			return false;
		}
		virtual bool QueryCells(uint32_t /*mask*/, const fpRect& /*rectangle*/, const PhysicsComponent& /*component*/)
		{
			return false;
		}
		virtual void SetBounds(const fpRect& /*bounds*/, PhysicsComponent& /*component*/) {}
		virtual void SetIgnoredObject(PhysicsComponent& /*component*/, EntityId /*ignored*/) {}
		virtual void SetObjectEnabled(PhysicsComponent& /*component*/, bool /*enabled*/) {}
		virtual void SetPosition(Entity& /*entity*/, const fpVector2& /*position*/) {}
		virtual void SetVelocity(PhysicsComponent& /*component*/, const fpVector2& /*velocity*/) {}
		virtual bool TestArea(uint32_t /*mask*/, const fpRect& /*rectangle*/) { return false; }

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
