#pragma once

#include "Common/Script/ScriptNode.h"

namespace vek
{
	// The timers of the framework. Both count seconds of game time: every
	// evaluation takes the wave's time step off, so they count only while the
	// wave reaches them.

	// Passes a signal once, "Delay" seconds (1) after the last input, the
	// input's own wave counted; an input while counting starts again. A delay
	// of 0 or less never passes anything.
	class ScriptNodeDelay : public ScriptNode
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		float remaining = 0.0f;
		float delay = 1.0f;
		bool active = false;
	};

	// Passes the first input once "Start" seconds (0) have gone by (counted
	// from the first input with "NeedStartSignal"), later inputs at most once
	// per "Cooldown" seconds (1), the overshoot of the step that ended a
	// period carried into the next one.
	class ScriptNodeCooldown : public ScriptNode
	{
	public:
		// Version 0 had no waitForStart.
		static constexpr uint32_t Version = 1;

		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		float remaining = 0.0f;
		float cooldown = 1.0f;
		bool waitForStart = false;
	};
}
