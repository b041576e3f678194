#pragma once

#include "Game/Simulators/EntitySelection.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Creates, spawns and kills the level's entities. Built with the collection and
	// the world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class BirthSimulator
	{
	public:
		BirthSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~BirthSimulator() = default;
		BirthSimulator(const BirthSimulator&) = delete;
		BirthSimulator& operator=(const BirthSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Creates the level's patch entities of the selection: at a fresh start the
		// persistent ones (only for a level new to the profile), then the rest.
		virtual void CreatePatchEntities(EntitySelection /*selection*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
