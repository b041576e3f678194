#pragma once

#include "Common/Engine/UpdateContext.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Script/ScriptNodeAlternate.h"
#include "Common/Script/ScriptNodeRegistry.h"

#include <array>
#include <memory>

namespace vek::fuzz
{
	// The node kinds whose saved state the script fuzz target reads, by the
	// index its input's first byte picks.
	inline constexpr std::array<const char*, 14> ScriptStateKinds{"Once", "Alternate", "And", "Or", "Not", "Xor",
		"Comment", "Delay", "Cooldown", "SettingSet", "SettingIncrease", "SettingEquals", "Always", "Toggle"};

	// A root that signals true and false in turn.
	class BlinkNode : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override { SignalOutputs(on_ = !on_, context); }

	private:
		bool on_ = false;
	};

	class QuietNode : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext&) override {}
	};

	// A graph of three nodes, the middle one of the kind: the blinking root
	// feeds it and the last node, which it feeds in turn (an Alternate through
	// its second port). Connections 0 to 2.
	struct ScriptStateRig
	{
		explicit ScriptStateRig(const char* kind)
		{
			RegisterFrameworkScriptNodes();
			auto root = std::make_unique<BlinkNode>();
			ScriptNode& source = *root;
			graph.AddNode(std::move(root));
			graph.AddRoot(source);
			std::unique_ptr<ScriptNode> made = CreateScriptNode(kind);
			node = made.get();
			graph.AddNode(std::move(made));
			auto last = std::make_unique<QuietNode>();
			ScriptNode& sink = *last;
			graph.AddNode(std::move(last));
			graph.AddConnection(source, *node);
			const int32_t out = graph.AddConnection(*node, sink);
			graph.AddConnection(source, sink);
			if (auto* alternate = dynamic_cast<ScriptNodeAlternate*>(node))
				alternate->ports[1].push_back(out);
		}

		void Run(int waves)
		{
			for (int wave = 0; wave < waves; ++wave)
				graph.Run(UpdateContext{0.25f, 0.0});
		}

		ScriptGraph graph;
		ScriptNode* node = nullptr;
	};
}
