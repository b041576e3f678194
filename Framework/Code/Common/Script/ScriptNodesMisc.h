#pragma once

#include "Common/Script/ScriptNode.h"

#include <string>

namespace vek
{
	// The framework kinds that reach outside the graph: a log line and the
	// program's settings (SettingsHandler's instance; without one a setting
	// counts as unknown).

	// On an input, logs "Comment" as INFO and signals.
	class ScriptNodeComment : public ScriptNode
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		std::string text;
	};

	// On an input, sets "Setting" to the text "Value" and signals. An unknown
	// setting is reported once, when the node is read, and then left alone.
	class ScriptNodeSettingSet : public ScriptNode
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		std::string setting;
		std::string settingValue;
	};

	// On an input, sets the integer "Setting" to one above its value and
	// signals.
	class ScriptNodeSettingIncrease : public ScriptNode
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		std::string setting;
	};

	// On an input, signals whether "Setting" holds the text "Value"; an unknown
	// setting holds nothing.
	class ScriptNodeSettingEquals : public ScriptNode
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		std::string setting;
		std::string settingValue;
	};
}
