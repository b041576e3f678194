#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// A generator that pushes bodies in a band along its direction. Read from
	// its element inside an entity definition; an absent child keeps the
	// template's value. Distances are stored as written (tiles); the force
	// component converts them where it uses them.
	class ForceGeneratorComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		// Multiplied per axis with the unit direction.
		fpVector2 force{0.0f, 0.0f};
		fpVector2 velocityMax{0.0f, 0.0f};
		// Collision categories pushed: "actor" and "block".
		uint32_t affectedMask = 3;
		// Attributes of "Falloff": the curve over the reach from startDistance
		// to length.
		MathTools::InterpolationMethodEnum falloffCurve = MathTools::Zero;
		float falloffStartDistance = 0.0f;
		float falloffLength = 0.0f;
		float width = 0.0f;
		// The force also acts behind the generator.
		bool doubleSided = false;
		// (0, 0): the entity's facing.
		fpVector2 fixedDirection{0.0f, 0.0f};
	};
}
