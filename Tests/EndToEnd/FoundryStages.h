#pragma once

#include "ProgramDriver.h"
#include "Stages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The foundry east of the town as a player crosses it, west to east: in
// from the hub, through the yard's sandstorm to the hall's lever and gate,
// the hook taken from its podium and thrown over the chasm, the belts and
// crushers, and the rubble before the furnace's door broken; then out
// through the door into the Colossus's arena. One stage per part of the
// foundry, each starting where the one before left the player; each leaves
// the driver failed, naming what it waited for, when that never came.
namespace vek::test
{
	extern const char* const FoundryWorks;
	extern const char* const ColossusArena;
	// The marks of the recording (ProgramDriver::WaveAt).
	inline const std::string InTheFoundry = "in the foundry, its tiles in view";
	inline const std::string InTheFoundryCalm = "east through the calm past the chasm";

	// What the foundry's devices were left as, read on the main thread; none
	// outside the foundry.
	struct FoundryView
	{
		bool gateOpen = false;
		bool beltOn = true;
		float beltSpeedFactor = 1.0f;
		bool podiumUsed = false;
		int podiumFronts = 0;
		int rubble = 0;
		bool doorUnblocked = false;
		int crushers = 0;
	};
	std::optional<FoundryView> ReadFoundry();
	// "" when the foundry shows what it was left as, else what differs.
	std::string CompareFoundries(const FoundryView& left, const FoundryView& now);

	// From the hub through its door "to_foundry", the foundry's tiles in
	// view. False after a failure.
	bool IntoTheFoundry(ProgramDriver& d, const std::string& hub, const std::vector<Hsv>& foundryTiles);
	// The yard: through the sandstorm, its sand over the view, up to the
	// hall's lever, which opens the gate. The walk's pace into the wind, in
	// units a second, for ThroughTheBelts.
	bool ThroughTheYard(ProgramDriver& d, float& windPace);
	// The hall: through the open gate to the podium, whose hook is taken,
	// and over the chasm with a run, a jump and the hook thrown at the rock
	// over its far side.
	bool ThroughTheHall(ProgramDriver& d);
	// The belts: carried by the slow belt, which its lever stops; under the
	// crushers while they are drawn up, the near one lured down first; off
	// the fast belt's end over the pit. The walk in the calm is slower in
	// the yard's wind than here.
	bool ThroughTheBelts(ProgramDriver& d, float windPace);
	// The furnace's door: its rubble broken with the pickaxe, which clears
	// the quest's door objective.
	bool ClearTheFurnaceDoor(ProgramDriver& d);
	// Through the cleared door into the Colossus's arena, its tiles in view.
	bool IntoTheArena(ProgramDriver& d, const std::vector<Hsv>& arenaTiles);
}
