#pragma once

#include "ProgramDriver.h"
#include "Stages.h"

#include <string>
#include <vector>

// The crypt under the chapel as a player crosses it: in from the hub, along
// the nave past its acolytes, bats, bell and armour, through the pool and
// the shaft, up out of the gallery's flood to the sluice, and out through
// its far door into the chapel's hall; later back through it to the hub,
// and in again from the hub and out.
// Each stage leaves the driver failed, naming the stage, when what it waits
// for never comes, and checks what the crypt must show on the way.
namespace vek::test
{
	// The crypt's name and its tiles' colours in the driver's bundle.
	extern const char* const ChapelCrypt;
	// The marks of the recording the crossing leaves (ProgramDriver::WaveAt):
	// the arrival in the crypt and the possessed bell's ringing.
	inline const std::string InTheCrypt = "in the crypt, its tiles in view";
	inline const std::string BellRings = "the bell rings";
	std::vector<Hsv> CryptTileColours(const ProgramDriver& driver);

	// From the hub through its door "to_chapel" to the crypt's far door and
	// through it into the chapel's hall. False after a failure.
	bool CrossTheCrypt(ProgramDriver& driver, const std::string& hub, const std::vector<Hsv>& cryptTiles);

	// From the chapel's hall back down into the crypt, seen as it was left
	// (the bell without its ghost, the roost shut, the gallery dry), and
	// across it through its door into the hub, the hub's save heard for
	// SeeTheSave. False after a failure.
	bool BackThroughTheCrypt(ProgramDriver& driver, const std::string& hub);
	// From the hub into the crypt once more, seen as it was left, to the
	// gallery and back into the hub, its save heard. False after a failure.
	bool IntoTheCryptAndBack(ProgramDriver& driver, const std::string& hub);
}
