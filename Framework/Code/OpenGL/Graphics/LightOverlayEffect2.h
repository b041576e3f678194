#pragma once

#include "OpenGL/Graphics/OGLTextureEffect.h"

#include <cstdint>

namespace vek
{
	// The lit world: the texture lit by an ambient colour plus the light map
	// (overlayTexture, on unit 1), read where the quad lies on screen. It asks
	// for no program itself; its derived effects do.
	class LightOverlayEffect2Base : public OGLTextureEffect
	{
	public:
		// The texture effect's steps, the light map on unit 1 (unit 0 left
		// active) and the light setting, each uniform when it was found.
		void Apply() override;

		// GL texture name of the light map, not owned.
		std::uint32_t overlayTexture = 0;
		// Ambient red, green, blue and the light map's factor.
		float lightSetting[4] = {0.0f, 0.0f, 0.0f, 0.0f};

	protected:
		// The program of "LightOverlayEffect2.vert" and "LightOverlayEffect2.frag"
		// with the defines.
		void RequestProgram(const char* defines);
		void LookUpLight();

		// 0 until looked up: Apply runs only over a valid program, and each
		// derived effect that applies them looks them up.
		std::int32_t overlayLocation = 0;
		std::int32_t lightSettingLocation = 0;
	};

	class LightOverlayEffect2 : public LightOverlayEffect2Base
	{
	public:
		LightOverlayEffect2();
	};

	// The depth pass: writes each quad's depth as grey ("#define WRITE_DEPTH"),
	// without the light map or the light setting.
	class LightOverlayEffect2WriteDepth : public LightOverlayEffect2Base
	{
	public:
		LightOverlayEffect2WriteDepth();
		// Only the texture effect's steps.
		void Apply() override;
	};

	// The lit world darkened where nearer things lie close by
	// ("#define AO"): the depth texture of the depth pass on unit 2, a random
	// rotation texture on unit 3.
	class LightOverlayEffect2AO : public LightOverlayEffect2Base
	{
	public:
		LightOverlayEffect2AO();
		// The light steps, the two textures (unit 0 left active), then
		// u_aoSettings = (MaxOcclusionDistance / 300, FalloffDistance / 300,
		// DarkeningFactor, KernelSize) and u_aoSettings2 = (aoTexel,
		// aoScale × aoTexel).
		void Apply() override;

		// MaxOcclusionDistance, FalloffDistance (world depth units),
		// DarkeningFactor, KernelSize (texels of the depth texture).
		float aoSettings[4] = {90.0f, 90.0f, 0.45f, 5.0f};
		float aoScale[2] = {0.0f, 0.0f};
		// GL texture names, not owned; the owner sets them right after making
		// the effect.
		std::uint32_t depthTexture = 0;
		std::uint32_t rotationTexture = 0;
		// The shadow's offset; times aoScale it is the offset in texture
		// coordinates of the depth texture.
		float aoTexel[2] = {0.0f, 0.0f};

	private:
		std::int32_t depthTextureLocation = -1;
		std::int32_t rotationTextureLocation = -1;
		std::int32_t aoSettingsLocation = -1;
		std::int32_t aoSettings2Location = -1;
	};
}
