#pragma once

#include "Common/Shared/SharedByteArray.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;
	class ScriptGraph;

	// What the nodes of a level's graph kept (fired gates, counters, timers,
	// half-done steps), saved with the level so that it outlives the graph.
	// The level is built again from its patches before the state is read
	// back, and a patch may have changed in between (another build, another
	// quest state choosing another patch): the records are read whole first,
	// each node's bytes on their own, and handed to the graph only when every
	// saved kind matches the node at its place.
	//
	// Chunk "ScGr", version 0: a varint count of nodes, then per node in node
	// order its type name (pooled string), a varint byte count and the bytes
	// its Save wrote (an archive of its own).
	struct ScriptGraphState
	{
		struct Record
		{
			std::string typeName;
			SharedByteArray bytes;
			uint32_t size = 0;
		};
		std::vector<Record> records;
	};

	// Writes the chunk for the graph's nodes; no graph writes no nodes.
	void WriteScriptGraphState(const ScriptGraph* graph, OutputArchive& out);
	// Reads the chunk; malformed data throws InputArchive::CorruptData.
	ScriptGraphState ReadScriptGraphState(InputArchive& in);
	// Loads every node from its record when the saved kinds are the graph's,
	// node for node, and says so; otherwise touches nothing and returns
	// false. A damaged record throws InputArchive::CorruptData and leaves the
	// nodes before it loaded: the caller builds the graph again.
	bool LoadScriptGraphState(ScriptGraph& graph, const ScriptGraphState& state);
}
