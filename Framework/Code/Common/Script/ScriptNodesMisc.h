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

	// The setting and the text of the nodes that set or compare a setting's
	// text: "Setting" and "Value", both empty unless given. An unknown setting
	// is reported once, when the node is read.
	class ScriptNodeSettingText : public ScriptNode
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		std::string setting;
		std::string settingValue;
	};

	// On an input, sets "Setting" to the text "Value" and signals; an unknown
	// setting is left alone.
	class ScriptNodeSettingSet : public ScriptNodeSettingText
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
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
	class ScriptNodeSettingEquals : public ScriptNodeSettingText
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
	};
}
