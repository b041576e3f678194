#pragma once

#include <vector>

namespace vek
{
	class FuseComponent;
	class GameWorld;
	class PhysicsComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Burns the fuses down: lit ones at a second per second, proximity ones
	// while an actor or a moving golem stays near (faster the nearer) and
	// back down when nobody is; a burnt fuse ends its entity. Shakes, tints,
	// flickers the light, plays the countdown loop and rumbles on the way.
	// Main thread only.
	class FuseSimulator
	{
	public:
		FuseSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~FuseSimulator() = default;
		FuseSimulator(const FuseSimulator&) = delete;
		FuseSimulator& operator=(const FuseSimulator&) = delete;

		virtual void Update(const UpdateContext& time);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		// False when the fuse went off and its entity is gone.
		bool Burn(FuseComponent& fuse, float dt);
		void Present(FuseComponent& fuse, float dt);

		std::vector<PhysicsComponent*> scratch_;
	};
}
