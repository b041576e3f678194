/*
 * Draws one texture over another with a single program. The constructor fetches the program and
 * its locations once; each Apply sends the public fields as they stand at that moment, so they
 * must be set before it.
 */
#include "OpenGL/Graphics/ColorTextureBloomBlend.h"

#include "OpenGL/Graphics/OGLShader.h"

#include <GL/glew.h>

namespace vek
{
	ColorTextureBloomBlend::ColorTextureBloomBlend() : UVClampHelper(true)
	{
		SetShader(vek::GetShader("BasicEffect_ColorTexture.vert", "ColorTextureBloomBlend.frag", ClampDefines()));
		LookUpUVClamp(shader.get());
		if (!HasValidShader())
			return;
		targetLocation = shader->GetUniformLocation("u_textureTarget");
		targetTransformLocation = shader->GetUniformLocation("u_uvTargetTransform");
		colorBlendLocation = shader->GetUniformLocation("u_colorBlend");
	}

	void ColorTextureBloomBlend::Apply()
	{
		if (!HasValidShader())
			return;
		// Comes first because glUniform calls write to the current program, which this step sets.
		OGLTextureEffect::Apply();
		BindExtraTexture(1, targetTexture);
		// A valid program of this effect has all three; a missing one gives −1,
		// which OpenGL ignores.
		glUniform1i(targetLocation, 1);
		glUniform4fv(targetTransformLocation, 1, uvTargetTransform);
		glUniform4f(colorBlendLocation, colorBlend[0], colorBlend[1], colorBlend[2], colorBlend[3]);
		UploadUVClamp();
	}
}
