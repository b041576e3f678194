/*
 * Draws collected points, lines and triangles straight from the batch's vertex vector in client
 * memory. End sets blend and depth state, hands the effect its matrices, points the attributes at
 * the first vertex and issues the commands in order. The vector must not change between the
 * pointer setup and the last draw.
 */
#include "OpenGL/Graphics/PrimitiveBatch.h"

#include "Common/Shared/MatrixTools.h"
#include "OpenGL/Graphics/OGLColorEffect.h"
#include "OpenGL/Graphics/QuadBatch.h"

#include <GL/glew.h>

#include <cstddef>

namespace vek
{
	namespace
	{
		GLenum ToMode(std::int32_t kind)
		{
			switch (kind)
			{
			case PrimitivePoints:
				return GL_POINTS;
			case PrimitiveLines:
				return GL_LINES;
			default:
				return GL_TRIANGLES;
			}
		}
	}

	PrimitiveBatch::PrimitiveBatch() : effect_(std::make_unique<ColorEffect>())
	{
	}

	// Defined here because unique_ptr needs the complete ColorEffect to delete it, and the header
	// only forward declares it.
	PrimitiveBatch::~PrimitiveBatch() = default;

	void PrimitiveBatch::End()
	{
		const std::vector<PrimitiveVertex>& vertices = GetVertices();
		if (vertices.empty())
		{
			CloseBatch();
			return;
		}

		ApplyBlendMode(GetBlendMode());
		glDisable(GL_DEPTH_TEST);
		glDepthMask(GL_FALSE);

		// The batch transform goes into the view, so the stored vertices stay as
		// they were added.
		ViewProjection matrices = view;
		matrices.view = MatrixTools::Multiply(view.view, GetTransform());
		matrices.viewProjection = MatrixTools::Multiply(matrices.projection, matrices.view);
		effect_->SetMatrices(matrices);
		effect_->Apply();

		const std::int32_t position = effect_->GetPositionLocation();
		const std::int32_t colour = effect_->GetColorLocation();
		constexpr GLsizei stride = sizeof(PrimitiveVertex);
		// With a buffer bound, GL would read the pointers below as offsets into it, not as
		// addresses.
		glBindBuffer(GL_ARRAY_BUFFER, 0);
		if (position >= 0)
			glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].x);
		// Normalised: a byte of 255 reaches the shader as 1.0, and 51 as 0.2.
		if (colour >= 0)
			glVertexAttribPointer(static_cast<GLuint>(colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
				&vertices[0].colour);

		const std::vector<PrimitiveCommand>& commands = GetCommands();
		for (std::size_t i = 0; i < commands.size(); ++i)
		{
			const std::size_t count = GetCommandVertexCount(i);
			if (count > 0)
				glDrawArrays(ToMode(commands[i].kind), commands[i].first, static_cast<GLsizei>(count));
		}

		// An array left enabled would keep pointing into the vertex vector, whose memory may be
		// gone by a later draw.
		if (position >= 0)
			glDisableVertexAttribArray(static_cast<GLuint>(position));
		if (colour >= 0)
			glDisableVertexAttribArray(static_cast<GLuint>(colour));
		CloseBatch();
	}
}
