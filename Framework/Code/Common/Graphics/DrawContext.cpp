/*
 * Resolves the viewport a view draws into, preferring the context's override.
 */
#include "Common/Graphics/DrawContext.h"

#include <cstddef>

namespace vek
{
	Viewport DrawContext::GetViewport() const
	{
		if (viewport)
			return *viewport;
		return GetViewports().at(static_cast<std::size_t>(viewIndex));
	}
}
