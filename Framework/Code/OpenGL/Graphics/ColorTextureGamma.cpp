/*
 * Sends one power value to a textured draw on each Apply; the helper is built with false, and no
 * clamp locations are looked up here.
 */
#include "OpenGL/Graphics/ColorTextureGamma.h"

#include "OpenGL/Graphics/OGLShader.h"

#include <GL/glew.h>

namespace vek
{
	ColorTextureGamma::ColorTextureGamma() : UVClampHelper(false)
	{
		SetShader(vek::GetShader("BasicEffect_ColorTexture.vert", "ColorTextureGamma.frag", ClampDefines()));
		if (HasValidShader())
			powerLocation = shader->GetUniformLocation("u_power");
	}

	void ColorTextureGamma::Apply()
	{
		if (!HasValidShader())
			return;
		OGLTextureEffect::Apply();
		glUniform1f(powerLocation, power);
		UploadUVClamp();
	}
}
