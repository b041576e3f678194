#pragma once

#include "Common/Script/ScriptNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class DebugDraw;
	struct UpdateContext;

	// The graph of a level's script nodes and their boolean connections. The
	// level state owns it (the script simulator makes it the first time it
	// places a patch's script entities) and deletes it with the level.
	//
	// Each update runs one wave: the roots are evaluated, then every node whose
	// inputs were all written in this wave, once, until nothing is queued. After
	// the first wave a wave allocates nothing. Main thread only, no lock.
	class ScriptGraph
	{
	public:
		ScriptGraph();
		// Deletes the nodes in node order, then calls onDestroy with the id.
		virtual ~ScriptGraph();
		ScriptGraph(const ScriptGraph&) = delete;
		ScriptGraph& operator=(const ScriptGraph&) = delete;

		// Appends the node, setting its index and graph; returns the index.
		int32_t AddNode(std::unique_ptr<ScriptNode> node);
		// Appends a connection from source to target and returns its index.
		int32_t AddConnection(ScriptNode& source, ScriptNode& target);
		// Makes the node start every wave; a second call changes nothing.
		void AddRoot(ScriptNode& node);

		// One wave. Without roots nothing runs and the generation stays.
		void Run(const UpdateContext& time);
		// Every node's DrawDebug, in node order, while debugSwitch is on.
		void DrawDebug(DebugDraw& draw);

		// The tables agree: indices in range, every connection listed by its two
		// ends, roots unique.
		bool CheckConsistency(std::string* failure = nullptr) const;

		// Unique per graph; the key of its debug-draw entries.
		int32_t id;
		uint32_t generation = 1;
		std::vector<std::unique_ptr<ScriptNode>> nodes;
		std::vector<ScriptConnection> connections;
		std::vector<int32_t> roots;
		std::vector<int32_t> working;
		std::vector<int32_t> next;
		// The debug switch "script" of "game debug".
		bool debugSwitch = false;
		// Set by whoever draws for the graph, to drop what it drew under id.
		std::function<void(int32_t id)> onDestroy;
	};
}
