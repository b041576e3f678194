#include "Game/Snapshot.h"

namespace vek
{
	void Snapshot::TakeQuickSave(GameWorld&, SimulatorCollection&) {}

	void Snapshot::TakeCheckpoint(GameWorld&, SimulatorCollection&) {}

	bool Snapshot::WriteToFile(const std::string&) const
	{
		return false;
	}

	bool Snapshot::ReadFromFile(const std::string&)
	{
		return false;
	}

	void Snapshot::RestorePersistent(Persistent&) const {}

	void Snapshot::RestoreLevel(SimulatorCollection&, LevelState&) const {}
}
