#pragma once

#include <filesystem>

// The chapel arena's pictures: the parts of the Priest's rigid character
// ("Characters/priest_*.png") and the tiles of the arena's tileset
// ("Tiles/chapel_arena/"), drawn in code like the rest of the generator's.
bool WritePriestPictures(const std::filesystem::path& bundle);
