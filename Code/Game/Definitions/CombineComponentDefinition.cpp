/*
 * Reads the settings of a combining entity from its XML element and supplies the name tables for
 * its two mode enums. Parse overwrites only fields whose child element is present, so values
 * already in the record survive.
 */
#include "Game/Definitions/CombineComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	using ExpandModeType = CombineComponentDefinition::ExpandModeType;
	using RenderingModeType = CombineComponentDefinition::RenderingModeType;

	const EnumNameTable& GetEnumNameTable(ExpandModeType)
	{
		// The numbers must match the enumerators' values. The unnamed parameter only selects the
		// overload.
		static const EnumNameTable table{{0, "all"}, {1, "vertical"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, ExpandModeType& value) { return EnumTools::ReadEnum(in, value); }

	const EnumNameTable& GetEnumNameTable(RenderingModeType)
	{
		static const EnumNameTable table{{0, "none"}, {1, "tile_texture"}, {2, "conveyor"}, {3, "liquid"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, RenderingModeType& value) { return EnumTools::ReadEnum(in, value); }

	void CombineComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Group", group);
		if (const pugi::xml_node child = element.child("Texture"))
			texture = child.child_value();
		// An absent element keeps the inherited mode, but a present one with an unknown word
		// resets it to All.
		if (const pugi::xml_node child = element.child("ExpandMode"))
			expandMode = ParseSafe::ParseOr(ExpandModeType::All, const_string_range(child.child_value()));
		if (const pugi::xml_node child = element.child("RenderingMode"))
			renderingMode = ParseSafe::ParseOr(RenderingModeType::None, const_string_range(child.child_value()));
		ReadChildInt(element, "RenderingPriority", renderingPriority);
		// Passing the field as its own default is what keeps the inherited value when the child is
		// absent.
		maxBoundsThickness = Xml::GetChildFloat(element, "MaxBoundsThickness", maxBoundsThickness);
		fixedWidth = Xml::GetChildFloat(element, "FixedWidth", fixedWidth);
		textureMovementSpeed = Xml::GetChildVector2(element, "TextureMovementSpeed", textureMovementSpeed);
	}
}
