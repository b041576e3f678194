#pragma once

#include <cstdint>

namespace vek
{
	class PropertyMap;

	// An entity's identity; 0 is no entity.
	using EntityId = uint32_t;

	// The base of the entity record and of every component class. Components
	// live by value in their own type's table and are destroyed as that type,
	// never through this base, so the destructor is protected and not virtual.
	class IEntityComponent
	{
	public:
		// Takes per-instance values from a level placement's properties. Most
		// components have none.
		virtual void ApplyProperties(const PropertyMap& properties);

	protected:
		IEntityComponent() = default;
		IEntityComponent(const IEntityComponent&) = default;
		IEntityComponent& operator=(const IEntityComponent&) = default;
		~IEntityComponent() = default;
	};
}
