#include "Common/Input/InputContext.h"

#include "Common/Engine/ConfigFile.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringTools.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr std::string_view SensitivityPrefix = "Sensitivity:";

		// The whole piece as one finite number. "nan" and "inf" read as numbers
		// to the stream conversion, but a dead zone or exponent of either would
		// put NaN into every axis value, so they are refused like any other text.
		bool ReadNumber(const std::string& text, float& out)
		{
			return boost::conversion::try_lexical_convert(text, out) && std::isfinite(out);
		}

		// Removes the first element equal to value; true when one was there.
		bool RemoveFirst(std::vector<std::string>& list, const std::string& value)
		{
			const auto it = std::find(list.begin(), list.end(), value);
			if (it == list.end())
				return false;
			list.erase(it);
			return true;
		}
	}

	InputContext::InputContext(std::string name, std::string fileName)
		: name_(std::move(name)), fileName_(std::move(fileName))
	{
	}

	void InputContext::Load()
	{
		config_ = ConfigFile::Load(fileName_, DefaultsFolder);
		ParseConfig();
		AddMissingDefaults();
		AddDummyBindings();
	}

	void InputContext::LoadFromBundle()
	{
		config_ = std::make_shared<ConfigFile>(fileName_);
		if (!config_->ReadFromBundle(DefaultsFolder))
			VEK_LOG_WARNING("No " << DefaultsFolder << "/" << fileName_ << " in the bundle; nothing bound");
		ParseConfig();
	}

	void InputContext::ParseConfig()
	{
		std::string key;
		std::string value;
		for (std::size_t i = 0; i < config_->GetLineCount(); ++i)
			if (config_->GetLine(i, value, key))
				ParseLine(key, value);
	}

	void InputContext::ParseLine(const std::string& key, const std::string& value)
	{
		std::vector<std::string> pieces = SplitString(value, ",");
		for (std::string& piece : pieces)
			piece = TrimString(piece);
		if (key.starts_with('#'))
			return;
		if (ParseSensitivity(pieces, key))
			return;
		ParseBinding(key, pieces);
	}

	void InputContext::AddMissingDefaults()
	{
		// A file of the current version is used as it stands, so an action
		// added to the defaults after it was written, or a line the player cut
		// out, would leave that action without a button, and the program
		// perhaps without a way on. Such an action takes its default lines.
		// An action the file names, even with no button, is the player's.
		ConfigFile defaults(fileName_);
		defaults.LoadDefaults(DefaultsFolder);
		std::unordered_set<std::string> named;
		for (const auto& [action, buttonNames] : actions_)
			named.insert(action);

		std::vector<std::string> added;
		std::string key;
		std::string value;
		for (std::size_t i = 0; i < defaults.GetLineCount(); ++i)
		{
			if (!defaults.GetLine(i, value, key) || key.starts_with('#') || key.starts_with(SensitivityPrefix) ||
				named.contains(key))
				continue;
			if (std::find(added.begin(), added.end(), key) == added.end())
				added.push_back(key);
			config_->AddLine(defaults.GetLineText(i));
			ParseLine(key, value);
		}
		if (added.empty())
			return;
		std::string names;
		for (const std::string& action : added)
			names += (names.empty() ? "" : ", ") + action;
		VEK_LOG_WARNING(fileName_ << " binds no button to " << names << "; using the default buttons");
		// Written now, so that the file holds every action and the next start
		// reads it without this warning.
		config_->Save();
	}

	bool InputContext::ParseSensitivity(const std::vector<std::string>& pieces, const std::string& key)
	{
		if (!key.starts_with(SensitivityPrefix))
			return false;
		const AxisEnum axis = AxisFromName(std::string_view(key).substr(SensitivityPrefix.size()));
		if (axis == Axis_None)
		{
			VEK_LOG_ERROR("Failed to parse " << key << " as an axis sensitivity key");
			return true;
		}
		if (pieces.size() != 2)
		{
			VEK_LOG_ERROR("Wrong number of arguments for sensitivity setting");
			return true;
		}
		AnalogSensitivitySettings settings;
		if (!ReadNumber(pieces[0], settings.deadZone) || !ReadNumber(pieces[1], settings.exponent))
		{
			VEK_LOG_ERROR("Bad argument to sensitivity setting");
			return true;
		}
		sensitivities_[SensitivityAxis(axis)] = settings;
		return true;
	}

	void InputContext::ParseBinding(const std::string& key, const std::vector<std::string>& pieces)
	{
		// An action line without buttons still names the action, so that Save
		// finds it and a rebinding can be written to its line.
		actions_[key];
		for (const std::string& piece : pieces)
			if (!piece.empty())
				Bind(key, piece);
	}

	void InputContext::AddDummyBindings()
	{
		Bind("dummy_camera_pan", "Dummy.MousePan");
		Bind("dummy_left_click", "Dummy.MouseLeftClick");
		Bind("dummy_drag", "Dummy.MouseDrag");
	}

	void InputContext::Bind(const std::string& action, const std::string& buttonName)
	{
		const ButtonEnum button = ButtonFromName(buttonName);
		if (button == Button_None)
		{
			VEK_LOG_ERROR("Unknown button: " << buttonName);
			return;
		}
		AddBinding(action, button);
	}

	void InputContext::AddBinding(const std::string& action, ButtonEnum button)
	{
		buttons_[button].push_back(action);
		actions_[action].push_back(ButtonName(button));
		changed_ = true;
	}

	void InputContext::Unbind(const std::string& action, const std::string& buttonName)
	{
		const ButtonEnum button = ButtonFromName(buttonName);
		if (button == Button_None)
		{
			VEK_LOG_ERROR("Unknown button or axis: " << buttonName);
			return;
		}
		RemoveBinding(button, action);
	}

	void InputContext::RemoveBinding(ButtonEnum button, const std::string& action)
	{
		if (RemoveFirst(buttons_[button], action))
			changed_ = true;
		if (RemoveFirst(actions_[action], ButtonName(button)))
			changed_ = true;
	}

	void InputContext::GetButtonsForAction(const std::string& action, std::vector<std::string>& out) const
	{
		const auto it = actions_.find(std::string_view(action));
		if (it != actions_.end())
			out.insert(out.begin(), it->second.begin(), it->second.end());
	}

	std::vector<ButtonEnum> InputContext::GetButtonCodesForAction(std::string_view action) const
	{
		std::vector<ButtonEnum> codes;
		const auto it = actions_.find(action);
		if (it == actions_.end())
			return codes;
		codes.reserve(it->second.size());
		for (const std::string& name : it->second)
			codes.push_back(ButtonFromName(name));
		return codes;
	}

	bool InputContext::Save()
	{
		if (!config_)
			return false;
		std::string joined;
		for (const auto& [action, buttonNames] : actions_)
		{
			joined.clear();
			for (const std::string& buttonName : buttonNames)
			{
				if (!joined.empty())
					joined += ", ";
				joined += buttonName;
			}
			// Every line of an action binds its buttons when read, so the
			// first line takes them all and the others go: left in place they
			// would bring back, at the next start, buttons the player removed.
			config_->SetValue(action, joined);
			config_->RemoveLaterLines(action);
		}
		for (const auto& [axis, settings] : sensitivities_)
			config_->SetValue(std::string(SensitivityPrefix) + AxisName(axis),
				Format("%1%, %2%") % settings.deadZone % settings.exponent);
		return config_->Save();
	}

	void InputContext::ResetToDefaults()
	{
		VEK_LOG_INFO("Creating default control file.");
		auto defaults = std::make_shared<ConfigFile>(fileName_);
		defaults->LoadDefaults(DefaultsFolder);
		config_ = std::move(defaults);
		buttons_.clear();
		actions_.clear();
		ParseConfig();
		changed_ = true;
	}

	const std::vector<std::string>* InputContext::FindButtonActions(ButtonEnum button) const
	{
		const auto it = buttons_.find(button);
		return it == buttons_.end() ? nullptr : &it->second;
	}

	const AnalogSensitivitySettings* InputContext::FindSensitivity(AxisEnum axis) const
	{
		const auto it = sensitivities_.find(SensitivityAxis(axis));
		return it == sensitivities_.end() ? nullptr : &it->second;
	}

	bool InputContext::TakeChanged()
	{
		return std::exchange(changed_, false);
	}
}
