#pragma once

namespace vek
{
	// The level's physics world: its bodies, their step and their moves
	// against the tile map and each other. The physics simulator makes it
	// over the level's cell grid and the level state owns it; for now it is
	// only that handle, which the physical objects' code fills in.
	class PhysicsSystem
	{
	public:
		PhysicsSystem() = default;
		PhysicsSystem(const PhysicsSystem&) = delete;
		PhysicsSystem& operator=(const PhysicsSystem&) = delete;
	};
}
