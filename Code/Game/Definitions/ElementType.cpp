/*
 * Maps element names to bits and combines a separated list of names into one mask, with
 * ParseElementType as the callback handed to the shared mask reader.
 */
#include "Game/Definitions/ElementType.h"

#include "Common/Shared/Log.h"
#include "Game/Definitions/NameMask.h"

#include <cstring>

namespace vek
{
	namespace
	{
		constexpr NamedBits elementNames[] = {
			{"none", ElementType::None},
			{"earth", ElementType::Earth},
			{"water", ElementType::Water},
			{"air", ElementType::Air},
			{"fire", ElementType::Fire},
			{"aether", ElementType::Aether},
		};
	}

	uint32_t ParseElementType(const_string_range name)
	{
		if (name.empty())
			return 0;
		if (const NamedBits* found = FindNamedBits(elementNames, name))
			return found->value;
		// An unknown name adds no bit, so the other names in a mask still count: "fire|earth" is
		// 0x10 | 0x2 = 0x12.
		VEK_LOG_ERROR("Invalid ElementType: " << name);
		return 0;
	}

	uint32_t ParseElementTypeMask(const char* separators, const char* trimCharacters, const char* text, uint32_t length)
	{
		return ParseNameMask(separators, trimCharacters, text, length, &ParseElementType);
	}

	namespace Xml
	{
		uint32_t GetChildElementTypeMask(const pugi::xml_node& node, const char* childName, uint32_t defaultValue)
		{
			const char* text = node.child(childName).child_value();
			// pugixml returns "" and not null for a missing child, so reading the first character
			// is valid; the text "none" still gives 0, not the default.
			if (*text == '\0')
				return defaultValue;
			return ParseElementTypeMask(";|", " \t", text, static_cast<uint32_t>(std::strlen(text)));
		}
	}
}
