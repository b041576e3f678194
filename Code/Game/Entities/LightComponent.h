#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Color.h"
#include "Game/Definitions/LightComponentDefinition.h"

#include <cstdint>

namespace vek
{
	// The light an entity gives off, with its definition record. The level
	// simulation dims and lights it; other simulations drive its size and
	// brightness. So far it carries the state those share; its texture, its
	// set-up when added and its snapshot data come with its own code.
	class LightComponent : public EntityComponent<LightComponent, LightComponentDefinition>
	{
	public:
		// Factors, 0 to 1, on the drawn size and the drawn colour.
		float radius = 1.0f;
		float strength = 1.0f;
		// Not drawn while its place lies under the fog of war.
		bool hideLightInFoW = false;
		// Radians, turned by the simulations that aim a light.
		float rotation = 0.0f;
		Color3 color{0.0f, 0.0f, 0.0f};
		// The rotation one step before currentRotation, and as taken at the
		// last step; rotationStep is the number of that step (-2: never, so
		// that the first one starts without interpolation).
		float previousRotation = 0.0f;
		float currentRotation = 0.0f;
		int32_t rotationStep = -2;
		bool on = true;
	};
}
