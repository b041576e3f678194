#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// How the level treats an embedded object specially. Files write None as
	// the empty text.
	enum class SpecialEmbeddedType : int32_t
	{
		None = 0,
		DoNotSpawn = 1,
		Placeholder = 2,
		BlockingEntity = 3,
		Resource = 4,
	};

	const EnumNameTable& GetEnumNameTable(SpecialEmbeddedType);

	// The type the whole text names exactly ("do_not_spawn", "placeholder",
	// "blocking_entity", "resource"; no blanks around it). The empty text is
	// None silently; any other text is None after WARNING "Invalid
	// SpecialEmbeddedType: <text>".
	SpecialEmbeddedType ParseSpecialEmbeddedType(const char* text);

	// An object embedded in the ground: its texture, the extra health of its
	// tile, its hit sound and special handling. Read from the
	// "EmbeddedComponent" element inside an entity definition; an absent
	// field keeps what the template or the defaults gave. It never throws.
	class EmbeddedComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref texture;
		int32_t extraTileHealth = 0;
		mapped_const_string_ref hitSound;
		SpecialEmbeddedType specialType = SpecialEmbeddedType::None;
		// The group of placeholders it belongs to.
		mapped_const_string_ref placeholderGroup;

		void Parse(pugi::xml_node element) override;
	};
}
