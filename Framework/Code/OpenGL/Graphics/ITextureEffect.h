#pragma once

#include "OpenGL/Graphics/IColorEffect.h"

namespace vek
{
	class PhysicalTexture;

	// An effect that samples a texture: the quad batch binds each run's texture
	// through it before the run's draw.
	class ITextureEffect : public virtual IColorEffect
	{
	public:
		// Binds the texture to GL_TEXTURE_2D of the active unit, which Apply
		// leaves at unit 0.
		virtual void BindTexture(PhysicalTexture* texture) = 0;
	};
}
