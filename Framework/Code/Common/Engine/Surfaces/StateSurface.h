#pragma once

#include "Common/Engine/Surfaces/AbstractSurface.h"

namespace vek
{
	// One whole state of the program (the logos, the front-end menus, the
	// game, the error screen): the application frame keeps the current one
	// and drives it every step and frame.
	class StateSurface : public AbstractSurface
	{
	public:
		explicit StateSurface(const iRect& rect) : AbstractSurface(rect) {}
		~StateSurface() override;

		// The second call of each frame, after the fixed steps, with the
		// frame's record of the view; nothing in the base.
		virtual void FrameUpdate(DrawContext&) {}
	};
}
