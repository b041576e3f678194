#include "Common/Script/ScriptNodesTimed.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"


namespace vek
{
	void ScriptNodeDelay::ReadParameters(const PropertyMap& properties)
	{
		delay = properties.GetFloat("Delay", 1.0f);
	}

	void ScriptNodeDelay::Evaluate(ScriptEvaluationContext& context)
	{
		const bool input = AnyInputTrue(context);
		if (!active && !input)
		{
			SignalOutputs(false, context);
			return;
		}
		if (input)
			remaining = delay;
		active = true;
		if (remaining > 0.0f)
		{
			remaining -= context.time.timeStep;
			if (remaining <= 0.0f)
			{
				remaining = 0.0f;
				active = false;
				SignalOutputs(true, context);
				return;
			}
		}
		SignalOutputs(false, context);
	}

	void ScriptNodeDelay::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		archive.WriteVarint(0);
		archive.WriteRaw4(remaining);
		archive.WriteRaw4(delay);
		archive.WriteBool(active);
	}

	void ScriptNodeDelay::Load(InputArchive& archive)
	{
		ReadState(archive);
		archive.ReadVersion(0);
		archive.ReadRaw4(remaining);
		archive.ReadRaw4(delay);
		active = archive.ReadBool();
	}

	void ScriptNodeCooldown::ReadParameters(const PropertyMap& properties)
	{
		remaining = properties.GetFloat("Start", 0.0f);
		cooldown = properties.GetFloat("Cooldown", 1.0f);
		waitForStart = properties.GetBool("NeedStartSignal", false);
	}

	void ScriptNodeCooldown::Evaluate(ScriptEvaluationContext& context)
	{
		const bool input = AnyInputTrue(context);
		const float before = remaining;
		if (!waitForStart || input)
		{
			remaining -= context.time.timeStep;
			waitForStart = false;
		}
		if (remaining <= 0.0f && input)
		{
			// Only the overshoot of a step that crossed 0 is carried into the
			// next period, never the time the node sat expired: after a quiet
			// minute a one-second cooldown must not pass sixty inputs in a row,
			// and the input that passes at once does not shorten the wait after
			// it.
			remaining = cooldown + (before > 0.0f ? remaining : 0.0f);
			SignalOutputs(true, context);
			return;
		}
		SignalOutputs(false, context);
	}

	void ScriptNodeCooldown::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		archive.WriteVarint(Version);
		archive.WriteRaw4(remaining);
		archive.WriteRaw4(cooldown);
		archive.WriteBool(waitForStart);
	}

	void ScriptNodeCooldown::Load(InputArchive& archive)
	{
		ReadState(archive);
		const uint32_t version = archive.ReadVersion(Version);
		archive.ReadRaw4(remaining);
		archive.ReadRaw4(cooldown);
		// Older saves keep what the parameters gave.
		if (version >= 1)
			waitForStart = archive.ReadBool();
	}
}
