#include "Game/World/LevelGraphHandler.h"

#include "Common/Containers/HashMapRH.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/WorldMapDefinition.h"

#include <string>

namespace vek
{
	namespace
	{
		// What the search knows of one node. The empty node (a door into a
		// missing level) is the key null; it is scored and opened like any other
		// but never expanded.
		struct SearchRecord
		{
			// The number of doors walked from the start.
			float score = 0.0f;
			// The node it was reached from; null for the start. Parents are always
			// expanded levels, never the empty node.
			const LevelNode* parent = nullptr;
			bool open = false;
			bool closed = false;
		};

		struct OpenEntry
		{
			const LevelNode* node;
			float score;
		};

		// The search state, kept for the whole run so that a search allocates
		// nothing once its containers have grown. The open set is kept in the
		// order its nodes were opened: that order decides among equal scores, and
		// it depends on the graph alone, never on where the nodes lie in memory.
		struct SearchState
		{
			HashMapRH<const LevelNode*, SearchRecord> records{1.0f, 11};
			std::vector<OpenEntry> open;

			void Clear()
			{
				records.clear();
				open.clear();
			}
		};

		SearchState& GetSearchState()
		{
			static SearchState state;
			return state;
		}

		struct SearchMessages
		{
			const char* start;
			const char* lowestScore;
		};

		constexpr SearchMessages PathMessages{
			"Level graph pathfinder: Could not find node for start level '",
			"Level graph pathfinder: Could not find a node with lowest score."};
		constexpr SearchMessages NonCaveMessages{
			"Level graph pathfinder (Find first non-cave): Could not find node for start level '",
			"Level graph pathfinder (Find first non-cave): Could not find a node with lowest score."};

		void BuildPath(const SearchState& state, const LevelNode* goal, LevelGraphHandler::Path& path)
		{
			path.clear();
			path.emplace_back(goal, nullptr);
			const LevelNode* node = goal;
			for (;;)
			{
				const auto record = state.records.find(node);
				if (record == state.records.end() || record->second.parent == nullptr)
					break;
				const LevelNode* parent = record->second.parent;
				const LevelDoor* door = nullptr;
				for (const LevelDoor& candidate : parent->doors)
					if (candidate.targetLevel == node)
					{
						door = &candidate;
						break;
					}
				path.emplace_back(parent, door);
				node = parent;
			}
		}

		// The best-first search over the first door lists from start until
		// isGoal accepts the current node.
		template<class IsGoal>
		bool Search(const LevelNode& start, const SearchMessages& messages, IsGoal isGoal, LevelGraphHandler::Path& path)
		{
			SearchState& state = GetSearchState();
			state.Clear();
			state.records[&start] = SearchRecord{0.0f, nullptr, true, false};
			state.open.push_back({&start, 0.0f});

			while (!state.open.empty())
			{
				// The lowest score, the first of equal ones; any node displaces the
				// empty node, which is thus taken only when nothing else is left
				// after it.
				std::size_t best = 0;
				for (std::size_t i = 1; i < state.open.size(); ++i)
					if (state.open[best].node == nullptr || state.open[i].score < state.open[best].score)
						best = i;
				const LevelNode* current = state.open[best].node;
				if (current == nullptr)
				{
					VEK_LOG_WARNING(messages.lowestScore);
					return false;
				}
				if (isGoal(*current))
				{
					BuildPath(state, current, path);
					return true;
				}

				const float score = state.open[best].score;
				state.open.erase(state.open.begin() + std::ptrdiff_t(best));
				SearchRecord& record = state.records[current];
				record.open = false;
				record.closed = true;

				for (const LevelDoor& door : current->doors)
				{
					const LevelNode* neighbour = door.targetLevel;
					const float candidate = score + 1.0f;
					const std::size_t known = state.records.size();
					SearchRecord& next = state.records[neighbour];
					const bool added = state.records.size() != known;
					if (!added && (next.closed || next.open) && !(candidate < next.score))
						continue;
					// New, or reached more cheaply: a closed node is opened again
					// without leaving the closed set.
					next.score = candidate;
					next.parent = current;
					if (next.open)
					{
						for (OpenEntry& entry : state.open)
							if (entry.node == neighbour)
								entry.score = candidate;
					}
					else
					{
						next.open = true;
						state.open.push_back({neighbour, candidate});
					}
				}
			}
			return false;
		}

		const mapped_const_string_ref& LevelGraphName()
		{
			static const mapped_const_string_ref name = InternString("Levelgraph/levelgraph");
			return name;
		}
	}

	namespace LevelGraphHandler
	{
		std::shared_ptr<const LevelGraph> GetLevelGraph(AssetHandler& handler)
		{
			return handler.Find<LevelGraph>(LevelGraphName());
		}

		std::shared_ptr<const LevelGraph> LoadLevelGraph(AssetHandler& handler)
		{
			std::shared_ptr<LevelGraph> graph = handler.Get<LevelGraph>(LevelGraphName());
			if (graph && !graph->IsLoaded())
				return nullptr;
			return graph;
		}

		const LevelNode* FindLevel(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref name)
		{
			if (!graph)
				return nullptr;
			const auto found = graph->levels.find(name.ToStdString());
			return found == graph->levels.end() ? nullptr : &found->second;
		}

		bool IsCave(mapped_const_string_ref name, const std::shared_ptr<const LevelGraph>& graph)
		{
			if (const LevelNode* level = FindLevel(graph, name))
				return level->isCave;
			VEK_LOG_WARNING("LevelGraphHandler: Could not find level '" << name << "' to check if it is a cave.");
			return false;
		}

		bool FindPath(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref start,
			mapped_const_string_ref goal, Path& path)
		{
			const LevelNode* from = FindLevel(graph, start);
			if (from == nullptr)
			{
				VEK_LOG_WARNING(PathMessages.start << start << "'");
				return false;
			}
			const LevelNode* to = FindLevel(graph, goal);
			if (to == nullptr)
			{
				VEK_LOG_WARNING("Level graph pathfinder: Could not find node for end level '" << goal << "'");
				return false;
			}
			return Search(*from, PathMessages, [to](const LevelNode& node) { return &node == to; }, path);
		}

		bool FindFirstNonCave(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref start, Path& path)
		{
			const LevelNode* from = FindLevel(graph, start);
			if (from == nullptr)
			{
				VEK_LOG_WARNING(NonCaveMessages.start << start << "'");
				return false;
			}
			return Search(*from, NonCaveMessages, [](const LevelNode& node) { return !node.isCave; }, path);
		}

		bool FindWorldMapEntrance(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref levelName,
			const LevelNode*& level, const LevelDoor*& door)
		{
			return FindWorldMapEntrance(
				graph, levelName, DefinitionTable<WorldMapDefinition>::Instance().GetDefault(), level, door);
		}

		bool FindWorldMapEntrance(const std::shared_ptr<const LevelGraph>& graph, mapped_const_string_ref levelName,
			const WorldMapDefinition& worldMap, const LevelNode*& level, const LevelDoor*& door)
		{
			// Kept between calls, so that asking every frame allocates nothing.
			static Path way;
			way.clear();
			if (!FindFirstNonCave(graph, levelName, way))
				return false;
			// From the start outwards; a start that is no cave has no door.
			for (auto step = way.rbegin(); step != way.rend(); ++step)
			{
				const LevelDoor* exit = step->second;
				if (exit == nullptr || exit->targetLevel == nullptr || exit->targetDoor == nullptr)
					continue;
				if (exit->targetLevel->isCave || !worldMap.levelAreas.contains(exit->targetLevel->name))
					continue;
				level = exit->targetLevel;
				door = exit->targetDoor;
				return true;
			}
			return false;
		}
	}
}
