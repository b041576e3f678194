/*
 * Keeps script nodes, connections and roots in tables that refer to one another by index, and
 * passes boolean signals through them in waves. Run evaluates the nodes that are ready; their
 * SetOutputs stamps connections with the current generation and puts the targets on the next
 * queue, which Run takes up in turn. No method here removes a single entry, so an index stays
 * valid as long as the graph. A node has to go through AddNode first, since AddConnection and
 * AddRoot use the index set there.
 */
#include "Common/Script/ScriptGraph.h"

#include "Common/Containers/ContainerCheck.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/DebugSwitchKey.h"

#include <algorithm>
#include <atomic>

namespace vek
{
	namespace
	{
		std::atomic<int32_t> graphCounter{0};

		bool Fail(std::string* failure, const std::string& text)
		{
			if (failure)
				*failure = text;
			return false;
		}
	}

	ScriptGraph::ScriptGraph() : id(++graphCounter)
	{
		const DebugSwitchKey key(DebugSwitchKey::Toggle, "script", "game debug");
		(void)key;
	}

	ScriptGraph::~ScriptGraph()
	{
		// The standard doesn't fix the order in which std::vector destroys its elements, so the
		// loop does.
		for (std::unique_ptr<ScriptNode>& node : nodes)
			node.reset();
		nodes.clear();
		if (onDestroy)
			onDestroy(id);
	}

	int32_t ScriptGraph::AddNode(std::unique_ptr<ScriptNode> node)
	{
		node->index = static_cast<int32_t>(nodes.size());
		node->graph = this;
		nodes.push_back(std::move(node));
		VEK_CHECK_CONSISTENCY(*this);
		return nodes.back()->index;
	}

	int32_t ScriptGraph::AddConnection(ScriptNode& source, ScriptNode& target)
	{
		const int32_t index = static_cast<int32_t>(connections.size());
		// Stamp 0 marks the connection as not yet written, since generations start at 1.
		connections.push_back(ScriptConnection{source.index, target.index, false, 0});
		source.outputs.push_back(index);
		target.inputs.push_back(index);
		VEK_CHECK_CONSISTENCY(*this);
		return index;
	}

	void ScriptGraph::AddRoot(ScriptNode& node)
	{
		if (std::find(roots.begin(), roots.end(), node.index) == roots.end())
			roots.push_back(node.index);
		VEK_CHECK_CONSISTENCY(*this);
	}

	void ScriptGraph::Run(const UpdateContext& time)
	{
		if (roots.empty())
			return;
		working.assign(roots.begin(), roots.end());
		next.clear();
		ScriptEvaluationContext context{time, generation, &next};
		while (!working.empty())
		{
			while (!working.empty())
			{
				const int32_t index = working.back();
				working.pop_back();
				ScriptNode& node = *nodes[std::size_t(index)];
				// A node with two inputs written in the same step is queued twice; the second
				// entry ends here.
				if (node.lastGeneration >= generation)
					continue;
				// A node that isn't ready is dropped but not lost: if A has written its input and
				// B hasn't, B's write queues it again. A root without inputs is ready at once, as
				// all_of holds for an empty list.
				const bool ready = std::all_of(node.inputs.begin(), node.inputs.end(),
					[&](int32_t input) { return connections[std::size_t(input)].stamp == generation; });
				if (!ready)
					continue;
				node.lastGeneration = generation;
				node.Evaluate(context);
			}
			// The swap exchanges contents, so context.next still points at the member next, now
			// empty.
			working.swap(next);
		}
		// The queues trade places every step, so either may take the other's
		// part in the next wave: give both the room the larger one needed.
		const std::size_t room = std::max(working.capacity(), next.capacity());
		working.reserve(room);
		next.reserve(room);
		// Puts every stamp out of date at once, without a pass over the connections.
		++generation;
	}

	void ScriptGraph::DrawDebug(DebugDraw& draw)
	{
		if (!debugSwitch)
			return;
		for (const std::unique_ptr<ScriptNode>& node : nodes)
			node->DrawDebug(draw);
	}

	bool ScriptGraph::CheckConsistency(std::string* failure) const
	{
		const auto validNode = [&](int32_t index) { return index >= 0 && std::size_t(index) < nodes.size(); };
		for (std::size_t i = 0; i < nodes.size(); ++i)
		{
			const ScriptNode& node = *nodes[i];
			if (node.index != static_cast<int32_t>(i) || node.graph != this)
				return Fail(failure, "node " + std::to_string(i) + " has a wrong index or graph");
			for (const std::vector<int32_t>* list : {&node.inputs, &node.outputs})
				for (const int32_t connection : *list)
					if (connection < 0 || std::size_t(connection) >= connections.size())
						return Fail(failure, "node " + std::to_string(i) + " lists a missing connection");
		}
		for (std::size_t c = 0; c < connections.size(); ++c)
		{
			const ScriptConnection& connection = connections[c];
			if (!validNode(connection.source) || !validNode(connection.target))
				return Fail(failure, "connection " + std::to_string(c) + " has a missing end");
			const auto listed = [&](const std::vector<int32_t>& list) {
				return std::find(list.begin(), list.end(), static_cast<int32_t>(c)) != list.end();
			};
			if (!listed(nodes[std::size_t(connection.source)]->outputs) ||
				!listed(nodes[std::size_t(connection.target)]->inputs))
				return Fail(failure, "connection " + std::to_string(c) + " is not listed by its ends");
		}
		for (std::size_t r = 0; r < roots.size(); ++r)
		{
			if (!validNode(roots[r]))
				return Fail(failure, "root " + std::to_string(r) + " names no node");
			// Searches only the roots before r, so the later of two equal entries is reported.
			if (std::find(roots.begin(), roots.begin() + std::ptrdiff_t(r), roots[r]) != roots.begin() + std::ptrdiff_t(r))
				return Fail(failure, "root " + std::to_string(r) + " is listed twice");
		}
		return true;
	}
}
