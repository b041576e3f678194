#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// An image placed inline in text by the "image" macro.
	class TextItemDefinition : public DefinitionBase_AutoDecl<TextItemDefinition>
	{
	public:
		// The texture name of the picture.
		mapped_const_string_ref Image;
		// Vertical offset of the picture's centre from the middle of the line.
		int32_t CenterOffsetY = 0;
		float Scale = 1.0f;
		// The picture takes the text colour.
		bool Tintable = false;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/textitems.xml", load group 0.
	template<>
	DefinitionTable<TextItemDefinition>& DefinitionTable<TextItemDefinition>::Instance();
}
