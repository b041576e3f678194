#pragma once

#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Vector2.h"
#include "OpenGL/Graphics/OGLTextureEffect.h"

#include <cstdint>

namespace vek
{
	// A textured effect with a second texture (overlayTexture, on unit 1)
	// placed by overlayTexGen, which maps a position of the batch to the
	// overlay's texture coordinates. It asks for no program itself; its derived
	// effects do, and then call LookUpOverlay.
	class ColorTextureOverlay : public OGLTextureEffect
	{
	public:
		// The texture effect's steps, the overlay on unit 1 (unit 0 left active)
		// and its matrix, uploaded as it is.
		void Apply() override;

		// GL texture name, not owned.
		std::uint32_t overlayTexture = 0;
		fpMatrix4 overlayTexGen = fpMatrix4::Identity();

	protected:
		void LookUpOverlay();

		std::int32_t overlayTexGenLocation = -1;
		std::int32_t overlayLocation = -1;
	};

	// Texture and overlay both drawn with sharp texels at any magnification
	// (the map pictures and their fog): "ColorTextureOverlay.vert" and
	// "ColorTextureOverlayFakeNearest.frag". Each filter field holds a, the
	// texture's texelScale, and b, the texels one screen pixel covers; the
	// program receives them as (b.x, b.y, a.x, a.y).
	class ColorTextureOverlayFakeNearest : public ColorTextureOverlay
	{
	public:
		struct FilterInfo
		{
			fpVector2 a;
			fpVector2 b;
		};

		ColorTextureOverlayFakeNearest();
		void Apply() override;

		FilterInfo filterInfo;
		FilterInfo filterInfoOverlay;

	private:
		std::int32_t filterInfoLocation = -1;
		std::int32_t filterInfoOverlayLocation = -1;
	};
}
