/*
 * The default for components that take nothing from a placement's properties.
 */
#include "Common/EntitySystem/IEntityComponent.h"

namespace vek
{
	void IEntityComponent::ApplyProperties(const PropertyMap&) {}
}
