#pragma once

#include "Game/Simulators/EntitySelection.h"
#include "Game/World/EntityPlacement.h"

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

		// Where an entity of the definition stands and what it covers (see
		// vek::ComputePlacement); the level generator and the physics use it
		// without a simulator.
		static Placement ComputePlacement(const EntityDefinition& definition, fpVector2 position, fpVector2 direction,
			const fpRect& area)
		{
			return vek::ComputePlacement(definition, position, direction, area);
		}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
