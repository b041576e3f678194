#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// The parameters of a free-flying creature, read from its
	// "FlyMovementComponent" element inside an entity definition; an absent
	// field keeps what the template or the defaults (all 0) gave.
	class FlyMovementComponentDefinition : public IDefinition
	{
	public:
		float acceleration = 0.0f;
		float maxSpeed = 0.0f;
		// "MaxSpeedIncrease" and "Time" on "Bounce": a bounce raises the top
		// speed by up to the increase, fading over the time.
		float bounceMaxSpeedIncrease = 0.0f;
		float bounceTime = 0.0f;

		void Parse(pugi::xml_node element) override;
	};
}
