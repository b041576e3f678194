#pragma once

namespace vek
{
	// Simplex noise in one, two and three dimensions, roughly in [−1, 1] and 0 at
	// the lattice points. Deterministic: the same input always gives the same
	// value. Non-finite or huge inputs (beyond ±2³⁰, where a float has no
	// fraction left to vary) give 0.
	float SimplexNoise1D(float x);
	float SimplexNoise2D(float x, float y);
	float SimplexNoise3D(float x, float y, float z);
}
