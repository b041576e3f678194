/*
 * Gives the error screen the pixel size of the first viewport, placed at the origin, or a default
 * rectangle when there are no viewports.
 */
#include "Common/System/Core/ErrorState.h"

#include "Common/Graphics/Viewport.h"

#include <utility>

namespace vek
{
	namespace
	{
		iRect FirstViewRect()
		{
			const std::vector<Viewport>& views = GetViewports();
			if (views.empty())
				return iRect{};
			return iRect{0, 0, views.front().pixelWidth, views.front().pixelHeight};
		}
	}

	ErrorState::ErrorState(SystemRequestSink sink) : StateSurface(FirstViewRect()), sink_(std::move(sink)) {}
}
