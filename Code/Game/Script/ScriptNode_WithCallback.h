#pragma once

#include "Common/Script/ScriptNode.h"

#include <functional>

namespace vek
{
	// The base of the game's node kinds: what a node does in the world is its
	// handler, which the script simulator binds into the slot when it builds
	// the graph. A node without a handler reports false.
	class ScriptNode_WithCallback : public ScriptNode
	{
	public:
		using Handler = std::function<bool(ScriptNode_WithCallback& node)>;
		using DebugHandler = std::function<void(DebugDraw& draw, ScriptNode_WithCallback& node)>;

		// Calls the debug slot when it is set.
		void DrawDebug(DebugDraw& draw) override;

		// The handler's answer, or false without one.
		bool CallHandler();

		Handler handler;
		DebugHandler debugHandler;
	};

	// Calls its handler in every wave and signals the answer.
	class ScriptNode_CallbackAlways : public ScriptNode_WithCallback
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
	};

	// Calls its handler in a wave with an input and signals the answer; false
	// in the other waves.
	class ScriptNode_CallbackOnAnyTrueInput : public ScriptNode_WithCallback
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
	};
}
