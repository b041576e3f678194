#pragma once

#include "ProgramDriver.h"

#include <string>

// The challenge cave below the ore cave, as a player takes it: dug down to
// its door, down again to its goal, and home to the town the quickest way a
// player has from that deep. Each stage starts where the one before ended
// and leaves the driver failed, naming the stage, when its goal never came.
namespace vek::test
{
	// From the hub into the ore cave, down its rooms (the floor between them
	// dug through with the pickaxe) to the door into the challenge cave and
	// through it, then down to the goal, until the objective list marks the
	// main quest's "clear_trial_cave" done. False after a failure.
	bool ClearTheTrialCave(ProgramDriver& driver, const std::string& hub);

	// From deep in a cave back to the hub: the system screen's
	// self-destruct, its question answered "yes", the death's notice taken,
	// into the hub where the game starts again.
	bool SelfDestructBackToTheHub(ProgramDriver& driver, const std::string& hub);
}
