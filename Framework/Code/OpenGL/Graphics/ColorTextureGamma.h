#pragma once

#include "OpenGL/Graphics/OGLTextureEffect.h"
#include "OpenGL/Graphics/UVClampHelper.h"

#include <cstdint>

namespace vek
{
	// The gamma and brightness pass over the finished picture:
	// "BasicEffect_ColorTexture.vert" and "ColorTextureGamma.frag" without
	// clamping. The main loop sets power every frame.
	class ColorTextureGamma : public OGLTextureEffect, public UVClampHelper
	{
	public:
		ColorTextureGamma();
		// The texture effect's steps and the power.
		void Apply() override;

		// Each channel is raised to it: above 1 darkens, below 1 brightens.
		float power = 1.0f;

	private:
		std::int32_t powerLocation = -1;
	};
}
