#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Input/AnalogSensitivitySettings.h"
#include "Common/Input/AxisEnum.h"
#include "Common/Input/ButtonEnum.h"
#include "Common/Input/UserInput.h"

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class ConfigFile;

	// One named set of bindings read from a controls file: which actions each
	// button drives, and the dead zone and exponent of each stick and trigger.
	// The input handler routes every button and axis through its stack of
	// contexts from the top; the options screens rebind through Bind and Unbind,
	// write the file back with Save and can start over with ResetToDefaults.
	//
	// A controls file is a versioned configuration file (ConfigFile) whose
	// defaults lie in the bundle folder "Controls". Its lines:
	//     jump = Key.Space, Gamepad.A
	//     Sensitivity:Gamepad.AnalogueLeftX = 0.25, 1
	//     # a key that begins with '#' is ignored
	// Button and axis names are matched in any letter case; "Sensitivity:" and
	// '#' must be written exactly.
	//
	// Main thread only.
	class InputContext
	{
	public:
		// The bundle folder of the default controls files.
		static constexpr const char* DefaultsFolder = "Controls";

		// For each bound button, the actions it drives in binding order. An
		// entry may hold no action and still claims the button for this context.
		using ButtonTable = HashMapRH<ButtonEnum, std::vector<std::string>>;
		// For each action, the names of its buttons in binding order, spelled as
		// ButtonName spells them.
		using ActionBindings = HashMapRH<std::string, std::vector<std::string>, ActionNameHash, std::equal_to<>>;
		// Per axis; a stick's settings lie under its x axis.
		using SensitivityTable = HashMapRH<AxisEnum, AnalogSensitivitySettings>;

		// Empty tables and no file until Load.
		InputContext(std::string name, std::string fileName);

		// Loads the controls file (the user's copy in the save folder, measured
		// against the bundle's defaults by version) and reads its lines. An
		// action of the defaults that no line of the file names takes its
		// default lines, which are added to the file and saved, with one
		// WARNING naming every such action; an action the file names with no
		// button stays unbound. Then binds "dummy_camera_pan",
		// "dummy_left_click" and "dummy_drag" to the three Dummy buttons.
		void Load();
		// Reads the bindings from the bundle's own file in "Controls" alone: no
		// user copy, no defaults added, nothing written, so a tester's keys
		// leave the save folder as it was. A missing file binds nothing
		// (WARNING).
		void LoadFromBundle();

		// Binds one action to one button by name; ERROR "Unknown button: <name>"
		// and nothing bound for a name that is no button. The same pair bound
		// twice is listed twice.
		void Bind(const std::string& action, const std::string& buttonName);
		// Removes one occurrence of the pair from both tables; ERROR "Unknown
		// button or axis: <name>" for a name that is no button. Even when the pair
		// was not bound it leaves an entry (perhaps empty) for the button and for
		// the action, so the context goes on claiming the button.
		void Unbind(const std::string& action, const std::string& buttonName);

		// Inserts the action's button names, in binding order, at the front of
		// the list; nothing for an action not in the action table.
		void GetButtonsForAction(const std::string& action, std::vector<std::string>& out) const;
		// The codes of the action's buttons in binding order.
		std::vector<ButtonEnum> GetButtonCodesForAction(std::string_view action) const;

		// Writes every action's buttons and every sensitivity to the first line
		// of the file that names it (no line is added), drops an action's later
		// lines and saves the file; false without a loaded file or when the
		// write failed.
		bool Save();

		// Rebuilds the bindings from the default files alone (INFO "Creating
		// default control file."). Sensitivities the defaults do not name stay;
		// the dummy bindings are not added again and nothing is written.
		void ResetToDefaults();

		const std::string& GetName() const { return name_; }
		const std::string& GetFileName() const { return fileName_; }
		const ButtonTable& GetButtonTable() const { return buttons_; }
		const ActionBindings& GetActionTable() const { return actions_; }
		const SensitivityTable& GetSensitivityTable() const { return sensitivities_; }
		// The actions of a button, null when this context has no entry for it.
		const std::vector<std::string>* FindButtonActions(ButtonEnum button) const;
		// The settings for an axis (y axes looked up under their x axis), or null.
		const AnalogSensitivitySettings* FindSensitivity(AxisEnum axis) const;
		// The loaded file, null before Load.
		const std::shared_ptr<ConfigFile>& GetConfig() const { return config_; }

		// Whether the bindings changed since the last call; clears the flag.
		bool TakeChanged();

	private:
		void ParseConfig();
		void ParseLine(const std::string& key, const std::string& value);
		void AddMissingDefaults();
		// False when the key is no sensitivity key; true once the line is dealt
		// with, stored or reported.
		bool ParseSensitivity(const std::vector<std::string>& pieces, const std::string& key);
		void ParseBinding(const std::string& key, const std::vector<std::string>& pieces);
		void AddDummyBindings();
		void AddBinding(const std::string& action, ButtonEnum button);
		void RemoveBinding(ButtonEnum button, const std::string& action);

		std::string name_;
		ButtonTable buttons_;
		ActionBindings actions_;
		SensitivityTable sensitivities_;
		bool changed_ = false;
		std::string fileName_;
		std::shared_ptr<ConfigFile> config_;
	};
}
