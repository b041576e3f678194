/*
 * Defines the StateSurface destructor, which adds no steps of its own.
 */
#include "Common/Engine/StateSurface.h"

namespace vek
{
	StateSurface::~StateSurface() = default;
}
