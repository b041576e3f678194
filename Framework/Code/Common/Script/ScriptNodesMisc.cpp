/*
 * Lets a script graph write to the log and read or change program settings. Parameters are kept as
 * strings when the node is read; Evaluate then fetches the settings handler afresh where it needs
 * one, acts only on a true input, and calls SignalOutputs in every case. Saving and loading go
 * through one pair of helpers, so the nodes share a single layout of one or two strings.
 */
#include "Common/Script/ScriptNodesMisc.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	namespace
	{
		// Only warns: the node keeps the setting name and still runs. A missing handler gives the
		// same warning as an unknown setting.
		void CheckSettingExists(const std::string& setting, const std::string& nodeName)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			if (!settings || !settings->Exists(setting))
				VEK_LOG_WARNING("Can't find Setting \"" << setting << "\" for script node: " << nodeName);
		}

		// Null for second means one string. ReadTexts must be given the same choice, since nothing
		// written here records how many strings follow the version.
		void WriteTexts(OutputArchive& archive, const std::string& first, const std::string* second)
		{
			archive.WriteVarint(0);
			archive.WritePooledString(first);
			if (second)
				archive.WritePooledString(*second);
		}

		void ReadTexts(InputArchive& archive, std::string& first, std::string* second)
		{
			archive.ReadVersion(0);
			archive.ReadPooledString(first);
			if (second)
				archive.ReadPooledString(*second);
		}
	}

	void ScriptNodeComment::ReadParameters(const PropertyMap& properties)
	{
		text = properties.GetString("Comment");
	}

	void ScriptNodeComment::Evaluate(ScriptEvaluationContext& context)
	{
		const bool input = AnyInputTrue(context);
		if (input)
			VEK_LOG_INFO(text);
		SignalOutputs(input, context);
	}

	void ScriptNodeComment::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		WriteTexts(archive, text, nullptr);
	}

	void ScriptNodeComment::Load(InputArchive& archive)
	{
		ReadState(archive);
		ReadTexts(archive, text, nullptr);
	}

	void ScriptNodeSettingText::ReadParameters(const PropertyMap& properties)
	{
		setting = properties.GetString("Setting");
		settingValue = properties.GetString("Value");
		// The warning quotes name, so the node's name must be set before its parameters are read.
		CheckSettingExists(setting, name);
	}

	void ScriptNodeSettingText::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		WriteTexts(archive, setting, &settingValue);
	}

	void ScriptNodeSettingText::Load(InputArchive& archive)
	{
		ReadState(archive);
		ReadTexts(archive, setting, &settingValue);
	}

	void ScriptNodeSettingSet::Evaluate(ScriptEvaluationContext& context)
	{
		const bool input = AnyInputTrue(context);
		// Without a handler nothing is set, but the input is still passed on.
		if (input)
			if (SettingsHandler* settings = SettingsHandler::Instance())
				settings->Set(setting, Variant(settingValue));
		SignalOutputs(input, context);
	}

	void ScriptNodeSettingIncrease::ReadParameters(const PropertyMap& properties)
	{
		setting = properties.GetString("Setting");
		CheckSettingExists(setting, name);
	}

	void ScriptNodeSettingIncrease::Evaluate(ScriptEvaluationContext& context)
	{
		const bool input = AnyInputTrue(context);
		// Builds on the value at this moment, so a setting at 4 is set to 5.
		if (input)
			if (SettingsHandler* settings = SettingsHandler::Instance())
				settings->Set(setting, Variant(settings->GetInt(setting) + 1));
		SignalOutputs(input, context);
	}

	void ScriptNodeSettingIncrease::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		WriteTexts(archive, setting, nullptr);
	}

	void ScriptNodeSettingIncrease::Load(InputArchive& archive)
	{
		ReadState(archive);
		ReadTexts(archive, setting, nullptr);
	}

	void ScriptNodeSettingEquals::Evaluate(ScriptEvaluationContext& context)
	{
		// Starts false, so no input, no handler and a differing value all give the same false
		// signal.
		bool result = false;
		if (AnyInputTrue(context))
			if (const SettingsHandler* settings = SettingsHandler::Instance())
				result = settings->Equals(setting, settingValue);
		SignalOutputs(result, context);
	}
}
