#pragma once

#include "OpenGL/Graphics/OGLTextureEffect.h"

#include <cstdint>

namespace vek
{
	// The bloom threshold: "BasicEffect_ColorTexture.vert" and
	// "ColorTextureRescaleColor.frag".
	class ColorTextureRescaleColor : public OGLTextureEffect
	{
	public:
		ColorTextureRescaleColor();
		// The texture effect's steps and the transform.
		void Apply() override;

		// PreThreshold, Power, PostThreshold and a final factor: what lies above
		// PreThreshold is raised to Power, what then lies above PostThreshold is
		// kept, times the factor.
		float colorTransform[4] = {0.0f, 4.0f, 0.5f, 1.0f};

	private:
		std::int32_t transformLocation = -1;
	};
}
