#pragma once

#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "OpenGL/Graphics/ViewProjection.h"

#include <memory>

namespace vek
{
	class ColorEffect;

	// The primitive batch drawn through OpenGL with the colour effect, from
	// client-side arrays, one glDrawArrays per command. Main thread only.
	class PrimitiveBatch : public CommonPrimitiveBatch
	{
	public:
		PrimitiveBatch();
		~PrimitiveBatch() override;

		// With no vertices only clears the open flag and touches no GL state.
		// Otherwise the blend mode, depth test and depth writes off, the view
		// matrix times the batch transform, one draw per command.
		void End() override;

		ColorEffect& GetEffect() { return *effect_; }

		// The caller copies the view's record in before Begin.
		ViewProjection view;

	private:
		std::unique_ptr<ColorEffect> effect_;
	};
}
