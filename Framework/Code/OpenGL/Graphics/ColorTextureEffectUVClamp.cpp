/*
 * Fetches a clamped copy program once, then on each Apply runs the texture effect's steps and
 * sends the clamp rectangle.
 */
#include "OpenGL/Graphics/ColorTextureEffectUVClamp.h"

#include "OpenGL/Graphics/OGLShader.h"

namespace vek
{
	ColorTextureEffectUVClamp::ColorTextureEffectUVClamp() : UVClampHelper(true)
	{
		SetShader(vek::GetShader("BasicEffect_ColorTexture.vert", "BasicEffect_ColorTextureUVClamp.frag",
			ClampDefines()));
		LookUpUVClamp(shader.get());
	}

	void ColorTextureEffectUVClamp::Apply()
	{
		OGLTextureEffect::Apply();
		UploadUVClamp();
	}
}
