#pragma once

#include "Common/Shared/ColorGradient.h"
#include "Common/Shared/Curve.h"
#include "Common/Shared/StringRange.h"

#include <cstdint>
#include <string>

namespace vek
{
	class Random;

	// One animated value of a particle definition: a base value with a random
	// spread, shaped over the emitter's cycle and over the particle's life by
	// optional curves. Copies share the curves, which never change once read.
	struct ParticleParameter
	{
		float value = 0.0f;
		float random = 0.0f;
		CurvePtr emitterCurve;
		CurvePtr particleCurve;

		// value, plus −random + 2·random·u with u a fresh unit draw when the
		// spread is not 0 (no draw otherwise), times each curve present at its
		// time: a parameter with a spread jitters from one evaluation to the next.
		float Evaluate(float emitterT, float particleT, Random& random) const;
	};

	// How many particles one emitter cycle releases: value ± random, both
	// whole numbers. 0 ± 0 means no limit.
	struct ParticleCountParameter
	{
		int32_t value = 0;
		int32_t random = 0;

		bool IsUnlimited() const { return value == 0 && random == 0; }
		// value − random + ⌊w · 2·random / 2³²⌋ with w the next raw output of the
		// generator, which is stepped only when the spread is not 0; clamped to
		// the 32-bit range.
		int32_t Roll(Random& random) const;
		// The largest count Roll gives.
		int32_t Most() const;
	};

	// The curve a text of keys describes: keys cut at ';' and fields at ':'
	// (runs of either count as one). Two fields make a plain key at the first
	// one, six a key with handles at the first, third and fifth; any other
	// count is skipped. A point is two numbers ("0.5,1" or "0.5 1"). Keys stay
	// in the written order; no key gives no curve. scratch is reused storage.
	CurvePtr ParseParticleCurve(const_string_range text, std::string& scratch);

	// Appends the colour keys of a text "t:r,g,b,a;t:r,g,b,a…" in written order
	// to gradient (its stops are not sorted). An empty text appends nothing.
	void ParseParticleColors(const_string_range text, ColorGradient& gradient, std::string& scratch);
}
