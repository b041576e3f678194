#pragma once

#include "Common/Engine/Asset.h"
#include "Common/Shared/SharedByteArray.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	class IDebugFillSink;
	struct fpRect;
	struct LevelNode;

	// A door of a level, leading to a door of another level.
	struct LevelDoor
	{
		mapped_const_string_ref name;
		mapped_const_string_ref targetLevelName;
		// May be empty: the door then arrives at no particular door.
		mapped_const_string_ref targetDoorName;
		// Position inside its level, world units.
		float x = 0.0f;
		float y = 0.0f;
		// Set by the linking; null when the target level (or door) is missing.
		LevelNode* targetLevel = nullptr;
		LevelDoor* targetDoor = nullptr;
	};

	// A named point inside a level (a teleporter, an entity's place), world units.
	struct LevelMarker
	{
		mapped_const_string_ref name;
		float x = 0.0f;
		float y = 0.0f;
	};

	// One level of the graph.
	struct LevelNode
	{
		// The same text as the level's key in LevelGraph::levels.
		mapped_const_string_ref name;
		bool isCave = false;
		// In tiles of 120 world units.
		int32_t width = 0;
		int32_t height = 0;
		// The only list the path search walks.
		std::vector<LevelDoor> doors;
		// Linked like the first list and shown on the world map, but never walked.
		std::vector<LevelDoor> secondDoors;
		std::vector<LevelMarker> teleporters;
		std::vector<LevelMarker> entityPositions;
	};

	// Which levels the world has and how their doors join them: the asset
	// "Levelgraph/levelgraph", read from "Levelgraph/levelgraph.bin" (magic
	// "vklg", version 0, a string table, then one record per level). Read-only
	// once loaded; a reload replaces every node, so pointers into the graph hold
	// until the next load.
	//
	// How loading fails: it never throws, and always ends in StateLoaded. A
	// missing, short or foreign file logs ERROR "Could not read level graph
	// <file>." and a newer version ERROR "Level graph file version is newer. ...";
	// both keep the levels held before. A file cut short after the magic is no
	// message: cut inside the string table it gives an empty graph, cut inside
	// the level records it keeps the levels read before the cut. A string index
	// past the table reads as the empty name; list counts that the bytes left
	// cannot hold end the reading there, that level keeping empty lists.
	class LevelGraph : public Asset
	{
	public:
		// By name; node-based, so nodes never move while the graph lives.
		using LevelMap = std::unordered_map<std::string, LevelNode>;

		LevelGraph();
		~LevelGraph() override;

		// Reads the asset's name + ".bin" from the bundle (optional file).
		void Load(AssetHandler& handler) override;
		// Loads again when the asset's name + ".bin" is among the changed files.
		void Reload(AssetHandler& handler, const ChangedFileSet& changes) override;

		// The reading and linking of Load, over a file's bytes already in memory;
		// fileName is the name its ERRORs give.
		void Read(const SharedByteArray& bytes, uint32_t size, const std::string& fileName);

		// Queues the whole graph as filled rectangles of this frame: a green
		// marker square at the screen's corner, then one box per level, in rows
		// from 20 pixels right of and 80 below the viewport's corner, at 0.011
		// pixels per world unit, with the doors of the first list in blue and the
		// teleporters in green. viewport is in screen pixels.
		void DrawDebugOverview(IDebugFillSink& sink, const fpRect& viewport) const;

		LevelMap levels;

	private:
		void LinkDoors();
	};
}
