#pragma once

#include "Common/Shared/Event.h"

#include <cstdint>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Advances quests and objectives. Built with the collection and the world, which
	// it keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class QuestSimulator
	{
	public:
		QuestSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~QuestSimulator() = default;
		QuestSimulator(const QuestSimulator&) = delete;
		QuestSimulator& operator=(const QuestSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}

		// Set when a level is entered in which quest progress counts.
		bool levelFlag = false;
		// Fires when a quest's state has changed. Process-wide, like the game
		// events: the simulators that listen are built before this one.
		inline static Event<> ChangedEvent;

		// The money objectives of the active quests follow the player's money.
		virtual void RefreshMinMoneyObjectives(int32_t /*money*/) {}
		// Set while a quest's progress is being presented on screen.
		bool presenting = false;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
