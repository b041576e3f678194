#include "Game/Script/ScriptNodesGame.h"

#include "Common/Engine/UpdateContext.h"

namespace vek
{
	void ScriptNodeMoveTo::Evaluate(ScriptEvaluationContext& context)
	{
		if (AnyInputTrue(context) || moving)
		{
			// The budget is spent before the step, so the handler sees a walk
			// that ends on it and winds the walk up as on arrival.
			timeBudget -= context.time.timeStep;
			if (CallHandler() || timeBudget <= 0.0f)
			{
				moving = false;
				SignalOutputs(true, context);
				return;
			}
			moving = true;
		}
		SignalOutputs(false, context);
	}
}
