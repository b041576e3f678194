#pragma once

namespace vek
{
	class ForceGeneratorComponent;
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs doors, levers and other objects the player uses. Built with the collection
	// and the world, which it keeps; the calls that the collection and the game make
	// are virtual and change nothing until the simulation itself is written, so that
	// tests can put recording stand-ins in its place.
	class InteractableSimulator
	{
	public:
		InteractableSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world)
		{}
		virtual ~InteractableSimulator() = default;
		InteractableSimulator(const InteractableSimulator&) = delete;
		InteractableSimulator& operator=(const InteractableSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Switches the generator off and stops its entity's effects. Defined
		// with the simulators.
		virtual void SwitchOffForceGenerator(ForceGeneratorComponent& generator);

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
