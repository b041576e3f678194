/*
 * Reads the look of formatted text from XML and gives the intro animation its names. Parse passes
 * each field's current value as the fallback, so what the element leaves out keeps the inherited
 * setting. ColorGiven is the exception, as it is set anew on each call and describes this element
 * alone.
 */
#include "Common/Definitions/TextFormatDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"

namespace vek
{
	// The argument's value is ignored; its type alone picks this overload for the enum.
	const EnumNameTable& GetEnumNameTable(FontLayoutIntroAnimation)
	{
		static const EnumNameTable table{{0, "no_change"}, {1, "instant"}, {2, "fade"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, FontLayoutIntroAnimation& value)
	{
		return EnumTools::ReadEnum(in, value);
	}

	void TextFormatDefinition::Parse(pugi::xml_node element)
	{
		if (const pugi::xml_node child = element.child("Font"))
			Font = InternString(child.child_value());
		const pugi::xml_node color = element.child("Color");
		if (color)
			Color = ParseColor4(color.child_value());
		// An element with only a "Scale" under a red template ends with Color red but ColorGiven
		// false.
		ColorGiven = static_cast<bool>(color);
		Scale = Xml::GetChildFloat(element, "Scale", Scale);
		OffsetY = Xml::GetChildFloat(element, "OffsetY", OffsetY);

		// Without this child the node is null and has no attributes, so the reads below fall back
		// to the current values. The two wave elements work the same way.
		const pugi::xml_node shake = element.child("Shake");
		ShakeAmplitude = Xml::GetAttributeFloat(shake, "Amplitude", ShakeAmplitude);
		ShakeFrequency = Xml::GetAttributeFloat(shake, "Frequency", ShakeFrequency);
		const pugi::xml_node waveHorizontal = element.child("WaveHorizontal");
		WaveHorizontalFrequency = Xml::GetAttributeFloat(waveHorizontal, "Frequency", WaveHorizontalFrequency);
		WaveHorizontalAmplitude = Xml::GetAttributeFloat(waveHorizontal, "Amplitude", WaveHorizontalAmplitude);
		const pugi::xml_node waveVertical = element.child("WaveVertical");
		WaveVerticalFrequency = Xml::GetAttributeFloat(waveVertical, "Frequency", WaveVerticalFrequency);
		WaveVerticalAmplitude = Xml::GetAttributeFloat(waveVertical, "Amplitude", WaveVerticalAmplitude);

		if (const pugi::xml_node child = element.child("IntroAnimation"))
			IntroAnimation = ParseSafe::ParseOr(IntroAnimation, const_string_range(child.child_value()));
		PostDialogWait = Xml::GetChildFloat(element, "PostDialogWait", PostDialogWait);
		if (const pugi::xml_node child = element.child("SynchronizeAnimation"))
			SynchronizeAnimation = ParseBool(child.child_value());

		// Tests the child as well as the alpha, because the default colour has alpha 0 and would
		// otherwise set off the warning for formats that give no colour.
		if (color && Color.a <= 0.0f)
			VEK_LOG_WARNING("Textformat name=" << name.c_str()
												<< ": Color not specified or alpha is zero; text will be invisible");
	}

	template<>
	DefinitionTable<TextFormatDefinition>& DefinitionTable<TextFormatDefinition>::Instance()
	{
		static DefinitionTable<TextFormatDefinition> table(
			"TextFormatDefinitions", "TextFormat", "@Name", "Definitions/textformats.xml", 0);
		return table;
	}
}
