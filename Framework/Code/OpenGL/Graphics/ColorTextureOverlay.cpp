/*
 * Adds a second texture and its matrix to the texture effect, and on top of that a variant with
 * two filter uniforms. The base requests no program, so a derived constructor calls SetShader
 * first and LookUpOverlay after it. Each Apply runs its parent's first, which makes the program
 * current for the uniforms that follow.
 */
#include "OpenGL/Graphics/ColorTextureOverlay.h"

#include "OpenGL/Graphics/OGLShader.h"

#include <GL/glew.h>

namespace vek
{
	void ColorTextureOverlay::LookUpOverlay()
	{
		if (!HasValidShader())
			return;
		overlayTexGenLocation = shader->GetUniformLocation("u_overlayTexGen");
		overlayLocation = shader->GetUniformLocation("u_overlay");
	}

	void ColorTextureOverlay::Apply()
	{
		if (!HasValidShader())
			return;
		OGLTextureEffect::Apply();
		BindExtraTexture(1, overlayTexture);
		glUniform1i(overlayLocation, 1);
		glUniformMatrix4fv(overlayTexGenLocation, 1, GL_FALSE, overlayTexGen.Data());
	}

	ColorTextureOverlayFakeNearest::ColorTextureOverlayFakeNearest()
	{
		SetShader(vek::GetShader("ColorTextureOverlay.vert", "ColorTextureOverlayFakeNearest.frag", ""));
		LookUpOverlay();
		if (!HasValidShader())
			return;
		filterInfoLocation = shader->GetUniformLocation("u_filterInfo");
		filterInfoOverlayLocation = shader->GetUniformLocation("u_filterInfoOverlay");
	}

	void ColorTextureOverlayFakeNearest::Apply()
	{
		if (!HasValidShader())
			return;
		ColorTextureOverlay::Apply();
		// For a = (1, 2) and b = (3, 4) the program receives (3, 4, 1, 2).
		glUniform4f(filterInfoLocation, filterInfo.b.x, filterInfo.b.y, filterInfo.a.x, filterInfo.a.y);
		glUniform4f(filterInfoOverlayLocation, filterInfoOverlay.b.x, filterInfoOverlay.b.y, filterInfoOverlay.a.x,
			filterInfoOverlay.a.y);
	}
}
