#pragma once

#include "ProgramDriver.h"

#include <string>

// The challenge cave below the ore cave, as a player takes it: dug down to
// its door, down again to its goal, and home to the town through the door in
// the pit past the goal. Each stage leaves the driver failed, naming the
// stage, when its goal never came.
namespace vek::test
{
	// From the hub into the ore cave, down its rooms (the floor between them
	// dug through with the pickaxe) to the door into the challenge cave and
	// through it, then down to the goal, until the objective list marks the
	// main quest's "clear_trial_cave" done. False after a failure.
	bool ClearTheTrialCave(ProgramDriver& driver, const std::string& hub);
	// Its two halves: from the hub through the challenge cave's door, and
	// from there down into its goal.
	bool IntoTheTrialCave(ProgramDriver& driver, const std::string& hub);
	bool DownToTheTrialGoal(ProgramDriver& driver);

	// From the challenge cave's goal over its floor's right edge into the
	// pit, and through the pit's "trial_exit" into the hub. False after a
	// failure.
	bool HomeFromTheTrial(ProgramDriver& driver, const std::string& hub);
}
