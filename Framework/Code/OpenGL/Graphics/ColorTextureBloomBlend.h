#pragma once

#include "OpenGL/Graphics/OGLTextureEffect.h"
#include "OpenGL/Graphics/UVClampHelper.h"

#include <cstdint>

namespace vek
{
	// Blends the blurred bloom image (the batch's texture) over the scene
	// (targetTexture, on unit 1): "BasicEffect_ColorTexture.vert" and
	// "ColorTextureBloomBlend.frag" with clamping, which keeps the scene's reads
	// inside its drawn part.
	class ColorTextureBloomBlend : public OGLTextureEffect, public UVClampHelper
	{
	public:
		ColorTextureBloomBlend();
		// The texture effect's steps, the scene on unit 1 (unit 0 left active),
		// the three blend uniforms and the clamp rectangle.
		void Apply() override;

		// SourceOverBurn, TargetConstantFactor, TargetInverseSourceFactor and
		// the alpha written.
		float colorBlend[4] = {0.0f, 0.0f, 1.0f, 1.0f};
		// The scene's GL texture name, not owned.
		std::uint32_t targetTexture = 0;
		// Scene coordinates = the quad's coordinates × (x, y) + (z, w).
		float uvTargetTransform[4] = {0.0f, 0.0f, 0.0f, 0.0f};

	private:
		std::int32_t targetLocation = -1;
		std::int32_t targetTransformLocation = -1;
		std::int32_t colorBlendLocation = -1;
	};
}
