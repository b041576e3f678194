/*
 * Fills a screen message record from its XML element and owns the table such records are kept in.
 * The scalar fields pass their current value as the fallback of each read, so whatever the record
 * held before survives where the element is silent. The message lines work differently: they are
 * replaced as one list, and each starts from fixed defaults.
 */
#include "Game/Definitions/ZevivavMessageDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void ZevivavMessageDefinition::Parse(pugi::xml_node element)
	{
		// Attributes of a missing child read as missing: its node is null.
		const auto attributeFloat = [&](const char* child, const char* attribute, float& field) {
			field = Xml::GetAttributeFloat(element.child(child), attribute, field);
		};

		blinkDuration = Xml::GetChildFloat(element, "BlinkDuration", blinkDuration);
		blinkFadeTime = Xml::GetChildFloat(element, "BlinkFadeTime", blinkFadeTime);
		// With blinkSpeedMin at 0.5, an element that gives only Max leaves the minimum at 0.5.
		attributeFloat("BlinkSpeed", "Min", blinkSpeedMin);
		attributeFloat("BlinkSpeed", "Max", blinkSpeedMax);
		attributeFloat("BlinkLimit", "Min", blinkLimitMin);
		attributeFloat("BlinkLimit", "Max", blinkLimitMax);
		attributeFloat("BlinkLimit", "Increase", blinkLimitIncrease);
		attributeFloat("BlinkForceSwitchTime", "Start", forcedSwitchStart);
		attributeFloat("BlinkForceSwitchTime", "End", forcedSwitchEnd);
		blinkSeed = Xml::GetChildFloat(element, "BlinkSeed", blinkSeed);
		ReadChildName(element, "BlinkSound", blinkSound);
		ReadChildName(element, "MessageAmbientSound", ambientSound);
		ReadChildName(element, "MessageCharacterDisplaySound", characterSound);

		if (const pugi::xml_node list = element.child("Messages"))
		{
			// Without this the new lines would follow the ones the record already held.
			messages.clear();
			for (pugi::xml_node item = list.child("Message"); item; item = item.next_sibling("Message"))
			{
				// The reference is good for this pass only, since the next emplace_back may move
				// the lines.
				ZevivavMessageLine& line = messages.emplace_back();
				// A new line has no earlier values to keep, so the fallbacks are constants.
				line.text = Xml::GetAttributeInterned(item, "Text", {});
				line.delay = Xml::GetAttributeFloat(item, "Delay", 0.0f);
				line.displayTime = Xml::GetAttributeFloat(item, "DisplayTime", 0.0f);
				line.duration = Xml::GetAttributeFloat(item, "Duration", 0.0f);
				line.cursorBlinkSpeed = Xml::GetAttributeFloat(item, "CursorBlinkSpeed", 0.0f);
			}
		}

		attributeFloat("FadeOut", "Delay", fadeOutDelay);
		attributeFloat("FadeOut", "Duration", fadeOutDuration);
		ReadChildBool(element, "RemainBlack", remainBlack);
		Xml::ReadNameList(element, "Images", "Image", images);
	}

	template<>
	DefinitionTable<ZevivavMessageDefinition>& DefinitionTable<ZevivavMessageDefinition>::Instance()
	{
		// Built at the first call, whichever code makes it, so no order of static initialisation
		// matters.
		static DefinitionTable<ZevivavMessageDefinition> table(
			"ZevivavMessageDefinitions", "ZevivavMessage", "@Name", "Definitions/zevivav_messages.xml", 3);
		return table;
	}
}
