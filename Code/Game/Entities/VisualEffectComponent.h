#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"

#include <cstdint>

namespace vek
{
	// The picture effects of an entity: a red flash, blinking, fading out and
	// in, a shake and a displacement that springs back. Other simulations
	// start an effect by writing these fields; the visual-effect simulation
	// advances them every step and hands the result to the entity's visuals.
	//
	// Snapshot data, at every save kind: at save kinds 1 and 2 only,
	// flashTimer, flashDuration, shakeTimer, shakeDuration and shakeAmplitude
	// as 4 raw bytes each, shakeEasing as a signed varint, blinkClock as 4 raw
	// bytes and blinking as a bool byte; then, at every kind, invisible as a
	// bool byte and, only when it is set, invisibility as 4 raw bytes. The
	// offsets, flashStrength and invisibilityFadeTime are not in it and keep
	// their values over a load, as does invisibility when invisible is clear.
	// A curve outside 0 to 11, a bool byte above 1 or data ending early
	// throws InputArchive::CorruptData.
	class VisualEffectComponent : public EntityComponent<VisualEffectComponent, VisualEffectComponentDefinition>
	{
	public:
		// Pushes the picture aside; keeps 80 % per sixtieth of a second.
		fpVector2 displacement{};
		fpVector2 shakeOffset{};
		// Seconds left of the flash, its length and its strength (1: full red).
		float flashTimer = 0.0f;
		float flashDuration = 0.0f;
		float flashStrength = 1.0f;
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

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
