/*
 * Walks the owned child surfaces in list order, to delete them or to offer them input.
 */
#include "Common/Engine/Surfaces/AbstractSurface.h"

namespace vek
{
	// Although declared pure, it needs this body, because derived destructors call it.
	AbstractSurface::~AbstractSurface()
	{
		for (AbstractSurface* child : childSurfaces)
			delete child;
	}

	bool AbstractSurface::HandleInput(UserInput& input)
	{
		for (AbstractSurface* child : childSurfaces)
		{
			if (child->HandleInput(input))
				return true;
		}
		return false;
	}
}
