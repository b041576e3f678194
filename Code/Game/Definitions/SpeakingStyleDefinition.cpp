/*
 * Reads the look and voice of a talk box from one element and holds the table of such records.
 * Parse fetches each group's child once and passes it to small helpers, while colours and widths
 * are read as children of the element itself.
 */
#include "Game/Definitions/SpeakingStyleDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"

namespace vek
{
	void SpeakingStyleDefinition::Parse(pugi::xml_node element)
	{
		// A missing child gives a null node, whose attributes are all missing.
		const auto readName = [](const pugi::xml_node& node, const char* attribute, mapped_const_string_ref& field) {
			field = Xml::GetAttributeInterned(node, attribute, field);
		};
		// The test is for presence, not content: an attribute that is there but empty still
		// reaches ParseFpRect and replaces the inherited rectangle.
		const auto readRect = [](const pugi::xml_node& node, const char* attribute, fpRect& field) {
			if (const pugi::xml_attribute value = node.attribute(attribute))
				field = ParseFpRect(value.value());
		};
		// Takes a child's name instead of a node, because a colour is the child's text and is
		// looked up in the captured element.
		const auto readColor = [&](const char* child, Color4& field) {
			if (const pugi::xml_node node = element.child(child))
				field = ParseColor4(node.child_value());
		};

		const pugi::xml_node background = element.child("Background");
		readName(background, "Frame", backgroundFrame);
		readRect(background, "Inset", backgroundInset);
		const pugi::xml_node nameTag = element.child("NameTag");
		readName(nameTag, "Frame", nameTagFrame);
		readRect(nameTag, "Inset", nameTagInset);
		nameTagOffsetTop = Xml::GetAttributeFloat(nameTag, "OffsetTop", nameTagOffsetTop);
		nameTagOffsetBottom = Xml::GetAttributeFloat(nameTag, "OffsetBottom", nameTagOffsetBottom);
		const pugi::xml_node pointer = element.child("Pointer");
		readName(pointer, "Texture", pointerTexture);
		pointerOffset = Xml::GetAttributeFloat(pointer, "Offset", pointerOffset);
		const pugi::xml_node voice = element.child("Voice");
		readName(voice, "Cue", voiceCue);
		voiceSpeed = Xml::GetAttributeFloat(voice, "Speed", voiceSpeed);
		readColor("TextColor", textColor);
		readColor("NameColor", nameColor);
		readColor("ReadMoreColor", readMoreColor);
		minimumTextWidth = Xml::GetChildFloat(element, "MinimumTextWidth", minimumTextWidth);
		maximumTextWidth = Xml::GetChildFloat(element, "MaximumTextWidth", maximumTextWidth);
	}

	template<>
	DefinitionTable<SpeakingStyleDefinition>& DefinitionTable<SpeakingStyleDefinition>::Instance()
	{
		// Built on the first call and shared by all later ones, so callers do not depend on the
		// order in which static objects are initialised.
		static DefinitionTable<SpeakingStyleDefinition> table(
			"SpeakingStyleDefinitions", "SpeakingStyle", "@Name", "Definitions/speaking_styles.xml", 3);
		return table;
	}
}
