/*
 * Routes a node's evaluation to its bound handler and sends the answer to the outputs; the two
 * Evaluate methods differ only in whether a true input is required first.
 */
#include "Game/Script/ScriptNode_WithCallback.h"

#include "Common/Script/ScriptGraph.h"
#include "Common/Shared/Log.h"

namespace vek
{
	void ScriptNode_WithCallback::DrawDebug(DebugDraw& draw)
	{
		if (debugHandler)
			debugHandler(draw, *this);
	}

	bool ScriptNode_WithCallback::CallHandler()
	{
		if (handler)
			return handler(*this);
		if (!reportedUnbound_)
		{
			reportedUnbound_ = true;
			VEK_LOG_ERROR("Script node \"" << name << "\" of type " << typeName << " has no handler");
		}
		return false;
	}

	void ScriptNode_WithCallback::Answer(bool value, ScriptEvaluationContext& context)
	{
		SignalOutputs(value, context);
		debugColor = value ? TrueColor : FalseColor;
	}

	void ScriptNode_WithCallback::JoinRoots()
	{
		// A node outside a graph has nothing to join, so JoinRoots must come after the graph takes
		// the node in.
		if (graph)
			graph->AddRoot(*this);
	}

	void ScriptNode_CallbackAlways::Evaluate(ScriptEvaluationContext& context)
	{
		Answer(CallHandler(), context);
	}

	void ScriptNode_CallbackOnAnyTrueInput::Evaluate(ScriptEvaluationContext& context)
	{
		Answer(AnyInputTrue(context) && CallHandler(), context);
	}
}
