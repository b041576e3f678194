#pragma once

#include "Common/Shared/Event.h"

#include <string>
#include <vector>

namespace vek
{
	class BlockerComponent;
	class GameWorld;
	class SimulatorCollection;

	// Opens and closes blockers: each places the level theme's blocking
	// entity when it arrives and, once that entity is gone, counts as
	// unblocked, may remember so for good, shows its banner and tells the
	// quests. Main thread only.
	class BlockerSimulator
	{
	public:
		// Hears every new blocker component.
		BlockerSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~BlockerSimulator() = default;
		BlockerSimulator(const BlockerSimulator&) = delete;
		BlockerSimulator& operator=(const BlockerSimulator&) = delete;

		virtual void Update();
		// Places the blocking entity unless the blocker was lifted for good.
		void OnBlockerAdded(BlockerComponent& blocker);
		// Notices a blocking entity that has gone.
		void CheckUnblocked(BlockerComponent& blocker);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		bool ShouldBlock(const BlockerComponent& blocker, const std::string& key, bool forced) const;

		std::vector<EventConnection> connections_;
	};
}
