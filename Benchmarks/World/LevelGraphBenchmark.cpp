// The level graph's path search against a plain Dijkstra over std containers
// on the same graph. The goal is to stay within 4 times the plain search.

#include "Common/Shared/Log.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/LevelGraphHandler.h"
#include "LevelGraphDescription.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
	constexpr int Columns = 20;
	constexpr int Rows = 15;  // 300 levels

	std::string LevelName(int column, int row)
	{
		return "level_" + std::to_string(column) + "_" + std::to_string(row);
	}

	// A world laid out on a grid: each level has doors both ways to its right
	// and lower neighbours, every third level is a cave, and one level in five
	// has a door far across the world (a teleport-like shortcut, one way).
	std::shared_ptr<const vek::LevelGraph> MakeGraph()
	{
		std::mt19937 random(42);
		std::ostringstream text;
		for (int row = 0; row < Rows; ++row)
			for (int column = 0; column < Columns; ++column)
			{
				const int index = row * Columns + column;
				text << "level " << LevelName(column, row) << " 100 60" << (index % 3 == 0 ? " cave" : "") << "\n";
				const auto door = [&](int toColumn, int toRow, const char* name, const char* back) {
					if (toColumn >= 0 && toColumn < Columns && toRow >= 0 && toRow < Rows)
						text << "door " << name << " " << LevelName(toColumn, toRow) << " " << back << " 0 0\n";
				};
				door(column + 1, row, "east", "west");
				door(column - 1, row, "west", "east");
				door(column, row + 1, "south", "north");
				door(column, row - 1, "north", "south");
				if (random() % 5 == 0)
					door(int(random() % Columns), int(random() % Rows), "far", "\"\"");
			}
		// No door leads here: a search for it walks the whole graph.
		text << "level island 10 10\n";
		const std::vector<uint8_t> bytes = vek::LevelGraphDescription::WriteText(text.str());
		vek::SharedByteArray shared(new unsigned char[bytes.size()]);
		std::copy(bytes.begin(), bytes.end(), shared.get());
		auto graph = std::make_shared<vek::LevelGraph>();
		graph->Read(shared, static_cast<uint32_t>(bytes.size()), "benchmark");
		return graph;
	}

	const std::shared_ptr<const vek::LevelGraph>& Graph()
	{
		static const std::shared_ptr<const vek::LevelGraph> graph = [] {
			vek::LogHandler::SetInstance(new vek::LogHandler([] { return std::uint64_t(0); }, false));
			return MakeGraph();
		}();
		return graph;
	}

	// Argument 0: from one corner to the other; 1: to the island, through every
	// level.
	std::string GoalName(int64_t which)
	{
		return which == 0 ? LevelName(Columns - 1, Rows - 1) : "island";
	}

	// The plain search: Dijkstra with a binary heap and hash maps of the
	// standard library, giving the path in the same shape.
	bool PlainDijkstra(const vek::LevelNode& start, const vek::LevelNode& goal, vek::LevelGraphHandler::Path& path)
	{
		using Entry = std::pair<int, const vek::LevelNode*>;
		std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
		std::unordered_map<const vek::LevelNode*, int> distance;
		std::unordered_map<const vek::LevelNode*, std::pair<const vek::LevelNode*, const vek::LevelDoor*>> parent;
		distance[&start] = 0;
		queue.push({0, &start});
		while (!queue.empty())
		{
			const auto [score, node] = queue.top();
			queue.pop();
			if (node == &goal)
			{
				path.clear();
				path.emplace_back(&goal, nullptr);
				for (auto at = parent.find(&goal); at != parent.end(); at = parent.find(at->second.first))
					path.push_back(at->second);
				return true;
			}
			if (score > distance[node])
				continue;
			for (const vek::LevelDoor& door : node->doors)
			{
				if (door.targetLevel == nullptr)
					continue;
				const auto known = distance.find(door.targetLevel);
				if (known == distance.end() || score + 1 < known->second)
				{
					distance[door.targetLevel] = score + 1;
					parent[door.targetLevel] = {node, &door};
					queue.push({score + 1, door.targetLevel});
				}
			}
		}
		return false;
	}

	void BM_LevelGraphFindPath(benchmark::State& state)
	{
		const auto& graph = Graph();
		const vek::mapped_const_string_ref start = vek::InternStdString(LevelName(0, 0));
		const vek::mapped_const_string_ref goal = vek::InternStdString(GoalName(state.range(0)));
		vek::LevelGraphHandler::Path path;
		for (auto _ : state)
		{
			const bool found = vek::LevelGraphHandler::FindPath(graph, start, goal, path);
			benchmark::DoNotOptimize(found);
		}
		state.counters["steps"] = double(path.size());
	}
	BENCHMARK(BM_LevelGraphFindPath)->Arg(0)->Arg(1);

	void BM_PlainDijkstra(benchmark::State& state)
	{
		const auto& graph = Graph();
		const vek::LevelNode& start = graph->levels.at(LevelName(0, 0));
		const vek::LevelNode& goal = graph->levels.at(GoalName(state.range(0)));
		vek::LevelGraphHandler::Path path;
		for (auto _ : state)
		{
			const bool found = PlainDijkstra(start, goal, path);
			benchmark::DoNotOptimize(found);
		}
		state.counters["steps"] = double(path.size());
	}
	BENCHMARK(BM_PlainDijkstra)->Arg(0)->Arg(1);
}
