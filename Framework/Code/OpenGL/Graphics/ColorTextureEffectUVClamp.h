#pragma once

#include "OpenGL/Graphics/OGLTextureEffect.h"
#include "OpenGL/Graphics/UVClampHelper.h"

namespace vek
{
	// A plain textured copy whose reads stay inside uvClamp:
	// "BasicEffect_ColorTexture.vert" and "BasicEffect_ColorTextureUVClamp.frag"
	// with clamping.
	class ColorTextureEffectUVClamp : public OGLTextureEffect, public UVClampHelper
	{
	public:
		ColorTextureEffectUVClamp();
		// The texture effect's steps, then the clamp rectangle.
		void Apply() override;
	};
}
