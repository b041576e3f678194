#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"

#include <memory>
#include <vector>

namespace vek
{
	class CellComponent;
	class CellObject;
	class Entity;
	class GameWorld;
	class Sequence;
	class SimulatorCollection;

	// Builds the level's cell grid when the simulators are built (cells of
	// 480 × 480 over the foreground layer, margin 121; area (0, 0, 0, 0) for a
	// level without a foreground layer), keeps every CellComponent filed in it
	// and answers the area queries of cell components and entities. Physical
	// bodies file themselves in the same grid through the physics. Query
	// results go to lists shared by all callers: read them before the next
	// query. Main thread only.
	class CellSimulator
	{
	public:
		// Stores the grid as the level state's cell grid and connects the
		// CellComponent "added" and "removed" handlers.
		CellSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~CellSimulator() = default;
		CellSimulator(const CellSimulator&) = delete;
		CellSimulator& operator=(const CellSimulator&) = delete;

		// Nothing but the grid's debug view, which no switch here turns on.
		virtual void Update() {}

		// Appends the cell components overlapping the rectangle to
		// componentResults; true when the grid had any.
		bool QueryCellComponents(const fpRect& rectangle);
		// Whether any conveyor area overlaps the rectangle.
		bool AnyConveyor(const fpRect& rectangle);
		// Appends to entityResults the entities whose physical bodies or cell
		// components overlap the rectangle (bodies whose owner is gone are
		// skipped); true when one was appended. The caller empties the list.
		bool QueryEntities(const fpRect& rectangle);
		// Files the entity's cell component again, after it moved.
		void RefileEntity(Entity& entity);

		std::vector<CellComponent*> componentResults;
		std::vector<Entity*> entityResults;

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::vector<CellObject*> scratch_;
		std::vector<EventConnection> connections_;
	};

	// True when a sequence of the list has not finished.
	bool HasRunningSequence(const std::vector<std::shared_ptr<Sequence>>& sequences);
}
