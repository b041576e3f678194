/*
 * Reads an entity's sounds over the values inherited from its template and looks up its loops by
 * name. Loops accumulate in order, inherited ones first, and FindLoop takes the first match, so an
 * inherited loop wins over a later one of the same name unless the list drops the inherited loops.
 */
#include "Game/Definitions/AudioComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/EasingWord.h"

namespace vek
{
	const AudioComponentDefinition::Loop& AudioComponentDefinition::FindLoop(std::string_view loopName) const
	{
		for (const Loop& loop : loops)
			if (loop.name == loopName)
				return loop;
		// Static because a reference to it is returned and must outlive the call; callers can thus
		// use the result without a null check.
		static const Loop none;
		return none;
	}

	void AudioComponentDefinition::Parse(pugi::xml_node element)
	{
		if (const pugi::xml_node list = element.child("Loops"))
		{
			if (const pugi::xml_attribute inherit = list.attribute("Inherit"); inherit && !ParseBool(inherit.value()))
				loops.clear();
			for (const pugi::xml_node item : list.children("Loop"))
			{
				Loop& loop = loops.emplace_back();
				loop.name = Xml::GetAttributeText(item, "Name", "");
				loop.cue = Xml::GetAttributeText(item, "Cue", "");
				// Covers a missing cue and an empty one alike: a loop named "hum" with neither
				// plays the cue "hum".
				if (loop.cue.empty())
					loop.cue = loop.name;
				loop.range = Xml::GetAttributeFloat(item, "Range", loop.range);
				loop.fadeIn = Xml::GetAttributeFloat(item, "FadeIn", loop.fadeIn);
				loop.fadeOut = Xml::GetAttributeFloat(item, "FadeOut", loop.fadeOut);
			}
		}
		const pugi::xml_node musicElement = element.child("Music");
		music.cue = Xml::GetAttributeInterned(musicElement, "Cue", music.cue);
		music.innerAmount = Xml::GetAttributeFloat(musicElement, "InnerAmount", music.innerAmount);
		music.innerRange = Xml::GetAttributeFloat(musicElement, "InnerRange", music.innerRange);
		music.outerRange = Xml::GetAttributeFloat(musicElement, "OuterRange", music.outerRange);
		// No fallback to the current value here, unlike the lines above: a missing attribute
		// passes null on, and the result replaces an inherited curve.
		music.interpolationMethod = ParseEasingWord(Xml::GetAttributeText(musicElement, "InterpolationMethod", nullptr));
		ReadChildName(element, "NearbyLoop", nearbyLoop);
		const pugi::xml_node ambient = element.child("UniqueAmbient");
		uniqueAmbientCue = Xml::GetAttributeInterned(ambient, "Cue", uniqueAmbientCue);
		uniqueAmbientRange = Xml::GetAttributeFloat(ambient, "Range", uniqueAmbientRange);
	}
}
