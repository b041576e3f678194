/*
 * Lays a quake's settings over the record and provides the table that holds such records. Single
 * values come from the text of their own child, while rumble, stagger and falloff group theirs as
 * attributes of one element. A missing group is a null node without attributes, so its fields keep
 * what they held.
 */
#include "Game/Definitions/EarthquakeDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void EarthquakeDefinition::Parse(pugi::xml_node element)
	{
		shakeAmplitude = Xml::GetChildFloat(element, "ShakeAmplitude", shakeAmplitude);
		shakeSpeed = Xml::GetChildFloat(element, "ShakeSpeed", shakeSpeed);
		duration = Xml::GetChildFloat(element, "Duration", duration);
		ReadChildName(element, "SoundId", soundId);
		volume = Xml::GetChildFloat(element, "Volume", volume);
		pitch = Xml::GetChildFloat(element, "Pitch", pitch);
		soundFadeIn = Xml::GetChildFloat(element, "SoundFadeIn", soundFadeIn);
		soundFadeOut = Xml::GetChildFloat(element, "SoundFadeOut", soundFadeOut);
		ReadChildName(element, "Rumble", rumble);
		// Looked up again because the name above is the element's text, while strength and
		// cooldown are its attributes.
		const pugi::xml_node rumbleElement = element.child("Rumble");
		rumbleStrength = Xml::GetAttributeFloat(rumbleElement, "Strength", rumbleStrength);
		rumbleCooldown = Xml::GetAttributeFloat(rumbleElement, "Cooldown", rumbleCooldown);
		const pugi::xml_node stagger = element.child("Stagger");
		staggerSlowdown = Xml::GetAttributeFloat(stagger, "Slowdown", staggerSlowdown);
		staggerAmount = Xml::GetAttributeFloat(stagger, "Amount", staggerAmount);
		staggerMinAmount = Xml::GetAttributeFloat(stagger, "MinAmount", staggerMinAmount);
		// A record can change one value of the group alone: Range="400" over a held clamp of 100
		// gives range 400 and clamp 100.
		const pugi::xml_node falloff = element.child("Falloff");
		falloffRange = Xml::GetAttributeFloat(falloff, "Range", falloffRange);
		falloffClamp = Xml::GetAttributeFloat(falloff, "Clamp", falloffClamp);
		falloffCutoff = Xml::GetAttributeFloat(falloff, "Cutoff", falloffCutoff);
		directionMask = Xml::GetChildVector2(element, "DirectionMask", directionMask);
	}

	template<>
	DefinitionTable<EarthquakeDefinition>& DefinitionTable<EarthquakeDefinition>::Instance()
	{
		// Built on the first call and shared by later ones.
		static DefinitionTable<EarthquakeDefinition> table(
			"EarthquakeDefinitions", "Earthquake", "@Name", "Definitions/earthquakes.xml", 3);
		return table;
	}
}
