#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <optional>

namespace vek
{
	// How an entity shows on the minimap. Read from the "MinimapComponent"
	// element inside an entity definition; an absent field keeps what the
	// template or the defaults gave. It never throws.
	class MinimapComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref texture;
		mapped_const_string_ref topTexture;
		mapped_const_string_ref levelDoneTexture;
		mapped_const_string_ref caveTexture;
		mapped_const_string_ref mapPing;
		mapped_const_string_ref mapPingFow;
		float textureOffsetY = 0.0f;
		bool alwaysVisible = false;
		bool blockPath = false;
		bool noFlip = false;
		// Present once a "FillColor" element is read, whatever its text: four
		// numbers, those not given 0 (so three numbers give alpha 0).
		std::optional<Color4> fillColor;

		void Parse(pugi::xml_node element) override;
	};
}
