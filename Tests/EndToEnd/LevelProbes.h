#pragma once

#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Vector2.h"
#include "ProgramDriver.h"

#include <functional>
#include <string>
#include <vector>

namespace vek
{
	class LevelState;
	class SimulatorCollection;
}

// What the stages read of the level being played, and the pickaxe swung at
// one of its things. The reads run on the main thread, as probes do; each
// is null or empty outside a game.
namespace vek::test
{
	LevelState* Level();
	SimulatorCollection* Simulators();

	// The entities of a definition still in the level, in the table's order.
	std::vector<Entity*> EntitiesOf(const char* definition);
	Entity* FirstOf(const char* definition);
	// The entity of the definition nearest to x; null when there is none.
	Entity* NearestOf(const char* definition, float x);
	// The entity the level's patch names so (one whose definition keeps
	// its name); null when none is.
	Entity* NamedEntity(const char* name);
	Entity* ThePlayer();

	inline fpVector2 Middle(const Entity& entity) { return entity.position + entity.bounds.Center(); }

	template<class T>
	T* Of(Entity* entity)
	{
		return entity != nullptr ? entity->GetComponentIfPresent<T>() : nullptr;
	}

	// Steps towards the first entity of the definition, facing it, and
	// swings the pickaxe until `done` holds; false after a failure.
	bool StrikeUntil(ProgramDriver& d, const char* object, const std::string& stage, const std::function<bool()>& done);
}
