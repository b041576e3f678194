#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// The shadow an entity casts on the ground below it, fading and shrinking
	// with its height. Read from the "DropShadowComponent" element inside an
	// entity definition; an absent field keeps what the template or the
	// defaults gave, except the curve, which is read every time. It never
	// throws.
	class DropShadowComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref texture;
		fpVector2 offset;
		fpVector2 scale = fpVector2::One();
		float invisibleHeight = 0.0f;
		float transparencyMinHeight = 0.0f;
		float transparencyMaxHeight = 0.0f;
		float sizeMaxHeight = 0.0f;
		float sideCollisionMultiplier = 1.0f;
		float edgeAnimationMultiplierFront = 0.0f;
		float edgeAnimationMultiplierBack = 0.0f;
		// The curve of the fading with height; not inherited (see
		// ParseEasingWord).
		MathTools::InterpolationMethodEnum interpolationMethod = MathTools::Linear;
		// Mirrored with the entity's facing.
		bool flipWithDirection = false;
		bool onlyInAir = false;
		bool onLadderCheck = false;
		bool edgeAndWallCheck = false;
		bool enableEdgeAnimation = false;

		void Parse(pugi::xml_node element) override;
	};
}
