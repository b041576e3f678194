#pragma once

namespace vek
{
	class InputArchive;
	class OutputArchive;
	class Persistent;

	// What a checkpoint keeps of the persistent state: where the player is
	// headed, the gauges, money and experience, and the inventory, upgrade,
	// collectible, collector, quest and conversation chunks. The header, the
	// level data, the teleporters, the doors used and the rest of "Pent" are
	// not in it. The reader throws InputArchive::CorruptData.
	void WriteCheckpointState(const Persistent& persistent, OutputArchive& out);
	void ReadCheckpointState(Persistent& persistent, InputArchive& in);
}
