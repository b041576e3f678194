#include "Common/System/SystemSwitches.h"

#include "Common/Shared/DebugSwitchKey.h"

namespace vek::System
{
	namespace Switches
	{
		bool slowMo = false;
		bool speedUp = false;
		bool still = false;
		bool step = false;
		bool crash = false;
		bool clearDebugDraw = false;
		bool hideLog = false;
		bool showFps = false;
		bool instCounts = false;
		bool resetAchievements = false;
		bool showAchievements = false;
		bool menuLayout = false;
		bool captureMode = false;
		bool captureModeKey = false;
		bool memoryProbe = false;
		bool superSpeed = false;
		bool reloadAssets = false;

		void ResetAll()
		{
			for (bool* flag : {&slowMo, &speedUp, &still, &step, &crash, &clearDebugDraw, &hideLog, &showFps,
					 &instCounts, &resetAchievements, &showAchievements, &menuLayout, &captureMode, &captureModeKey,
					 &memoryProbe, &superSpeed, &reloadAssets})
				*flag = false;
		}
	}

	void DeclareDebugSwitches(const std::function<void()>& declareGameDebugSwitches)
	{
		constexpr std::int32_t Toggle = DebugSwitchKey::Toggle;
		constexpr std::int32_t OneShot = DebugSwitchKey::OneShot;
		// Building the keys is the whole declaration: nothing keeps them.
		const DebugSwitchKey keys[] = {
			{Toggle, "slowMo", "system"},
			{Toggle, "speedUp", "system"},
			{Toggle, "still", "system"},
			{OneShot, "step", "system"},
			{OneShot, "crash", "system"},
			{OneShot, "clearDebugDraw", "system"},
			{Toggle, "hideLog", "system"},
			{Toggle, "showFps", "perf"},
			{Toggle, "instCounts", "perf"},
			{OneShot, "resetAchievements", "system"},
			{Toggle, "showAchievements", "system"},
			{Toggle, "menuLayout", "system"},
			{Toggle, "captureMode", "system"},
			{Toggle, "captureModeKey", "system"},
			{OneShot, "memoryProbe", "perf"},
		};
		static_cast<void>(keys);
		if (declareGameDebugSwitches)
			declareGameDebugSwitches();
	}

	float GetSpeedFactor() { return Switches::superSpeed ? 40.0f : 4.0f; }

	float ApplyTimeControls(float length)
	{
		const float factor = GetSpeedFactor();
		if (Switches::slowMo)
			length /= factor;
		if (Switches::speedUp)
			length *= factor;
		if (Switches::still)
			length = 0.0f;
		return length;
	}

	float ApplyStepTimeControls(float step)
	{
		float length = ApplyTimeControls(step);
		if (Switches::step)
		{
			Switches::step = false;
			Switches::still = true;
			length = step;
		}
		return length;
	}
}
