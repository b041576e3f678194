#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"

namespace vek
{
	// The picture effects of an entity: a red flash, blinking, fading out and
	// in, a shake and a displacement that springs back. Other simulations
	// start an effect by writing these fields; the visual-effect simulation
	// advances them every step and hands the result to the entity's visuals.
	class VisualEffectComponent : public EntityComponent<VisualEffectComponent, VisualEffectComponentDefinition>
	{
	public:
		// Pushes the picture aside; keeps 80 % per sixtieth of a second.
		fpVector2 displacement{};
		fpVector2 shakeOffset{};
		// Seconds left of the flash, its length and its strength (1: full red).
		float flashTimer = 0.0f;
		float flashDuration = 0.0f;
		float flashStrength = 0.0f;
		// Seconds left of the shake, its length, its amplitude in world units
		// and the easing of its strength over time.
		float shakeTimer = 0.0f;
		float shakeDuration = 0.0f;
		float shakeAmplitude = 0.0f;
		MathTools::InterpolationMethodEnum shakeEasing = MathTools::Linear;
		// 0 fully visible, 1 fully faded out.
		float invisibility = 0.0f;
		// Seconds for a full fade; 0 or less takes the definition's "FadeTime".
		float invisibilityFadeTime = 0.0f;
		bool blinking = false;
		// Fading out while set, back in while clear.
		bool invisible = false;
		// Seconds spent blinking.
		float blinkClock = 0.0f;
	};
}
