#include "Game/Definitions/ZevivavMessageDefinition.h"

#include "Common/Shared/Parse.h"
#include "Common/Shared/Xml.h"

namespace vek
{
	void ZevivavMessageDefinition::Parse(pugi::xml_node element)
	{
		// Attributes of a missing child read as missing: its node is null.
		const auto attributeFloat = [&](const char* child, const char* attribute, float& field) {
			field = Xml::GetAttributeFloat(element.child(child), attribute, field);
		};
		const auto childName = [&](const char* child, mapped_const_string_ref& field) {
			if (const pugi::xml_node node = element.child(child))
				field = InternString(node.child_value());
		};

		blinkDuration = Xml::GetChildFloat(element, "BlinkDuration", blinkDuration);
		blinkFadeTime = Xml::GetChildFloat(element, "BlinkFadeTime", blinkFadeTime);
		attributeFloat("BlinkSpeed", "Min", blinkSpeedMin);
		attributeFloat("BlinkSpeed", "Max", blinkSpeedMax);
		attributeFloat("BlinkLimit", "Min", blinkLimitMin);
		attributeFloat("BlinkLimit", "Max", blinkLimitMax);
		attributeFloat("BlinkLimit", "Increase", blinkLimitIncrease);
		attributeFloat("BlinkForceSwitchTime", "Start", forcedSwitchStart);
		attributeFloat("BlinkForceSwitchTime", "End", forcedSwitchEnd);
		blinkSeed = Xml::GetChildFloat(element, "BlinkSeed", blinkSeed);
		childName("BlinkSound", blinkSound);
		childName("MessageAmbientSound", ambientSound);
		childName("MessageCharacterDisplaySound", characterSound);

		if (const pugi::xml_node list = element.child("Messages"))
		{
			messages.clear();
			for (pugi::xml_node item = list.child("Message"); item; item = item.next_sibling("Message"))
			{
				ZevivavMessageLine& line = messages.emplace_back();
				line.text = Xml::GetAttributeInterned(item, "Text", mapped_const_string_ref());
				line.delay = Xml::GetAttributeFloat(item, "Delay", 0.0f);
				line.displayTime = Xml::GetAttributeFloat(item, "DisplayTime", 0.0f);
				line.duration = Xml::GetAttributeFloat(item, "Duration", 0.0f);
				line.cursorBlinkSpeed = Xml::GetAttributeFloat(item, "CursorBlinkSpeed", 0.0f);
			}
		}

		attributeFloat("FadeOut", "Delay", fadeOutDelay);
		attributeFloat("FadeOut", "Duration", fadeOutDuration);
		if (const pugi::xml_node black = element.child("RemainBlack"))
			remainBlack = ParseBool(black.child_value());
		Xml::ReadNameList(element, "Images", "Image", images);
	}

	template<>
	DefinitionTable<ZevivavMessageDefinition>& DefinitionTable<ZevivavMessageDefinition>::Instance()
	{
		static DefinitionTable<ZevivavMessageDefinition> table(
			"ZevivavMessageDefinitions", "ZevivavMessage", "@Name", "Definitions/zevivav_messages.xml", 3);
		return table;
	}
}
