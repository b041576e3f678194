// libFuzzer entry point for the level-graph reader: every input is read as a
// level-graph file from memory, then its links are followed and searched. A
// crash, an overread, a leak or a huge allocation is a find; a file that loads
// with its error or cut short is not.

#include "Common/Shared/Log.h"
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/LevelGraphHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	// A log without sinks: rejected inputs log, and the fuzzer should not spend
	// its time writing that out.
	static const bool quiet = [] {
		vek::LogHandler::SetInstance(new vek::LogHandler([] { return std::uint64_t(0); }, false));
		return true;
	}();
	(void)quiet;

	// Exactly as large as the input, so that reading past it shows.
	vek::SharedByteArray bytes(new unsigned char[size == 0 ? 1 : size]);
	if (size != 0)
		std::memcpy(bytes.get(), data, size);
	auto graph = std::make_shared<vek::LevelGraph>();
	graph->Read(bytes, static_cast<uint32_t>(size), "Levelgraph/levelgraph.bin");

	// Every link must point at a live node and door of this graph.
	volatile std::size_t sum = 0;
	for (const auto& [name, level] : graph->levels)
		for (const auto* list : {&level.doors, &level.secondDoors})
			for (const vek::LevelDoor& door : *list)
			{
				if (door.targetLevel != nullptr)
					sum = sum + door.targetLevel->doors.size() + std::strlen(door.targetLevel->name.c_str());
				if (door.targetDoor != nullptr)
					sum = sum + std::strlen(door.targetDoor->name.c_str());
			}

	if (!graph->levels.empty())
	{
		const std::shared_ptr<const vek::LevelGraph> view = graph;
		const vek::LevelNode& first = graph->levels.begin()->second;
		const vek::LevelNode& last = std::next(graph->levels.begin(), std::ptrdiff_t(graph->levels.size() - 1))->second;
		vek::LevelGraphHandler::Path path;
		vek::LevelGraphHandler::FindPath(view, first.name, last.name, path);
		vek::LevelGraphHandler::FindFirstNonCave(view, last.name, path);
		const vek::WorldMapDefinition worldMap;
		const vek::LevelNode* level = nullptr;
		const vek::LevelDoor* door = nullptr;
		vek::LevelGraphHandler::FindWorldMapEntrance(view, first.name, worldMap, level, door);
	}
	return 0;
}
