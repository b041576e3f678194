#pragma once

#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/Physics/PhysicalBody.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class CellSystem;
	class PhysicsComponent;
	struct MotionState;

	// The simulated body of one entity, or of one of the two world objects
	// (the bounds, id -2, and the tile map, id -1): its motion, material,
	// sleep state, collision rules and bodies. Pooled; the step reads and
	// writes the fields directly.
	class PhysicalObject : public PooledObjectThreadSafe
	{
	public:
		enum BarrierKind : int32_t
		{
			BarrierNone = 0,
			BarrierMinX = 1,
			BarrierMaxX = 2,
			BarrierMinY = 3,
			BarrierMaxY = 4
		};

		// Neither pointer is owned; both must outlive the object.
		PhysicalObject(MotionState* motion, fpVector2* position, int32_t id);
		PhysicalObject(const PhysicalObject&) = delete;
		PhysicalObject& operator=(const PhysicalObject&) = delete;

		// Writes the position, moves every shape and, while attached, refiles
		// the bodies with a category (category 0 is never filed).
		void SetPosition(const fpVector2& newPosition);
		const fpVector2& GetPosition() const { return *position; }
		// The union of the bodies' bounds; (0, 0, 0, 0) without bodies.
		fpRect GetBounds() const;
		// The collide-with masks of the bodies that are not sensors.
		uint32_t GetCollideWithMask() const;
		// The categories of all bodies.
		uint32_t GetCategoryMask() const;
		// Appends a body of the shape; only before the object is attached.
		PhysicalBody& AddBody(const ShapeRef& shape, uint32_t category, uint32_t collideWith, bool sensor = false);
		// Awake and woken, the rest timer back to 0.
		void Wake();

		bool awake = true;
		// Set with awake by whatever wakes the object; the core never reads it.
		bool woken = false;
		// "CanSleep": rests within 0.1 units for more than a second, then sleeps.
		bool canSleep = false;
		float restTimer = 0.0f;
		fpVector2 restPosition;
		// "WakeOnMoveFilter": sleepers of these categories around a move wake.
		uint32_t wakeMask = 0;
		// "Transport": objects of these categories resting on it ride along.
		uint32_t carryMask = 0;
		MotionState* motion;
		// The owning entity's id; -1 tile map, -2 world bounds, -3 static solids.
		int32_t id;
		// One object whose bodies this one passes through; 0 none.
		int32_t ignoredId = 0;
		PhysicsComponent* ownerComponent = nullptr;
		// What this object rests on, as the contact callback records it.
		PhysicalObject* supportObject = nullptr;
		// Set while attached to a physics system.
		std::shared_ptr<CellSystem> cellSystem;
		// "HighQualityIntegration": RK4 with air resistance, else Euler.
		bool highQualityIntegration = false;
		// False: moves freely and is seen by no test, query or cast.
		bool collides = true;
		// From the pools too: objects of shots and effects come and go.
		std::vector<PhysicalBody, PoolAllocator<PhysicalBody>> bodies;
		float airResistance = 0.0f;
		float groundFriction = 0.0f;
		float wallFriction = 0.0f;
		float bounce = 0.0f;
		float dragFactor = 1.0f;
		float gravityFactor = 1.0f;
		// A one-step clamp of the next target; every step resets it.
		int32_t barrierKind = BarrierNone;
		float barrierValue = 0.0f;
		bool onConveyor = false;
		fpVector2* position;
	};
}
