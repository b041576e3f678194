/*
 * Sends four colour factors to a threshold program. The location is looked up once in the
 * constructor; the values go out on each Apply, after the base step has made the program current.
 */
#include "OpenGL/Graphics/ColorTextureRescaleColor.h"

#include "OpenGL/Graphics/OGLShader.h"

#include <GL/glew.h>

namespace vek
{
	ColorTextureRescaleColor::ColorTextureRescaleColor()
	{
		SetShader(vek::GetShader("BasicEffect_ColorTexture.vert", "ColorTextureRescaleColor.frag", ""));
		if (HasValidShader())
			transformLocation = shader->GetUniformLocation("u_colorTransform");
	}

	void ColorTextureRescaleColor::Apply()
	{
		if (!HasValidShader())
			return;
		OGLTextureEffect::Apply();
		glUniform4f(transformLocation, colorTransform[0], colorTransform[1], colorTransform[2], colorTransform[3]);
	}
}
