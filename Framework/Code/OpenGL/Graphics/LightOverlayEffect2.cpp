/*
 * Builds three variants of one shader pair, chosen by the defines text, and feeds them textures
 * and settings. A derived constructor requests its program before it looks up locations, since the
 * lookups need a valid one. The AO variant's Apply runs the light steps and then adds units 2 and
 * 3, while the depth variant goes straight to the texture effect.
 */
#include "OpenGL/Graphics/LightOverlayEffect2.h"

#include "OpenGL/Graphics/OGLShader.h"

#include <GL/glew.h>

namespace vek
{
	void LightOverlayEffect2Base::RequestProgram(const char* defines)
	{
		SetShader(vek::GetShader("LightOverlayEffect2.vert", "LightOverlayEffect2.frag", defines));
	}

	void LightOverlayEffect2Base::LookUpLight()
	{
		if (!HasValidShader())
			return;
		overlayLocation = shader->GetUniformLocation("u_overlay");
		lightSettingLocation = shader->GetUniformLocation("u_lightSetting");
	}

	void LightOverlayEffect2Base::Apply()
	{
		if (!HasValidShader())
			return;
		OGLTextureEffect::Apply();
		BindExtraTexture(1, overlayTexture);
		// 0 is a real location in OpenGL, so the test is >= 0; a name the program lacks has −1 and
		// is skipped.
		if (overlayLocation >= 0)
			glUniform1i(overlayLocation, 1);
		if (lightSettingLocation >= 0)
			glUniform4fv(lightSettingLocation, 1, lightSetting);
	}

	LightOverlayEffect2::LightOverlayEffect2()
	{
		RequestProgram("");
		LookUpLight();
	}

	LightOverlayEffect2WriteDepth::LightOverlayEffect2WriteDepth()
	{
		// No line feed: the files begin with one.
		RequestProgram("#define WRITE_DEPTH");
	}

	void LightOverlayEffect2WriteDepth::Apply()
	{
		// Passes over the light base on purpose: this constructor never looks its two locations
		// up, so they still hold 0, which could belong to another uniform of this program.
		OGLTextureEffect::Apply();
	}

	LightOverlayEffect2AO::LightOverlayEffect2AO()
	{
		RequestProgram("#define AO");
		LookUpLight();
		if (!HasValidShader())
			return;
		depthTextureLocation = shader->GetUniformLocation("u_depthTexture");
		rotationTextureLocation = shader->GetUniformLocation("u_randomRotationTexture");
		aoSettingsLocation = shader->GetUniformLocation("u_aoSettings");
		aoSettings2Location = shader->GetUniformLocation("u_aoSettings2");
	}

	void LightOverlayEffect2AO::Apply()
	{
		if (!HasValidShader())
			return;
		LightOverlayEffect2Base::Apply();
		BindExtraTexture(2, depthTexture);
		BindExtraTexture(3, rotationTexture);
		if (depthTextureLocation >= 0)
			glUniform1i(depthTextureLocation, 2);
		if (rotationTextureLocation >= 0)
			glUniform1i(rotationTextureLocation, 3);
		// Worked in double and rounded once, so the uploaded values are the
		// nearest floats of the quotients and products.
		if (aoSettingsLocation >= 0)
			glUniform4f(aoSettingsLocation, static_cast<float>(static_cast<double>(aoSettings[0]) / 300.0),
				static_cast<float>(static_cast<double>(aoSettings[1]) / 300.0), aoSettings[2], aoSettings[3]);
		// With aoTexel[0] = 0.5 and aoScale[0] = 0.25 the third value is 0.125.
		if (aoSettings2Location >= 0)
			glUniform4f(aoSettings2Location, aoTexel[0], aoTexel[1],
				static_cast<float>(static_cast<double>(aoScale[0]) * aoTexel[0]),
				static_cast<float>(static_cast<double>(aoScale[1]) * aoTexel[1]));
	}
}
