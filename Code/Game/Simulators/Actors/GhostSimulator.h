#pragma once

namespace vek
{
	class GameWorld;
	class GhostComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the ghosts. Built with the collection and the world, which it keeps; the
	// calls that the collection and the game make are virtual and change nothing until
	// the simulation itself is written, so that tests can put recording stand-ins in
	// its place.
	class GhostSimulator
	{
	public:
		GhostSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~GhostSimulator() = default;
		GhostSimulator(const GhostSimulator&) = delete;
		GhostSimulator& operator=(const GhostSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Clears the ghost's target and moves it back.
		virtual void ResetGhost(GhostComponent& /*ghost*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
