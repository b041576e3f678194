/*
 * Reads a time effect's factor, priority, timing and curves, and holds the table of these records.
 * Each curve is an attribute of the same child whose text is the transition's time.
 */
#include "Game/Definitions/TimeEffectDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/EnumTools.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	namespace
	{
		// A null node also ends up as "Linear", so callers need not check that the child exists.
		// The second argument of ParseEnum is the result for an unknown word.
		MathTools::InterpolationMethodEnum ReadEasing(const pugi::xml_node& transition)
		{
			return EnumTools::ParseEnum(Xml::GetAttributeText(transition, "Easing", "Linear"), MathTools::Zero);
		}
	}

	void TimeEffectDefinition::Parse(pugi::xml_node element)
	{
		factor = Xml::GetChildFloat(element, "Factor", factor);
		ReadChildInt(element, "Prio", prio);
		inTransitionTime = Xml::GetChildFloat(element, "InTransitionTime", inTransitionTime);
		inEasing = ReadEasing(element.child("InTransitionTime"));
		duration = Xml::GetChildFloat(element, "Duration", duration);
		outTransitionTime = Xml::GetChildFloat(element, "OutTransitionTime", outTransitionTime);
		outEasing = ReadEasing(element.child("OutTransitionTime"));
		ReadChildBool(element, "RequireSignalToEnd", requireSignalToEnd);
	}

	template<>
	DefinitionTable<TimeEffectDefinition>& DefinitionTable<TimeEffectDefinition>::Instance()
	{
		// Created once, on the first call; later calls return the same table.
		static DefinitionTable<TimeEffectDefinition> table(
			"TimeEffectDefinitions", "TimeEffect", "@Name", "Definitions/time_effects.xml", 3);
		return table;
	}
}
