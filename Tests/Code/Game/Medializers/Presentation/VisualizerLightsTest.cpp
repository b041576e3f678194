#include "Game/Medializers/Presentation/VisualizerImpl.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek
{
	namespace
	{
		TEST(VisualizerLightFlickerTest, WithoutAmplitudeTheFactorIsExactlyOne)
		{
			for (double time : {0.0, 0.37, 1234.5})
				for (uint32_t id : {0u, 1u, 1023u, 70000u})
					EXPECT_EQ(VisualizerImpl::LightFlicker(0.0f, 3.0f, time, id), 1.0f) << time << " " << id;
		}

		TEST(VisualizerLightFlickerTest, OnlyTheLowTenBitsOfTheIdShiftTheNoise)
		{
			constexpr float Amplitude = 0.5f;
			constexpr float Frequency = 2.0f;
			int differing = 0;
			for (double time : {0.1, 0.55, 1.3, 2.75})
			{
				const float base = VisualizerImpl::LightFlicker(Amplitude, Frequency, time, 5u);
				// Ids alike below bit 10 flicker in step.
				EXPECT_EQ(VisualizerImpl::LightFlicker(Amplitude, Frequency, time, 5u + 1024u), base);
				EXPECT_EQ(VisualizerImpl::LightFlicker(Amplitude, Frequency, time, 5u + 0x7C00u), base);
				differing += VisualizerImpl::LightFlicker(Amplitude, Frequency, time, 6u) != base;
				// Roughly within [1, 1 + amplitude].
				EXPECT_GE(base, 1.0f - 1e-3f);
				EXPECT_LE(base, 1.0f + Amplitude + 1e-3f);
			}
			EXPECT_GT(differing, 0) << "ids differing in the low bits flicker differently";
		}
	}
}
