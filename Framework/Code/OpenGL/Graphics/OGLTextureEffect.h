#pragma once

#include "OpenGL/Graphics/ITextureEffect.h"
#include "OpenGL/Graphics/OGLColorEffect.h"

#include <cstdint>
#include <memory>

namespace vek
{
	// A colour effect that also samples a texture on unit 0 ("u_texture") with
	// the coordinates of "a_texCoord". The special texture effects derive from
	// it and run its Apply first.
	class OGLTextureEffect : public OGLColorEffect, public ITextureEffect
	{
	public:
		// As OGLColorEffect::SetShader, then "u_texture" and "a_texCoord".
		void SetShader(std::shared_ptr<OGLShader> program);

		// The colour effect's steps, then the sampler on unit 0 and the texture
		// coordinate array; leaves unit 0 active.
		void Apply() override;
		void BindTexture(PhysicalTexture* texture) override;

		virtual std::int32_t GetTexCoordLocation() const { return texCoordLocation; }

	protected:
		// Binds a GL texture name to GL_TEXTURE_2D of a further unit (1 to 3:
		// overlays, bloom targets, depth and rotation textures) and makes unit 0
		// active again, where the batch binds each run's texture.
		static void BindExtraTexture(std::uint32_t unit, std::uint32_t name);

		std::int32_t textureLocation = -1;
		std::int32_t texCoordLocation = -1;
	};

	// Textured quads, the default effect of every quad batch:
	// "BasicEffect_ColorTexture.vert" and "BasicEffect_ColorTexture.frag".
	class ColorTextureEffect : public OGLTextureEffect
	{
	public:
		ColorTextureEffect();
	};
}
