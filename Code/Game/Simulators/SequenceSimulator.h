#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;
	struct UserInput;

	// Runs the queue of scripted sequences. Built with the collection and the world,
	// which it keeps; the calls that the collection and the game make are virtual and
	// change nothing until the simulation itself is written, so that tests can put
	// recording stand-ins in its place.
	class SequenceSimulator
	{
	public:
		SequenceSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~SequenceSimulator() = default;
		SequenceSimulator(const SequenceSimulator&) = delete;
		SequenceSimulator& operator=(const SequenceSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		virtual bool HandleInput(UserInput& /*input*/) { return false; }

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
