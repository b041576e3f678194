#pragma once

#include "Common/Graphics/GenericBatch.h"
#include "OpenGL/Graphics/ViewProjection.h"

#include <cstdint>
#include <memory>

namespace vek
{
	class ColorTextureEffect;
	struct VertexBuffer;

	// Indices are 16 bits wide: 4 × (capacity + 1) vertices must stay within
	// 65536.
	inline constexpr std::uint32_t MaxQuadBatchCapacity = 16383;

	// The blend modes of all batches: 0 opaque, 1 and 6 premultiplied alpha, 2
	// and 3 additive, 4 destination minus source, 5 straight alpha, 7 multiply,
	// 8 double multiply, 9 maximum, 10 maximum into alpha only. Sets the colour
	// mask all on (alpha only for 10), blending on and the add equation first;
	// other values change nothing further.
	void ApplyBlendMode(std::int32_t blendMode);
	// 0 GL_NEVER, 1 GL_LESS, 2 GL_EQUAL, 3 GL_LEQUAL, 4 GL_GREATER, 5
	// GL_NOTEQUAL, 6 GL_GEQUAL, anything else GL_ALWAYS (7 means the test is
	// off; the callers check that first).
	std::uint32_t GetCompareFunction(std::int32_t function);

	// Textured, coloured quads collected between Begin and End and drawn at End
	// from one pooled vertex buffer, one indexed draw per texture run, through
	// a texture effect. Main thread only. Textures drawn into the batch must
	// live until End returns; the effect given to Begin is not owned.
	class QuadBatch : public GenericBatch
	{
	public:
		// Room for capacity quads (at most MaxQuadBatchCapacity; more is cut to
		// that), depth 0; makes the static index buffer and the default effect.
		explicit QuadBatch(std::uint32_t capacity);
		~QuadBatch() override;

		// Starts a batch with the transform (applied after each quad's own),
		// the blend mode and the effect (the default effect when none). Pair
		// every Begin with an End.
		void Begin(const fpMatrix4& transform = fpMatrix4::Identity(), std::int32_t blendMode = 1,
			ITextureEffect* effect = nullptr) override;
		// Draws the quads and empties the batch. With no quads it only resets.
		// A run whose texture is still waiting for its upload (GL name 0) is
		// skipped rather than drawn untextured.
		void End() override;

		std::uint32_t GetIndexBuffer() const { return indexBuffer_; }
		std::uint32_t GetIndexBufferSize() const { return indexBufferSize_; }
		ColorTextureEffect& GetDefaultEffect() { return *defaultEffect_; }
		// The effect of the open batch; none when idle.
		ITextureEffect* GetEffect() const { return effect_; }

		// Handed to the effect at End; callers copy a whole record in before
		// Begin.
		ViewProjection view;
		// Set between batches; read at End.
		std::int32_t blendMode = 1;
		std::uint32_t writeMask = 15;  // bit 0 red, 1 green, 2 blue, 3 alpha, 4 depth writes
		std::int32_t depthFunc = 7;    // GetCompareFunction; 7 = test off
		std::int32_t alphaFunc = 7;    // GetCompareFunction; 7 = test off
		float alphaRef = 0.0f;

	private:
		void ApplyRenderState(const VertexBuffer& buffer);

		std::uint32_t indexBuffer_ = 0;
		std::uint32_t indexBufferSize_ = 0;
		std::unique_ptr<ColorTextureEffect> defaultEffect_;
		ITextureEffect* effect_ = nullptr;
	};
}
