/*
 * Turns the quads gathered since Begin into indexed draws, and holds the blend and compare tables
 * that go with them. End uploads all quads into one pooled vertex buffer, sets state through
 * ApplyRenderState, then draws each texture run as a slice of a static index buffer. That index
 * buffer is filled once in the constructor, since the corner pattern is the same for every quad.
 * The public state fields are read only at End, so the values they hold then apply to the whole
 * batch.
 */
#include "OpenGL/Graphics/QuadBatch.h"

#include "OpenGL/Graphics/OGLTextureEffect.h"
#include "OpenGL/Graphics/VertexBufferPool.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr std::uint32_t QuadBytes = sizeof(CommonBatchQuad);
		constexpr std::uint32_t IndexBytesPerQuad = 6 * sizeof(std::uint16_t);
		constexpr GLsizei VertexStride = sizeof(CommonBatchVertexFormat);

		// The offset counts bytes from the start of the buffer bound to GL_ARRAY_BUFFER at this
		// call, so the vertex buffer must be bound first.
		void SetAttribute(std::int32_t location, GLint components, GLenum type, GLboolean normalised,
			std::size_t offset)
		{
			if (location < 0)
				return;
			glVertexAttribPointer(static_cast<GLuint>(location), components, type, normalised, VertexStride,
				reinterpret_cast<const void*>(offset));
		}

		void DisableAttribute(std::int32_t location)
		{
			if (location >= 0)
				glDisableVertexAttribArray(static_cast<GLuint>(location));
		}

		// The effect's attribute locations. Effects that are not ours have none
		// to offer: their quads are then sent without arrays.
		struct Locations
		{
			std::int32_t position = -1;
			std::int32_t colour = -1;
			std::int32_t texCoord = -1;
		};

		// The casts are tested separately: a plain colour effect yields position and colour but
		// keeps texCoord at −1, and a null effect keeps all three at −1.
		Locations GetLocations(ITextureEffect* effect)
		{
			Locations locations;
			if (const auto* colourEffect = dynamic_cast<const OGLColorEffect*>(effect))
			{
				locations.position = colourEffect->GetPositionLocation();
				locations.colour = colourEffect->GetColorLocation();
			}
			if (const auto* textureEffect = dynamic_cast<const OGLTextureEffect*>(effect))
				locations.texCoord = textureEffect->GetTexCoordLocation();
			return locations;
		}
	}

	void ApplyBlendMode(std::int32_t blendMode)
	{
		glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
		glEnable(GL_BLEND);
		glBlendEquation(GL_FUNC_ADD);
		switch (blendMode)
		{
		case 0:
			glDisable(GL_BLEND);
			break;
		case 1:
		case 6:
			glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
			break;
		case 2:
		case 3:
			glBlendFunc(GL_ONE, GL_ONE);
			break;
		case 4:
			glBlendFunc(GL_ONE, GL_ONE);
			// Gives destination minus source: 0.7 on screen and 0.2 drawn leave 0.5.
			glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
			break;
		case 5:
			glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
			break;
		case 7:
			glBlendFunc(GL_DST_COLOR, GL_ZERO);
			break;
		case 8:
			// Sums source × destination twice, so a source of 0.5 leaves the picture unchanged,
			// while 1.0 doubles it.
			glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
			break;
		case 10:
			glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
			[[fallthrough]];
		case 9:
			glBlendFunc(GL_ONE, GL_ONE);
			// GL_MAX ignores the blend factors; the larger of source and destination is kept per
			// channel.
			glBlendEquation(GL_MAX);
			break;
		default:
			break;
		}
	}

	std::uint32_t GetCompareFunction(std::int32_t function)
	{
		switch (function)
		{
		case 0:
			return GL_NEVER;
		case 1:
			return GL_LESS;
		case 2:
			return GL_EQUAL;
		case 3:
			return GL_LEQUAL;
		case 4:
			return GL_GREATER;
		case 5:
			return GL_NOTEQUAL;
		case 6:
			return GL_GEQUAL;
		default:
			return GL_ALWAYS;
		}
	}

	// The base is constructed first, so GetArrayLength is ready for the initialisers and the loop
	// below.
	QuadBatch::QuadBatch(std::uint32_t capacity)
		: GenericBatch(std::min(capacity, MaxQuadBatchCapacity), 0.0f),
		  indexBuffer_(GLBufferCalls::GenBuffer()),
		  indexBufferSize_(IndexBytesPerQuad * GetArrayLength()),
		  defaultEffect_(std::make_unique<ColorTextureEffect>())
	{
		std::vector<std::uint16_t> indices;
		indices.reserve(std::size_t{6} * GetArrayLength());
		for (std::uint32_t quad = 0; quad < GetArrayLength(); ++quad)
		{
			const auto first = static_cast<std::uint16_t>(4 * quad);
			// Two triangles share corners 1 and 2. Quad 1 starts at vertex 4 and gives 4, 5, 6, 7,
			// 6, 5.
			for (const std::uint16_t corner : {0, 1, 2, 3, 2, 1})
				indices.push_back(static_cast<std::uint16_t>(first + corner));
		}
		// A buffer's contents do not depend on the target used to fill it, so going through
		// GL_ARRAY_BUFFER leaves the element array binding alone.
		glBindBuffer(GL_ARRAY_BUFFER, indexBuffer_);
		GLBufferCalls::BufferData(GL_ARRAY_BUFFER, indexBufferSize_, indices.data(), GL_STATIC_DRAW);
		glBindBuffer(GL_ARRAY_BUFFER, 0);
	}

	QuadBatch::~QuadBatch()
	{
		defaultEffect_.reset();
		GLBufferCalls::DeleteBuffer(indexBuffer_);
	}

	void QuadBatch::Begin(const fpMatrix4& transform, std::int32_t mode, ITextureEffect* effect)
	{
		GenericBatch::Begin(transform, mode, effect);
		// Overwrites the public field, so a blend mode set before Begin is lost; one set between
		// Begin and End still counts.
		blendMode = mode;
		effect_ = effect ? effect : defaultEffect_.get();
	}

	void QuadBatch::End()
	{
		CloseBatch();
		if (GetCount() > 0 && effect_)
		{
			std::vector<TextureRun>& runs = MutableRuns();
			// A closing run marks where the last real one ends. With runs starting at quads 0 and
			// 3 and 5 quads in all, it starts at 5, and the loop draws 3 and then 2 quads. The
			// loop stops before it, so its null texture is never used.
			runs.push_back({GetCount(), nullptr});

			const std::uint32_t bytes = QuadBytes * GetCount();
			VertexBuffer* buffer = VertexBufferPool::Acquire(bytes);
			glBindBuffer(GL_ARRAY_BUFFER, buffer->glName);
			// A buffer that is large enough keeps its storage and only its front is overwritten; a
			// smaller one is reallocated and its new size recorded for the next user.
			if (bytes <= buffer->size)
			{
				GLBufferCalls::BufferSubData(GL_ARRAY_BUFFER, 0, bytes, GetQuads());
			}
			else
			{
				GLBufferCalls::BufferData(GL_ARRAY_BUFFER, bytes, GetQuads(), GL_DYNAMIC_DRAW);
				buffer->size = bytes;
			}
			glBindBuffer(GL_ARRAY_BUFFER, 0);

			ApplyRenderState(*buffer);
			for (std::size_t i = 0; i + 1 < runs.size(); ++i)
			{
				const TextureRun& run = runs[i];
				// A texture still waiting for its upload has no image to show: its
				// quads would come out as untextured black.
				if (!run.texture || run.texture->glName == 0)
					continue;
				effect_->BindTexture(run.texture);
				const std::uint32_t end = runs[i + 1].first;
				if (end > run.first)
				{
					// Each quad takes 6 indices of 2 bytes, so a run starting at quad 3 begins at
					// byte 36 of the index buffer.
					glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(6 * (end - run.first)), GL_UNSIGNED_SHORT,
						reinterpret_cast<const void*>(std::size_t{IndexBytesPerQuad} * run.first));
				}
			}

			const Locations locations = GetLocations(effect_);
			DisableAttribute(locations.position);
			DisableAttribute(locations.colour);
			DisableAttribute(locations.texCoord);
			glBindBuffer(GL_ARRAY_BUFFER, 0);
			glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
			// Handed back only after the last draw, so no other batch can refill it in between.
			VertexBufferPool::Release(buffer);
		}
		// Runs for an empty batch too, so quads and effect never carry over into the next Begin.
		ClearBatch();
		effect_ = nullptr;
	}

	// The order matters: ApplyBlendMode resets the colour mask, so the write mask has to follow
	// it, and the effect's matrices are set before its Apply.
	void QuadBatch::ApplyRenderState(const VertexBuffer& buffer)
	{
		ApplyBlendMode(blendMode);

		if (depthFunc == 7)
		{
			glDisable(GL_DEPTH_TEST);
		}
		else
		{
			glEnable(GL_DEPTH_TEST);
			glDepthFunc(GetCompareFunction(depthFunc));
		}

		if (alphaFunc == 7)
		{
			glDisable(GL_ALPHA_TEST);
		}
		else
		{
			glEnable(GL_ALPHA_TEST);
			glAlphaFunc(GetCompareFunction(alphaFunc), alphaRef);
		}

		// Mode 10 keeps its alpha-only mask whatever the write mask says.
		if (blendMode != 10)
			glColorMask((writeMask & 1) != 0, (writeMask & 2) != 0, (writeMask & 4) != 0, (writeMask & 8) != 0);
		// Bit 4 has the value 16, so the default mask of 15 writes all colours but no depth.
		glDepthMask((writeMask & 16) != 0);

		effect_->SetMatrices(view);
		effect_->Apply();
		glDisable(GL_CULL_FACE);

		const Locations locations = GetLocations(effect_);
		glBindBuffer(GL_ARRAY_BUFFER, buffer.glName);
		SetAttribute(locations.position, 3, GL_FLOAT, GL_FALSE, offsetof(CommonBatchVertexFormat, x));
		SetAttribute(locations.colour, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(CommonBatchVertexFormat, colour));
		SetAttribute(locations.texCoord, 2, GL_FLOAT, GL_FALSE, offsetof(CommonBatchVertexFormat, u));
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
	}
}
