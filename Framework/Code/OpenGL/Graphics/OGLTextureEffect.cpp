/*
 * Adds one texture on unit 0 to the colour effect. SetShader looks the two locations up once for
 * later draws, and a location of −1 is skipped. BindTexture binds on whichever unit is active, so
 * it relies on Apply and BindExtraTexture leaving unit 0 active.
 */
#include "OpenGL/Graphics/OGLTextureEffect.h"

#include "Desktop/Graphics/PhysicalTexture.h"
#include "OpenGL/Graphics/OGLShader.h"

#include <GL/glew.h>

#include <utility>

namespace vek
{
	void OGLTextureEffect::SetShader(std::shared_ptr<OGLShader> program)
	{
		OGLColorEffect::SetShader(std::move(program));
		// The argument has been moved from by now, so the lookups below go through the member
		// shader.
		if (!HasValidShader())
			return;
		textureLocation = shader->GetUniformLocation(TextureUniform);
		texCoordLocation = shader->GetAttribLocation(TexCoordAttribute);
	}

	void OGLTextureEffect::Apply()
	{
		if (!HasValidShader())
			return;
		OGLColorEffect::Apply();
		if (textureLocation >= 0)
			glUniform1i(textureLocation, 0);
		if (texCoordLocation >= 0)
			glEnableVertexAttribArray(static_cast<GLuint>(texCoordLocation));
		glActiveTexture(GL_TEXTURE0);
	}

	void OGLTextureEffect::BindExtraTexture(std::uint32_t unit, std::uint32_t name)
	{
		glActiveTexture(GL_TEXTURE0 + unit);
		glBindTexture(GL_TEXTURE_2D, name);
		glActiveTexture(GL_TEXTURE0);
	}

	void OGLTextureEffect::BindTexture(PhysicalTexture* texture)
	{
		glBindTexture(GL_TEXTURE_2D, texture ? texture->glName : 0);
	}

	ColorTextureEffect::ColorTextureEffect()
	{
		SetShader(vek::GetShader("BasicEffect_ColorTexture.vert", "BasicEffect_ColorTexture.frag", ""));
	}
}
