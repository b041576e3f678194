#pragma once

#include "OpenGL/Graphics/OGLTextureEffect.h"
#include "OpenGL/Graphics/UVClampHelper.h"

#include <cstdint>

namespace vek
{
	// One direction of a separable blur: "BasicEffect_ColorTexture.vert" and
	// "ColorTextureBlur.frag", compiled with CompiledSamples taps on each side
	// and clamping.
	class ColorTextureBlurEffect : public OGLTextureEffect, public UVClampHelper
	{
	public:
		// The program's NUM_SAMPLES.
		static constexpr std::int32_t CompiledSamples = 2;
		// The defines the program is built with.
		static std::string Defines();

		ColorTextureBlurEffect();
		// The texture effect's steps, the direction and the clamp rectangle.
		void Apply() override;

		// The step between taps in texture coordinates.
		float blurDirection[2] = {0.0f, 0.0f};
		// Not uploaded: the post-processing divides its step by
		// 3 × sampleCount − 2 when it sets blurDirection.
		std::int32_t sampleCount = 5;

	private:
		std::int32_t directionLocation = -1;
	};
}
