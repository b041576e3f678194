/*
 * Defines the destructor of StateSurface; the base destructor then deletes the children.
 */
#include "Common/Engine/Surfaces/StateSurface.h"

namespace vek
{
	StateSurface::~StateSurface() = default;
}
