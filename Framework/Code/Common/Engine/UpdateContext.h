#pragma once

namespace vek
{
	// What every screen and widget receives once per fixed step.
	struct UpdateContext
	{
		// The step's length in seconds, after the time controls.
		float timeStep = 0.0f;
		// The sum of all steps since start-up.
		double totalTime = 0.0;
	};
}
