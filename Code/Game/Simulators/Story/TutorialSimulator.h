#pragma once

#include "Common/Shared/StringPool.h"

namespace vek
{
	class Entity;
	class GameWorld;
	class SimulatorCollection;

	// Shows the tutorial indicators. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class TutorialSimulator
	{
	public:
		TutorialSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~TutorialSimulator() = default;
		TutorialSimulator(const TutorialSimulator&) = delete;
		TutorialSimulator& operator=(const TutorialSimulator&) = delete;

		virtual void Update() {}
		virtual void ShowIndicator(Entity& /*entity*/, mapped_const_string_ref /*indicator*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
