#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/ForceGeneratorComponentDefinition.h"

namespace vek
{
	// A generator that pushes the bodies in its area. The physics simulator
	// applies its force; the code that owns the generator keeps its area and
	// force current (from "Force", "Falloff", "Width" and the facing) and
	// switches it. Its snapshot data comes with that code.
	class ForceGeneratorComponent : public EntityComponent<ForceGeneratorComponent, ForceGeneratorComponentDefinition>
	{
	public:
		// The force at a point of the area, zero outside it. So far the force
		// is the same all over the area.
		fpVector2 ForceAt(const fpVector2& point) const
		{
			const bool inside = point.x >= area.x && point.x <= area.x + area.width && point.y >= area.y &&
				point.y <= area.y + area.height;
			return inside ? force : fpVector2{0.0f, 0.0f};
		}

		bool on = true;
		// Set when the generator is to be switched off at the next update.
		bool switchedOffPending = false;
		// World units.
		fpRect area{};
		fpVector2 force{0.0f, 0.0f};
	};
}
