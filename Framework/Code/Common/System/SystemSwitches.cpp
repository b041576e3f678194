/*
 * Holds the debug flags as program-wide booleans and applies the time-related ones to a frame's
 * length. DeclareDebugSwitches puts the keyed flags under debug keys, passing the booleans
 * themselves. The time functions read the current flags on each call: GetSpeedFactor feeds
 * ApplyTimeControls, which ApplyStepTimeControls builds on.
 */
#include "Common/System/SystemSwitches.h"

#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/DebugSwitchRegistry.h"

#include <memory>
#include <vector>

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

		// The list is kept by hand: a flag left out of it would keep its value through a reset.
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
		using namespace Switches;
		struct Declared
		{
			DebugSwitchKey key;
			bool* flag;
		};
		// Building the keys is the whole declaration; a build with the debug
		// tools keeps the flags under them for the rest of the run (they are
		// program-wide, and a second declaration registers nothing more).
		const Declared keys[] = {
			{{Toggle, "slowMo", "system"}, &slowMo},
			{{Toggle, "speedUp", "system"}, &speedUp},
			{{Toggle, "still", "system"}, &still},
			{{OneShot, "step", "system"}, &step},
			{{OneShot, "crash", "system"}, &crash},
			{{OneShot, "clearDebugDraw", "system"}, &clearDebugDraw},
			{{Toggle, "hideLog", "system"}, &hideLog},
			{{Toggle, "showFps", "perf"}, &showFps},
			{{Toggle, "instCounts", "perf"}, &instCounts},
			{{OneShot, "resetAchievements", "system"}, &resetAchievements},
			{{Toggle, "showAchievements", "system"}, &showAchievements},
			{{Toggle, "menuLayout", "system"}, &menuLayout},
			{{Toggle, "captureMode", "system"}, &captureMode},
			{{Toggle, "captureModeKey", "system"}, &captureModeKey},
			{{OneShot, "memoryProbe", "perf"}, &memoryProbe},
		};
		static std::vector<std::unique_ptr<DebugSwitchRegistration>> registrations;
		if (DebugToolsBuilt() && registrations.empty())
			for (const Declared& declared : keys)
				registrations.push_back(std::make_unique<DebugSwitchRegistration>(declared.key, *declared.flag));
		// Outside the check above, so the game's declarations run on each call, with or without
		// debug tools.
		if (declareGameDebugSwitches)
			declareGameDebugSwitches();
	}

	// Super speed does nothing by itself: it changes the factor that slowMo and speedUp share, so
	// slow motion then divides by 40 too.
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
			// Takes the raw argument, not the scaled length: with slowMo on, 0.02 stays 0.02 here,
			// where scaling alone gives 0.005. The next call finds still on and returns 0, unless
			// step was set again.
			length = step;
		}
		return length;
	}
}
