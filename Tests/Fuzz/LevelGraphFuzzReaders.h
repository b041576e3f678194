#pragma once

// The level-graph reader driven by arbitrary bytes, shared by the libFuzzer
// target and the deterministic run in the unit tests. Whatever the bytes,
// reading must end with a graph (perhaps empty) whose links all point at its
// own nodes and doors, and the searches over it must end: no overread, no
// allocation the bytes do not back, no crash.

#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/LevelGraphHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

namespace vek::fuzz
{
	struct LevelGraphReadResult
	{
		std::size_t levels = 0;
		// Doors of either list whose target door was found.
		std::size_t linkedDoors = 0;
		// Touches every linked node and door, so that a dangling link shows.
		std::size_t sum = 0;
	};

	// Reads the bytes from a copy exactly as large as the input, so that the
	// sanitizer sees any read past it, then follows the links and searches
	// from the first level to the last.
	inline LevelGraphReadResult ReadLevelGraphBytes(const std::uint8_t* data, std::size_t size)
	{
		LevelGraphReadResult result;
		SharedByteArray bytes(new unsigned char[size == 0 ? 1 : size]);
		if (size != 0)
			std::memcpy(bytes.get(), data, size);
		auto graph = std::make_shared<LevelGraph>();
		graph->Read(bytes, static_cast<std::uint32_t>(size), "Levelgraph/levelgraph.bin");

		result.levels = graph->levels.size();
		for (const auto& [name, level] : graph->levels)
			for (const auto* list : {&level.doors, &level.secondDoors})
				for (const LevelDoor& door : *list)
				{
					if (door.targetLevel != nullptr)
						result.sum += door.targetLevel->doors.size() + std::strlen(door.targetLevel->name.c_str());
					if (door.targetDoor != nullptr)
					{
						result.sum += std::strlen(door.targetDoor->name.c_str());
						++result.linkedDoors;
					}
				}

		if (!graph->levels.empty())
		{
			const std::shared_ptr<const LevelGraph> view = graph;
			const LevelNode& first = graph->levels.begin()->second;
			const LevelNode& last = std::next(graph->levels.begin(), std::ptrdiff_t(graph->levels.size() - 1))->second;
			LevelGraphHandler::Path path;
			if (LevelGraphHandler::FindPath(view, first.name, last.name, path))
				result.sum += path.size();
			LevelGraphHandler::FindFirstNonCave(view, last.name, path);
			const WorldMapDefinition worldMap;
			const LevelNode* level = nullptr;
			const LevelDoor* door = nullptr;
			LevelGraphHandler::FindWorldMapEntrance(view, first.name, worldMap, level, door);
		}
		return result;
	}
}
