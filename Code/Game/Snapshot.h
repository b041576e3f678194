#pragma once

#include "Common/Script/ScriptGraphState.h"
#include "Common/Shared/SharedByteArray.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	class GameWorld;
	class InputArchive;
	class LevelState;
	class OutputArchive;
	class Persistent;
	class SimulatorCollection;

	// An image of a running level and the player's state in memory: a
	// quick save (kind 0, also written to the file "snapshot.arc") or a
	// checkpoint (kind 1, kept in memory and restored when the player dies).
	// Its bytes are one archive: the persistent part ("Head" and "Pent" for a
	// quick save, the checkpoint state for a checkpoint), then from the level
	// offset on the level's runtime state and its "ENTS" section.
	//
	// The restores throw InputArchive::CorruptData on damaged bytes; the
	// file reader logs and returns false. Main thread only.
	class Snapshot
	{
	public:
		enum Kind : int32_t
		{
			QuickSave = 0,
			Checkpoint = 1,
		};

		// Something was taken or read.
		bool HasData() const { return data != nullptr && size > 0; }

		void TakeQuickSave(GameWorld& world, SimulatorCollection& simulators);
		void TakeCheckpoint(GameWorld& world, SimulatorCollection& simulators);
		// The 9-byte head (kind, size and level offset, little-endian), then
		// the data, through the file handler's safe write without a backup
		// (relative to the save folder). True when the file was written;
		// failures are logged by the file handler.
		bool WriteToFile(const std::string& fileName) const;
		// A file that cannot be read logs ERROR "Failed to read snapshot from
		// file: <name>"; one shorter than its head, or than the size its head
		// states, is not usable. Either way the data is cleared and the result
		// is false; the stated size is checked before anything is allocated.
		bool ReadFromFile(const std::string& fileName);
		// Kind 0 reads "Head" and "Pent", kind 1 the checkpoint state, any
		// other kind nothing. Fields the part does not hold keep their values.
		void RestorePersistent(Persistent& persistent) const;
		// The level's runtime state, the static bodies of its solid
		// rectangles, its entities, and the forced check of the level's
		// completion. Gives back what the level's script kept, for the graph
		// the level start builds again (null when the snapshot holds none).
		std::unique_ptr<ScriptGraphState> RestoreLevel(SimulatorCollection& simulators, LevelState& level) const;

		int32_t kind = QuickSave;
		// Null while the snapshot holds nothing.
		SharedByteArray data;
		uint32_t size = 0;
		// Where the level part begins in data.
		uint32_t levelOffset = 0;

	private:
		void Take(GameWorld& world, SimulatorCollection& simulators, int32_t takenKind);
		void Clear();
	};
}
