#pragma once

#include "Common/Shared/Vector2.h"

#include <chrono>
#include <cstdint>

namespace vek
{
	// The multiply-with-carry generator that gameplay, particles and
	// presentation draw from. Every draw first steps the state once and then
	// maps the new 32-bit output u. It has no lock: the program-wide instance is
	// stepped by whichever code draws from it, on the main thread.
	class Random
	{
	public:
		// Seeded with 1 until someone seeds it (seed 0 would give a generator
		// that only ever returns 0).
		Random() { Seed(1); }
		explicit Random(uint32_t seed) { Seed(seed); }
		Random(uint32_t w, uint32_t z) : w_(w), z_(z) {}

		// w = seed, z = seed × 16052147 (wrapping). Seed 0 leaves both words 0,
		// a fixed point of the step: every draw is then 0.
		void Seed(uint32_t seed);
		void SetState(uint32_t w, uint32_t z) { w_ = w; z_ = z; }
		uint32_t GetW() const { return w_; }
		uint32_t GetZ() const { return z_; }

		// Steps the state and returns the raw output u.
		uint32_t Next();

		// The top bit of u.
		bool NextBool();
		// u × 2⁻³² rounded to float: [0, 1], with the top 2⁻²⁵ of u giving 1.
		float NextUnit();
		// max × NextUnit.
		float NextFloat(float max);
		// min + (max − min) × NextUnit.
		float NextRange(float min, float max);
		// A unit vector at NextUnit × 2π.
		fpVector2 NextDirection();
		// ⌊u × n / 2³²⌋ in integers: [0, n − 1] for n > 0, 0 for n = 0, [n, 0]
		// for n < 0. Callers pass the size of a non-empty list to pick an index.
		int32_t NextInt(int32_t n);

	private:
		uint32_t w_;
		uint32_t z_;
	};

	// The program-wide generator: the system's start-up creates it and sets it
	// here; null before that and after shutdown. Not owned by this pointer.
	Random* GetGlobalRandom();
	void SetGlobalRandom(Random* random);

	// The start-up seed: the time in hundredths of a second (100 ns ticks since
	// the clock's epoch / 10,000,000 × 100), reduced with fmod by 2147483647 and
	// truncated to an integer.
	int32_t MakeRandomSeed(std::chrono::system_clock::time_point time);
	int32_t MakeRandomSeedFromSystemTime();
}
