#pragma once

#include "Common/Script/ScriptNode.h"

#include <cstdint>
#include <functional>

namespace vek
{
	class ScriptGraph;

	// The base of the game's node kinds: what a node does in the world is its
	// handler, which the script simulator binds into the slot when it builds
	// the graph.
	class ScriptNode_WithCallback : public ScriptNode
	{
	public:
		using Handler = std::function<bool(ScriptNode_WithCallback& node)>;
		using DebugHandler = std::function<void(DebugDraw& draw, ScriptNode_WithCallback& node)>;

		// Packed red, green, blue, alpha, one byte each, red in the low byte.
		static constexpr uint32_t FalseColor = 200u | (0u << 8) | (0u << 16) | (255u << 24);
		static constexpr uint32_t TrueColor = 0u | (200u << 8) | (0u << 16) | (255u << 24);

		// Calls the debug slot when it is set.
		void DrawDebug(DebugDraw& draw) override;

		// The handler's answer. A node evaluated before the simulator bound its
		// handler answers false and says so once, naming its type: a silent
		// false would look like a condition that never holds.
		bool CallHandler();

		// Writes the answer to every output and shows it in the debug colour.
		void Answer(bool value, ScriptEvaluationContext& context);

		// Trigger kinds start every wave: they ask to be a root of the graph
		// the node was added to (once, however often parameters are read).
		void JoinRoots();

		Handler handler;
		DebugHandler debugHandler;
		// Green after a true answer, red after false and before the first.
		uint32_t debugColor = FalseColor;

	private:
		bool reportedUnbound_ = false;
	};

	// Sensor kinds: call their handler in every wave, whatever the inputs,
	// and signal the answer.
	class ScriptNode_CallbackAlways : public ScriptNode_WithCallback
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
	};

	// Action kinds: call their handler in a wave with a true input and signal
	// the answer; false, without calling it, in the other waves.
	class ScriptNode_CallbackOnAnyTrueInput : public ScriptNode_WithCallback
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
	};
}
