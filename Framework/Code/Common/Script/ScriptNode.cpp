/*
 * Holds what the script node kinds share: saving and loading the base state, and moving signals
 * over the graph's connections. ReadState has to take the fields in the order WriteState puts
 * them. AnyInputTrue and SetOutputs go through graph, so they need a node that was added to one.
 */
#include "Common/Script/ScriptNode.h"

#include "Common/Script/ScriptGraph.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	namespace
	{
		constexpr const char* StateTag = "ScNo";
	}

	void ScriptNode::WriteState(OutputArchive& archive) const
	{
		archive.WriteTag(StateTag, 0);
		archive.WritePooledString(name);
		archive.WriteRaw16(area);
		archive.WriteVector(inputs);
		archive.WriteVector(outputs);
	}

	void ScriptNode::ReadState(InputArchive& archive)
	{
		archive.ExpectTag(StateTag);
		archive.ReadVersion(0);
		archive.ReadPooledString(name);
		archive.ReadRaw16(area);
		ReadConnectionList(archive, inputs);
		ReadConnectionList(archive, outputs);
	}

	void ScriptNode::ReadConnectionList(InputArchive& archive, std::vector<int32_t>& list) const
	{
		// The count is checked against the bytes left, at 4 per index, before the list is sized by
		// it.
		const uint32_t count = archive.ReadCount(4);
		list.assign(count, -1);
		archive.ReadRawArray4(list.data(), count);
		// A save older than the level data could name connections the level no
		// longer has: report it as corrupt rather than index past the table.
		if (graph)
			for (const int32_t connection : list)
				archive.Check(connection >= 0 && uint64_t(connection) < graph->connections.size(),
					"Size invalid or out of range");
	}

	bool ScriptNode::AnyInputTrue(const ScriptEvaluationContext& context) const
	{
		for (const int32_t input : inputs)
		{
			const ScriptConnection& connection = graph->connections[std::size_t(input)];
			// A value stamped in wave 7 says nothing in wave 8.
			if (connection.stamp == context.generation && connection.value)
				return true;
		}
		return false;
	}

	void ScriptNode::SetOutputs(const std::vector<int32_t>& list, bool value, ScriptEvaluationContext& context) const
	{
		for (const int32_t output : list)
		{
			ScriptConnection& connection = graph->connections[std::size_t(output)];
			// Stamped for false as well: a target runs only when all its inputs carry this wave's
			// generation.
			connection.stamp = context.generation;
			connection.value = value;
			context.next->push_back(connection.target);
		}
	}
}
