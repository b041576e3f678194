#include "Game/Definitions/ScreenTutorialDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	namespace
	{
		using StepType = ScreenTutorialDefinition::Step::StepType;

		void ReadAttributeName(const pugi::xml_node& element, const char* name, mapped_const_string_ref& field)
		{
			field = Xml::GetAttributeInterned(element, name, field);
		}

		void ReadStep(const pugi::xml_node& element, ScreenTutorialDefinition::Step& step)
		{
			// One word with blanks around it; a second word reads "input" without
			// a message, a word that is no name with the ERROR.
			if (const pugi::xml_attribute type = element.attribute("Type"))
				step.type = ParseEnumWord(StepType::Input, type.value());
			ReadAttributeName(element, "Target", step.target);
			ReadAttributeName(element, "Title", step.title);
			ReadAttributeName(element, "Text", step.text);
			ReadAttributeName(element, "Quest", step.quest);
		}

		pugi::xml_node FirstChildElement(const pugi::xml_node& element)
		{
			pugi::xml_node child = element.first_child();
			while (child && child.type() != pugi::node_element)
				child = child.next_sibling();
			return child;
		}
	}

	const EnumNameTable& GetEnumNameTable(StepType)
	{
		static const EnumNameTable table{{0, "input"}, {1, "popup"}, {2, "objective_progress"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, StepType& value)
	{
		return EnumTools::ReadEnum(in, value);
	}

	void ScreenTutorialDefinition::Parse(pugi::xml_node element)
	{
		pointerTime = Xml::GetChildFloat(element, "PointerTime", pointerTime);
		ReadChildName(element, "PointerTexture", pointerTexture);

		// The first child counts whatever its name, so a file may open its
		// steps with an element named for what it does; after it only "Step"
		// elements are steps.
		const pugi::xml_node list = element.child("Steps");
		for (pugi::xml_node item = FirstChildElement(list); item; item = item.next_sibling("Step"))
		{
			steps.emplace_back();
			ReadStep(item, steps.back());
		}
	}

	template<>
	DefinitionTable<ScreenTutorialDefinition>& DefinitionTable<ScreenTutorialDefinition>::Instance()
	{
		static DefinitionTable<ScreenTutorialDefinition> table("ScreenTutorials", "ScreenTutorial", "@Name",
			"Definitions/screen_tutorials.xml", 3);
		return table;
	}
}
