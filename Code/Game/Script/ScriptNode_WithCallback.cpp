#include "Game/Script/ScriptNode_WithCallback.h"

namespace vek
{
	void ScriptNode_WithCallback::DrawDebug(DebugDraw& draw)
	{
		if (debugHandler)
			debugHandler(draw, *this);
	}

	bool ScriptNode_WithCallback::CallHandler()
	{
		return handler ? handler(*this) : false;
	}

	void ScriptNode_CallbackAlways::Evaluate(ScriptEvaluationContext& context)
	{
		SignalOutputs(CallHandler(), context);
	}

	void ScriptNode_CallbackOnAnyTrueInput::Evaluate(ScriptEvaluationContext& context)
	{
		SignalOutputs(AnyInputTrue(context) && CallHandler(), context);
	}
}
