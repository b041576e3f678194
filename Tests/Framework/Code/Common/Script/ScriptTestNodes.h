#pragma once

#include "Common/Engine/UpdateContext.h"
#include "Common/Script/ScriptGraph.h"

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// A node that notes each evaluation in a shared log and passes on whether
	// an input was true; as a root it signals true itself.
	class ProbeNode : public ScriptNode
	{
	public:
		ProbeNode(std::vector<int32_t>& log, bool root) : log_(log), root_(root) {}
		void Evaluate(ScriptEvaluationContext& context) override
		{
			log_.push_back(index);
			SignalOutputs(root_ || AnyInputTrue(context), context);
		}

	private:
		std::vector<int32_t>& log_;
		bool root_;
	};

	// A root that signals its pattern, one character a wave ('1' true), and
	// false after its end.
	class PatternNode : public ScriptNode
	{
	public:
		explicit PatternNode(std::string pattern) : pattern_(std::move(pattern)) {}
		void Evaluate(ScriptEvaluationContext& context) override
		{
			SignalOutputs(wave_ < pattern_.size() && pattern_[wave_] == '1', context);
			++wave_;
		}

	private:
		std::string pattern_;
		std::size_t wave_ = 0;
	};

	// Remembers whether its input was true in the last wave that reached it.
	class SinkNode : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override { lastTrue = AnyInputTrue(context); }

		bool lastTrue = false;
	};

	template<class Node, class... Args>
	Node& AddNode(ScriptGraph& graph, Args&&... args)
	{
		auto node = std::make_unique<Node>(std::forward<Args>(args)...);
		Node& added = *node;
		graph.AddNode(std::move(node));
		return added;
	}
}
