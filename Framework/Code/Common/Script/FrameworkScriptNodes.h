#pragma once

namespace vek
{
	// Registers the framework's fourteen node kinds under their type names
	// ("Once", "Alternate", "And", "Or", "Not", "Xor", "Comment", "Delay",
	// "Cooldown", "SettingSet", "SettingIncrease", "SettingEquals", "Always",
	// "Toggle"). Called once at start-up, before any level is built; a second
	// call changes nothing.
	void RegisterFrameworkScriptNodes();
}
