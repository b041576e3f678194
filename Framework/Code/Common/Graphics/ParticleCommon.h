#pragma once

#include "Common/Shared/Color.h"

namespace vek
{
	// The state an effect shares with all of its child effects: where it is,
	// how it is turned, mirrored, tinted and whether it still emits. Callers
	// read and write it through ParticleEffect::GetState or the setters.
	struct ParticleCommon
	{
		float positionX = 0.0f;
		float positionY = 0.0f;
		// Times 100 and a particle's gravity scale.
		float gravityX = 0.0f;
		float gravityY = 1.0f;
		float rotation = 0.0f;	// radians; turns emission and relative particles
		float scale = 1.0f;
		float depth = 0.0f;
		bool flip = false;
		// With flip, relative particles are drawn turned by π − rotation.
		bool flipTurnsRotation = true;
		// No particle is emitted and the emitters count as finished.
		bool stopped = false;
		// Multiplies the time that feeds the spawn accumulator.
		float emissionTimeScale = 1.0f;
		// Multiplied into every particle colour, premultiplied; alpha 0 draws
		// nothing.
		Color32 tint{255, 255, 255, 255};
		// The colour as SetTint gave it, before any SetAlpha, so that alpha
		// changes always start from it instead of from a darkened tint.
		Color32 baseTint{255, 255, 255, 255};
	};
}
