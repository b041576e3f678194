#include "Common/Script/ScriptGraphState.h"

#include "Common/Script/ScriptGraph.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void WriteScriptGraphState(const ScriptGraph* graph, OutputArchive& out)
	{
		out.WriteTag("ScGr", 0);
		if (!graph)
		{
			out.WriteVarint(0);
			return;
		}
		out.WriteVarint(static_cast<uint32_t>(graph->nodes.size()));
		for (const std::unique_ptr<ScriptNode>& node : graph->nodes)
		{
			// On its own archive, so that its pooled strings refer only to
			// its own bytes and the record can be read without the others.
			OutputArchive record(64);
			node->Save(record);
			out.WritePooledString(node->typeName);
			out.WriteVarint(record.GetSize());
			out.WriteBytes(record.GetData(), record.GetSize());
		}
	}

	ScriptGraphState ReadScriptGraphState(InputArchive& in)
	{
		in.ExpectTag("ScGr");
		in.ReadVersion(0);
		// A record is at least an empty name and a byte count.
		const uint32_t count = in.ReadCount(2);
		ScriptGraphState state;
		state.records.resize(count);
		for (ScriptGraphState::Record& record : state.records)
		{
			in.ReadPooledString(record.typeName);
			record.size = in.ReadVarint();
			in.CheckCount(record.size, 1);
			record.bytes = SharedByteArray(new unsigned char[record.size == 0 ? 1 : record.size]);
			in.ReadBytes(record.size, record.bytes.get());
		}
		return state;
	}

	bool LoadScriptGraphState(ScriptGraph& graph, const ScriptGraphState& state)
	{
		if (state.records.size() != graph.nodes.size())
			return false;
		for (std::size_t i = 0; i < graph.nodes.size(); ++i)
			if (state.records[i].typeName != graph.nodes[i]->typeName)
				return false;
		for (std::size_t i = 0; i < graph.nodes.size(); ++i)
		{
			InputArchive record(state.records[i].bytes, state.records[i].size);
			graph.nodes[i]->Load(record);
		}
		return true;
	}
}
