#pragma once

#include "NameUse.h"

#include <vector>

namespace vek
{
	// Appends the names the game's code looks up in the bundle, each with its
	// kind and "code" as the place: the records, effects and texts that the
	// level world, the player and the movement name by constant, and the
	// sprite sets of the front end's screens.
	void CollectCodeNames(std::vector<NameUse>& uses);
}
