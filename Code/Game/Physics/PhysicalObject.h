#pragma once

namespace vek
{
	// One simulated object of the physics world with its bodies and shapes:
	// an entity's body, the level bounds or the tile map. For now it is only
	// the type that physics components and the level state hold, which the
	// physical objects' code fills in.
	class PhysicalObject
	{
	public:
		PhysicalObject() = default;
		PhysicalObject(const PhysicalObject&) = delete;
		PhysicalObject& operator=(const PhysicalObject&) = delete;
	};
}
