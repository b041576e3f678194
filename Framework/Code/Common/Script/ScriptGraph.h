#pragma once

namespace vek
{
	// The graph of a level's script nodes and their connections. The level
	// state owns it (the script simulator makes it the first time it places a
	// patch's script entities) and deletes it with the level; for now it is
	// only that handle, which the script runtime fills in.
	class ScriptGraph
	{
	public:
		ScriptGraph() = default;
		virtual ~ScriptGraph() = default;
		ScriptGraph(const ScriptGraph&) = delete;
		ScriptGraph& operator=(const ScriptGraph&) = delete;
	};
}
