/*
 * Keeps a shared program, its locations and the batch's matrices. SetShader looks the locations up
 * once. SetMatrices only stores copies, which reach OpenGL at the next Apply, so it has to come
 * before Apply for each draw.
 */
#include "OpenGL/Graphics/OGLColorEffect.h"

#include "Common/Shared/MatrixTools.h"
#include "OpenGL/Graphics/OGLShader.h"
#include "OpenGL/Graphics/ViewProjection.h"

#include <GL/glew.h>

#include <utility>

namespace vek
{
	void OGLColorEffect::SetShader(std::shared_ptr<OGLShader> program)
	{
		shader = std::move(program);
		if (!HasValidShader())
			return;
		projectionLocation = shader->GetUniformLocation(ProjectionUniform);
		viewLocation = shader->GetUniformLocation(ViewUniform);
		positionLocation = shader->GetAttribLocation(PositionAttribute);
		colorLocation = shader->GetAttribLocation(ColorAttribute);
	}

	bool OGLColorEffect::HasValidShader() const
	{
		return shader && shader->IsValid();
	}

	fpMatrix4 OGLColorEffect::TransposeRotationBlock(const fpMatrix4& matrix)
	{
		// Works on a copy, so the stored view stays as SetMatrices left it. Each swap exchanges a
		// pair across the diagonal: m[1] = 5 and m[4] = 7 come out as 7 and 5.
		fpMatrix4 result = matrix;
		float* m = result.Data();
		std::swap(m[1], m[4]);
		std::swap(m[2], m[8]);
		std::swap(m[6], m[9]);
		return result;
	}

	void OGLColorEffect::Apply()
	{
		if (!HasValidShader())
			return;
		glUseProgram(shader->GetProgram());
		glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, projection.Data());
		const fpMatrix4 uploadedView = TransposeRotationBlock(view);
		glUniformMatrix4fv(viewLocation, 1, GL_FALSE, uploadedView.Data());
		// The call takes an unsigned index, so a −1 would turn into a huge one and raise an OpenGL
		// error.
		if (positionLocation >= 0)
			glEnableVertexAttribArray(static_cast<GLuint>(positionLocation));
		if (colorLocation >= 0)
			glEnableVertexAttribArray(static_cast<GLuint>(colorLocation));
	}

	void OGLColorEffect::SetMatrices(const ViewProjection& viewProjection)
	{
		projection = viewProjection.projection;
		view = viewProjection.view;
	}

	ColorEffect::ColorEffect()
	{
		SetShader(vek::GetShader("BasicEffect_Color.vert", "BasicEffect_Color.frag", ""));
	}
}
