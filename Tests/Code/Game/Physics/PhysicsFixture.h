#pragma once

#include "Common/Engine/CellSystem.h"
#include "Game/Physics/MotionState.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Support/RecordingLogSink.h"

#include <deque>
#include <memory>

namespace vek::test
{
	// A small physics world over a 2400 × 2400 cell grid, with helpers that
	// make attached rectangle bodies. Objects keep their motion and position
	// here, as components would.
	struct PhysicsWorld
	{
		static constexpr uint32_t Solid = 0x1;
		static constexpr uint32_t Mover = 0x2;

		LogCapture log;
		std::shared_ptr<CellSystem> cells =
			std::make_shared<CellSystem>(fpVector2{240.0f, 240.0f}, fpRect{-1200.0f, -1200.0f, 4800.0f, 4800.0f}, -1.0f);
		PhysicsSystem physics{cells};
		std::deque<MotionState> motions;
		std::deque<fpVector2> positions;
		std::deque<std::unique_ptr<PhysicalObject>> objects;

		~PhysicsWorld()
		{
			for (auto& object : objects)
				physics.RemoveObject(*object);
		}

		PhysicalObject& Make(const fpVector2& at, int32_t id = 1)
		{
			motions.emplace_back();
			positions.push_back(at);
			objects.push_back(std::make_unique<PhysicalObject>(&motions.back(), &positions.back(), id));
			return *objects.back();
		}

		// A rectangle body (local rectangle at the position), attached.
		PhysicalObject& Box(const fpVector2& at, const fpRect& local, uint32_t category, uint32_t collideWith,
			bool sweep = true, bool sensor = false, int32_t id = 1)
		{
			PhysicalObject& o = Make(at, id);
			o.AddBody(ShapeRef(new RectShape(local, sweep)), category, collideWith, sensor);
			physics.AttachObject(o);
			return o;
		}

		PhysicalObject& Attach(PhysicalObject& o)
		{
			physics.AttachObject(o);
			return o;
		}
	};
}
