/*
 * Reads an embedded object's fields over the inherited ones and translates its special type
 * through a name table.
 */
#include "Game/Definitions/EmbeddedComponentDefinition.h"

#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	// The parameter is unnamed because only its type matters: it picks this overload among the
	// tables of other enumerations.
	const EnumNameTable& GetEnumNameTable(SpecialEmbeddedType)
	{
		static const EnumNameTable table{
			{0, ""}, {1, "do_not_spawn"}, {2, "placeholder"}, {3, "blocking_entity"}, {4, "resource"}};
		return table;
	}

	SpecialEmbeddedType ParseSpecialEmbeddedType(const char* text)
	{
		if (const int32_t* value = GetEnumNameTable(SpecialEmbeddedType()).FindValue(text))
			return static_cast<SpecialEmbeddedType>(*value);
		VEK_LOG_WARNING("Invalid SpecialEmbeddedType: " << text);
		return SpecialEmbeddedType::None;
	}

	void EmbeddedComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Texture", texture);
		ReadChildInt(element, "ExtraTileHealth", extraTileHealth);
		ReadChildName(element, "HitSound", hitSound);
		// The test is on the child, not its text: an empty "SpecialType" resets an inherited type
		// to None, while an absent one keeps it.
		if (const pugi::xml_node child = element.child("SpecialType"))
			specialType = ParseSpecialEmbeddedType(child.child_value());
		ReadChildName(element, "PlaceholderGroup", placeholderGroup);
	}
}
