#include "Common/Shared/Random.h"

#include <cmath>

namespace vek
{
	namespace
	{
		Random* globalRandom = nullptr;
	}

	void Random::Seed(uint32_t seed)
	{
		w_ = seed;
		z_ = seed * 16052147u;
	}

	uint32_t Random::Next()
	{
		z_ = 36969u * (z_ & 0xFFFFu) + (z_ >> 16);
		w_ = 18000u * (w_ & 0xFFFFu) + (w_ >> 16);
		return (z_ << 16) + w_;
	}

	bool Random::NextBool()
	{
		return (Next() >> 31) != 0;
	}

	float Random::NextUnit()
	{
		// Exact in double (u has 32 bits); the one rounding is to float, which
		// takes the top 2^-25 of the range to exactly 1.
		return static_cast<float>(double(Next()) * (1.0 / 4294967296.0));
	}

	float Random::NextFloat(float max)
	{
		return max * NextUnit();
	}

	float Random::NextRange(float min, float max)
	{
		return min + (max - min) * NextUnit();
	}

	fpVector2 Random::NextDirection()
	{
		const float angle = NextUnit() * 6.2831855f;
		return {std::cos(angle), std::sin(angle)};
	}

	int32_t Random::NextInt(int32_t n)
	{
		// The signed 64-bit product cannot overflow (|u·n| < 2^63); the shift
		// floors, so a negative n gives a value in [n, 0].
		const int64_t product = int64_t(Next()) * int64_t(n);
		return static_cast<int32_t>(product >> 32);
	}

	Random* GetGlobalRandom()
	{
		return globalRandom;
	}

	void SetGlobalRandom(Random* random)
	{
		globalRandom = random;
	}

	int32_t MakeRandomSeed(std::chrono::system_clock::time_point time)
	{
		using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
		const int64_t ticks = std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count();
		const double hundredths = double(ticks) / 10000000.0 * 100.0;
		return static_cast<int32_t>(std::fmod(hundredths, 2147483647.0));
	}

	int32_t MakeRandomSeedFromSystemTime()
	{
		return MakeRandomSeed(std::chrono::system_clock::now());
	}
}
