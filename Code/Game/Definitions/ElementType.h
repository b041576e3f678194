#pragma once

#include "Common/Shared/StringRange.h"

#include <pugixml.hpp>

#include <cstdint>

namespace vek
{
	// The elemental kinds of damage, a bit set. No element has the value 1:
	// the first one is 2, and the values are never renumbered.
	namespace ElementType
	{
		inline constexpr uint32_t None = 0x0;
		inline constexpr uint32_t Earth = 0x2;
		inline constexpr uint32_t Water = 0x4;
		inline constexpr uint32_t Air = 0x8;
		inline constexpr uint32_t Fire = 0x10;
		inline constexpr uint32_t Aether = 0x20;
	}

	// The value of one name, compared exactly. The empty name is 0 without a
	// message; any other unknown name is 0 after ERROR "Invalid ElementType:
	// <name>".
	uint32_t ParseElementType(const_string_range name);

	// The OR of ParseElementType over the pieces of the text, cut and trimmed
	// as ParseCollisionTypeMask cuts them.
	uint32_t ParseElementTypeMask(const char* separators, const char* trimCharacters, const char* text, uint32_t length);

	namespace Xml
	{
		// The mask in the text of the named child element. Unlike the collision
		// reader, a child without text also gives the default.
		uint32_t GetChildElementTypeMask(const pugi::xml_node& node, const char* childName, uint32_t defaultValue);
	}
}
