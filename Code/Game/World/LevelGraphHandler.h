#pragma once

#include "Common/Shared/StringPool.h"
#include "Game/World/LevelGraph.h"

#include <memory>
#include <utility>
#include <vector>

namespace vek
{
	class AssetHandler;
	class WorldMapDefinition;

	// Questions about the level graph: a level by name, whether it is a cave,
	// the doors from one level to another, the nearest level that is not a
	// cave, and the door by which a cave is left towards the world map.
	//
	// Searches go through the first door lists only, every door costing 1, and
	// share one program-wide search state without a lock: main thread only, one
	// search at a time. A null graph (the asset missing or not loaded) answers
	// every question with false or none, and each search logs its warning for
	// an unknown start.
	namespace LevelGraphHandler
	{
		// A level and the door of it that leads one step closer to the goal (null
		// at the goal).
		using PathStep = std::pair<const LevelNode*, const LevelDoor*>;
		// From (goal, none) back to (start, the door leaving it); valid until the
		// graph is loaded again.
		using Path = std::vector<PathStep>;

		// The cached, loaded "Levelgraph/levelgraph"; never loads it. Missing or
		// not loaded: null, after the cache's "not loaded" WARNING.
		std::shared_ptr<const LevelGraph> GetLevelGraph(AssetHandler& handler);
		// The same graph, loaded through the cache when it is not there yet
		// (the level build's own request). Null when it does not load.
		std::shared_ptr<const LevelGraph> LoadLevelGraph(AssetHandler& handler);

		// The level of that name, or null.
		const LevelNode* FindLevel(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref name);

		// Whether the level is a cave; an unknown level is WARNING
		// "LevelGraphHandler: Could not find level '<name>' to check if it is a
		// cave." and false.
		bool IsCave(mapped_const_string_ref name, const std::shared_ptr<const LevelGraph>& graph);

		// The fewest doors from start to goal into path (left as it was when
		// false). An unknown start or goal, or a door into a missing level met
		// before the goal, is a WARNING and false; an unreachable goal is false
		// without a message.
		bool FindPath(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref start,
			mapped_const_string_ref goal, Path& path);

		// The fewest doors from start to a level that is not a cave (the start
		// itself counts) into path; failing as FindPath does.
		bool FindFirstNonCave(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref start, Path& path);

		// On the way out of the cave level towards the nearest non-cave: the first
		// door whose target level is no cave and has a place on the world map,
		// and whose target door exists. Sets level to that target level and door
		// to that target door. False for a level that is no cave. Uses the world
		// map's "default" record.
		bool FindWorldMapEntrance(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref levelName,
			const LevelNode*& level, const LevelDoor*& door);
		// The same with the world map given.
		bool FindWorldMapEntrance(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref levelName,
			const WorldMapDefinition& worldMap, const LevelNode*& level, const LevelDoor*& door);
	}
}
