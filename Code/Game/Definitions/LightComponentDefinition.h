#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// The light an entity gives: its texture, size, colour and flicker. Read
	// from the "LightComponent" element inside an entity definition; an absent
	// field keeps what the template or the defaults gave. It never throws.
	class LightComponentDefinition : public IDefinition
	{
	public:
		// "Textures/Lights/lightblob_linear", interned once for every record.
		static mapped_const_string_ref DefaultTexture();

		// A light without a "Texture" child glows with the default blob; an
		// empty child gives no texture, and the light is never drawn.
		mapped_const_string_ref texture = DefaultTexture();
		// Fractions of the texture's size.
		fpVector2 textureOrigin{0.5f, 0.5f};
		fpVector2 size{500.0f, 500.0f};
		// A present text that is not three numbers gives black.
		Color3 color{1.0f, 1.0f, 1.0f};
		float noiseAmplitude = 0.0f;
		float noiseFrequency = 1.0f;
		float dieDownTime = 0.0f;
		bool hideInFoW = false;
		bool manageRadiusManually = false;
		bool fadeoutAffectsStrength = false;
		bool requiresLampUpgrade = false;
		fpVector2 offset;

		void Parse(pugi::xml_node element) override;
	};
}
