#pragma once

namespace vek
{
	struct ViewProjection;

	// What a batch talks to when it draws: an effect makes its program current
	// with the batch's matrices and enables the vertex arrays it reads.
	class IColorEffect
	{
	public:
		virtual ~IColorEffect() = default;
		// Once per draw, after SetMatrices.
		virtual void Apply() = 0;
		// Keeps the projection and view of the record for the next Apply.
		virtual void SetMatrices(const ViewProjection& viewProjection) = 0;
	};
}
