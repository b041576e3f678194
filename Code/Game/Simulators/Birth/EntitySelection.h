#pragma once

#include <cstdint>

namespace vek
{
	// Which of a level's entities a pass over them takes: the ones the
	// profile keeps between visits, the others, or all.
	enum class EntitySelection : int32_t
	{
		PersistentOnly = 0,
		NonPersistentOnly = 1,
		AllEntities = 2,
	};

	// The selection takes an entity of that persistence.
	inline bool SelectionTakes(EntitySelection selection, bool persistent)
	{
		switch (selection)
		{
		case EntitySelection::PersistentOnly:
			return persistent;
		case EntitySelection::NonPersistentOnly:
			return !persistent;
		default:
			return true;
		}
	}
}
