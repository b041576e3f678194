#pragma once

#include <cstdint>
#include <string>

namespace vek
{
	class GameWorld;
	class LevelState;
	class Persistent;
	class SimulatorCollection;

	// An image of a running level and the player's state in memory: a
	// quick save (kind 0, also written to a file) or a checkpoint (kind 1,
	// kept in memory and restored when the player dies). So far the record
	// and its operations, which take and give back nothing yet.
	class Snapshot
	{
	public:
		enum Kind : int32_t
		{
			QuickSave = 0,
			Checkpoint = 1,
		};

		bool HasData() const { return hasData; }

		void TakeQuickSave(GameWorld& world, SimulatorCollection& simulators);
		void TakeCheckpoint(GameWorld& world, SimulatorCollection& simulators);
		// True when the file was written (relative to the save folder).
		bool WriteToFile(const std::string& fileName) const;
		// True when the file was read.
		bool ReadFromFile(const std::string& fileName);
		void RestorePersistent(Persistent& persistent) const;
		void RestoreLevel(SimulatorCollection& simulators, LevelState& level) const;

		int32_t kind = QuickSave;
		// Something was taken or read.
		bool hasData = false;
	};
}
