#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// The parameters of a wisp, a floating light that drifts around or heads
	// for a target under a position controller, read from its
	// "WispMovementComponent" element inside an entity definition; an absent
	// field keeps what the template or the defaults gave.
	class WispMovementComponentDefinition : public IDefinition
	{
	public:
		float driftSpeed = 0.0f;
		// Amplitude and frequency of the drift speed's modulation over time.
		float driftSpeedTimeModulation = 1.0f;
		float driftSpeedTimeFrequency = 0.0f;
		float driftAngularSpeed = 0.0f;
		// The gains of the position controller, per axis.
		fpVector2 pFactor;
		fpVector2 iFactor;
		fpVector2 dFactor;
		float maxAcceleration = 1000.0f;
		float maxVelocity = 1000.0f;
		float circlingKeepDistance = 0.0f;
		mapped_const_string_ref appearEffect;
		mapped_const_string_ref disappearEffect;

		void Parse(pugi::xml_node element) override;
	};
}
