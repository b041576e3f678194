/*
 * Runs one blur pass: the tap count is compiled into the program as text, while the direction is
 * sent on each Apply.
 */
#include "OpenGL/Graphics/ColorTextureBlurEffect.h"

#include "OpenGL/Graphics/OGLShader.h"

#include <GL/glew.h>

#include <string>

namespace vek
{
	std::string ColorTextureBlurEffect::Defines()
	{
		// With CompiledSamples at 2 the text starts "#define NUM_SAMPLES 2"; the line feed ends
		// that directive before the clamp defines.
		return "#define NUM_SAMPLES " + std::to_string(CompiledSamples) + "\n" + ClampDefines(true);
	}

	ColorTextureBlurEffect::ColorTextureBlurEffect() : UVClampHelper(true)
	{
		SetShader(vek::GetShader("BasicEffect_ColorTexture.vert", "ColorTextureBlur.frag", Defines()));
		LookUpUVClamp(shader.get());
		if (HasValidShader())
			directionLocation = shader->GetUniformLocation("u_blurUVDir");
	}

	void ColorTextureBlurEffect::Apply()
	{
		if (!HasValidShader())
			return;
		OGLTextureEffect::Apply();
		glUniform2f(directionLocation, blurDirection[0], blurDirection[1]);
		UploadUVClamp();
	}
}
