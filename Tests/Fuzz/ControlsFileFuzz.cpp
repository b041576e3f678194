// libFuzzer entry point for the player's "controls.cfg": every input is the
// user's copy in the save folder, read by an input context against a small
// defaults file of the bundle; the bindings are saved, and a second context
// reads the saved file back. A crash, an overread, or a binding or
// sensitivity that does not read back as it was saved is a find.
//
// Two kinds of action are left out of the comparison, as reading binds them
// again: one that the file names on more than one line (saving writes all
// its buttons to its first line and leaves the later ones as they were), and
// one of the three dummy actions, which every load binds to its dummy button
// once more, when the file names it.

#include "Common/Engine/ConfigFile.h"
#include "Common/Input/InputContext.h"
#include "Fuzz/FuzzBundle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
	using namespace vek;

	constexpr const char* Defaults = "version = 1.0\r\n"
									 "jump = Key.Space, Gamepad.A\r\n"
									 "dig = Mouse.Left\r\n"
									 "Sensitivity:Gamepad.AnalogueLeftX = 0.25, 1\r\n";

	bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

	// The keys that more than one line of the file names, and the dummy actions.
	std::unordered_set<std::string> RepeatedKeys(const ConfigFile& file)
	{
		std::unordered_set<std::string> seen;
		std::unordered_set<std::string> repeated;
		std::string key;
		std::string value;
		for (std::size_t i = 0; i < file.GetLineCount(); ++i)
			if (file.GetLine(i, value, key) && !seen.insert(key).second)
				repeated.insert(key);
		for (const char* dummy : {"dummy_camera_pan", "dummy_left_click", "dummy_drag"})
			repeated.insert(dummy);
		return repeated;
	}

	// Every action and sensitivity of the first context, as the second read it.
	bool SameBindings(const InputContext& a, const InputContext& b, const std::unordered_set<std::string>& repeated)
	{
		if (a.GetActionTable().size() != b.GetActionTable().size() ||
			a.GetSensitivityTable().size() != b.GetSensitivityTable().size())
			return false;
		for (const auto& [action, buttons] : a.GetActionTable())
		{
			const auto found = b.GetActionTable().find(action);
			if (found == b.GetActionTable().end() || (found->second != buttons && !repeated.contains(action)))
				return false;
		}
		for (const auto& [axis, settings] : a.GetSensitivityTable())
		{
			const AnalogSensitivitySettings* other = b.FindSensitivity(axis);
			if (!other || !SameFloat(other->deadZone, settings.deadZone) ||
				!SameFloat(other->exponent, settings.exponent))
				return false;
		}
		return true;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	static const fuzz::FuzzBundle bundle("vek_controls_fuzz", {"Controls/default_controls.cfg"});
	static const bool written = (bundle.Write("Controls/default_controls.cfg", Defaults), true);
	(void)written;
	bundle.WriteSave("controls.cfg", std::string(reinterpret_cast<const char*>(data), size));

	InputContext first("controls", "controls.cfg");
	first.Load();
	const std::unordered_set<std::string> repeated = RepeatedKeys(*first.GetConfig());
	if (!first.Save())
		__builtin_trap();
	InputContext second("controls", "controls.cfg");
	second.Load();
	if (!SameBindings(first, second, repeated))
		__builtin_trap();
	return 0;
}
