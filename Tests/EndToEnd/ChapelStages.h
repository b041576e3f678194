#pragma once

#include "ProgramDriver.h"
#include "Stages.h"

#include <string>
#include <vector>

// The crypt under the chapel as a player crosses it: in from the hub, along
// the nave past its acolytes, bats, bell and armour, through the pool and
// the shaft, up out of the gallery's flood to the sluice, and out through
// its far door into the chapel's hall; later back through it to the hub.
// Each stage leaves the driver failed, naming the stage, when what it waits
// for never comes, and checks what the crypt must show on the way.
namespace vek::test
{
	// The crypt's name and its tiles' colours in the driver's bundle.
	extern const char* const ChapelCrypt;
	std::vector<Hsv> CryptTileColours(const ProgramDriver& driver);

	// From the hub through its door "to_chapel" to the crypt's far door and
	// through it into the chapel's hall. False after a failure.
	bool CrossTheCrypt(ProgramDriver& driver, const std::string& hub, const std::vector<Hsv>& cryptTiles);

	// From the chapel's hall back down into the crypt, seen as it was left
	// (the bell without its ghost, the roost shut, the gallery dry), and
	// across it through its door into the hub. False after a failure.
	bool BackThroughTheCrypt(ProgramDriver& driver, const std::string& hub);
}
