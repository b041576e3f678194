/*
 * Turns rumble XML into a list of pulses and a few factors. Parse splits the pulse text at its
 * separators and hands each piece to ReadPulse, which appends to the record; the two overall
 * strengths are clamped at the end. A bad value is logged with the record's name and parsing goes
 * on.
 */
#include "Common/Definitions/RumbleDefinition.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/StringTools.h"

#include <algorithm>
#include <boost/algorithm/string/split.hpp>

namespace vek
{
	namespace
	{
		const char* SkipBlanks(const char* cursor)
		{
			while (*cursor == ' ' || *cursor == '\t')
				++cursor;
			return cursor;
		}

		bool IsPulseSeparator(char c) { return c == ';' || c == '|'; }

		// A value outside [0, 1] is reported under its label and clamped.
		float ClampUnit(float value, const char* label, const DefinitionBase& record)
		{
			if (value < 0.0f || value > 1.0f)
				VEK_LOG_WARNING(label << " '" << value << "' not in [0,1] in RumbleDefinition '" << record.name << "'.");
			return std::clamp(value, 0.0f, 1.0f);
		}

		// One "strength,duration" piece, blanks and tabs around it ignored.
		void ReadPulse(const std::string& raw, RumbleDefinition& record)
		{
			const std::string piece = TrimString(raw, " \t");
			const std::size_t comma = piece.find(',');
			// A piece without a comma is dropped whole. The empty piece after a trailing
			// separator, as in "1,0.2;", ends up here too.
			if (comma == std::string::npos)
			{
				VEK_LOG_WARNING("Invalid pulse '" << piece << "' in RumbleDefinition '" << record.name << "'.");
				return;
			}
			const char* cursor = SkipBlanks(piece.c_str());
			const float strength = static_cast<float>(ParseFloat(cursor));
			// The second number is located from the comma, so it does not matter where reading the
			// first one stopped.
			cursor = SkipBlanks(piece.c_str() + comma + 1);
			const float duration = static_cast<float>(ParseFloat(cursor));
			const float clamped = ClampUnit(strength, "Pulse strength", record);
			if (duration < 0.0f)
				VEK_LOG_WARNING("Pulse duration '" << duration << "' negative in RumbleDefinition '" << record.name << "'.");
			// A strength of 1.5 with a duration of -2 is stored as {1, 0}, after a warning for
			// each.
			record.pulses.push_back({clamped, std::max(duration, 0.0f)});
		}
	}

	void RumbleDefinition::Parse(pugi::xml_node element)
	{
		if (const pugi::xml_node list = element.child("Pulses"))
		{
			const std::string text = list.child_value();
			// A run of separators is one separator; a separator at either end
			// leaves an empty piece there.
			std::vector<std::string> pieces;
			// Splitting an empty string would give one empty piece, and ReadPulse would warn about
			// it.
			if (!text.empty())
				boost::split(pieces, text, IsPulseSeparator, boost::token_compress_on);
			for (const std::string& raw : pieces)
				ReadPulse(raw, *this);
			if (const pugi::xml_attribute strength = list.attribute("Strength"))
				pulsesStrength = ParseFloatText(strength.value());
		}
		if (const pugi::xml_node wave = element.child("Waveform"))
		{
			waveform = wave.child_value();
			if (const pugi::xml_attribute strength = wave.attribute("Strength"))
				waveformStrength = ParseFloatText(strength.value());
		}
		if (const pugi::xml_node pan = element.child("PanMultiplier"))
			panMultiplier = ParseFloatText(pan.child_value());

		// Runs even when the element gives no strength, so inherited values pass the same check.
		pulsesStrength = ClampUnit(pulsesStrength, "Pulses.Strength", *this);
		waveformStrength = ClampUnit(waveformStrength, "Waveform.Strength", *this);
	}

	template<>
	DefinitionTable<RumbleDefinition>& DefinitionTable<RumbleDefinition>::Instance()
	{
		static DefinitionTable<RumbleDefinition> table(
			"RumbleDefinitions", "Rumble", "@Name", "Definitions/rumbles.xml", 0);
		return table;
	}
}
