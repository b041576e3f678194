#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <istream>
#include <string>

namespace vek
{
	// Entities of one group that combine into one region of tiles, drawn as
	// one. Read from the "CombineComponent" element inside an entity
	// definition; an absent field keeps what the template or the defaults
	// gave. The two modes are one word of their names; anything else reads as
	// the first mode, a word that is no name after an ERROR. It never throws.
	class CombineComponentDefinition : public IDefinition
	{
	public:
		// How the region grows: "all", "vertical".
		enum class ExpandModeType : int32_t
		{
			All = 0,
			Vertical = 1,
		};

		// How the region is drawn: "none", "tile_texture", "conveyor", "liquid".
		enum class RenderingModeType : int32_t
		{
			None = 0,
			TileTexture = 1,
			Conveyor = 2,
			Liquid = 3,
		};

		mapped_const_string_ref group;
		std::string texture;
		ExpandModeType expandMode = ExpandModeType::All;
		RenderingModeType renderingMode = RenderingModeType::None;
		int32_t renderingPriority = 0;
		float maxBoundsThickness = 0.0f;
		float fixedWidth = 0.0f;
		fpVector2 textureMovementSpeed;

		void Parse(pugi::xml_node element) override;
	};

	const EnumNameTable& GetEnumNameTable(CombineComponentDefinition::ExpandModeType);
	std::istream& operator>>(std::istream& in, CombineComponentDefinition::ExpandModeType& value);
	const EnumNameTable& GetEnumNameTable(CombineComponentDefinition::RenderingModeType);
	std::istream& operator>>(std::istream& in, CombineComponentDefinition::RenderingModeType& value);
}
