#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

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

		virtual void Update(const UpdateContext& /*time*/) { ProcessDebugSwitches(); }

		// Set when a level is entered in which quest progress counts.
		bool levelFlag = false;
		// Fires when a quest's state has changed. Process-wide, like the game
		// events: the simulators that listen are built before this one.
		inline static Event<> ChangedEvent;

		// The money objectives of the active quests follow the player's money.
		virtual void RefreshMinMoneyObjectives(int32_t /*money*/) {}
		// Set while a quest's progress is being presented on screen.
		bool presenting = false;

		// The moves the game's scripts, conversations and the testers' menu
		// ask for. Present is false from the testers' menu: no notices.
		virtual void UnlockQuest(const mapped_const_string_ref& /*quest*/) {}
		virtual void BeginQuest(const mapped_const_string_ref& /*quest*/, bool /*present*/) {}
		// Completes the quest; objective names the one whose completion caused
		// it, empty otherwise.
		virtual void AdvanceQuest(const mapped_const_string_ref& /*quest*/, bool /*present*/,
			const mapped_const_string_ref& /*objective*/)
		{
		}
		// The objective's progress plus the amount (SetObjectiveProgress's clamp).
		virtual void AddObjectiveProgress(const mapped_const_string_ref& /*quest*/,
			const mapped_const_string_ref& /*objective*/, int32_t /*amount*/)
		{
		}
		// Clamped to 0 .. the objective's "Count".
		virtual void SetObjectiveProgress(const mapped_const_string_ref& /*quest*/,
			const mapped_const_string_ref& /*objective*/, int32_t /*value*/)
		{
		}

		// The one-shot "quests" of "game cheats": the testers' quest board in
		// the game's debug-menu slot.
		void ProcessDebugSwitches();
		struct DebugSwitches
		{
			uint8_t quests = 0;
		} debugSwitches;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
