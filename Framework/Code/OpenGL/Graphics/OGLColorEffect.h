#pragma once

#include "Common/Shared/Matrix4.h"
#include "OpenGL/Graphics/IColorEffect.h"

#include <cstdint>
#include <memory>

namespace vek
{
	class OGLShader;

	// An effect over a shared program with the standard matrices and the
	// position and colour attributes. An empty or invalid program makes it do
	// nothing, so the batch then draws with whatever program was current; its
	// locations stay −1.
	class OGLColorEffect : public virtual IColorEffect
	{
	public:
		// Stores the program and, when it is valid, looks up "u_PMatrix",
		// "u_MVMatrix", "a_position" and "a_color".
		void SetShader(std::shared_ptr<OGLShader> program);

		// Makes the program current, uploads the projection unchanged and the
		// view with its upper-left 3 × 3 block transposed (what the shaders'
		// product expects), and enables the position and colour arrays whose
		// locations exist.
		void Apply() override;
		void SetMatrices(const ViewProjection& viewProjection) override;

		// For the batches' glVertexAttribPointer and glDisableVertexAttribArray.
		virtual std::int32_t GetPositionLocation() const { return positionLocation; }
		virtual std::int32_t GetColorLocation() const { return colorLocation; }

		const std::shared_ptr<OGLShader>& GetShader() const { return shader; }
		const fpMatrix4& GetProjection() const { return projection; }
		const fpMatrix4& GetView() const { return view; }

		// The view as it is uploaded: elements 1 and 4, 2 and 8, 6 and 9 swapped
		// (OpenGL's element numbers), translation and the last row kept.
		static fpMatrix4 TransposeRotationBlock(const fpMatrix4& matrix);

	protected:
		// Whether Apply has anything to apply.
		bool HasValidShader() const;

		fpMatrix4 projection;
		fpMatrix4 view;
		std::shared_ptr<OGLShader> shader;
		std::int32_t projectionLocation = -1;
		std::int32_t viewLocation = -1;
		std::int32_t positionLocation = -1;
		std::int32_t colorLocation = -1;
	};

	// Untextured geometry (the primitive batches): "BasicEffect_Color.vert"
	// and "BasicEffect_Color.frag".
	class ColorEffect : public OGLColorEffect
	{
	public:
		ColorEffect();
	};
}
