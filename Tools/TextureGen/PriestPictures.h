#pragma once

#include <filesystem>

// The chapel arena's pictures: the parts of the Priest's rigid character
// ("Characters/priest_*.png"), painted in the characters' shaded and
// outlined look. False, with a message, when a file cannot be written.
bool WritePriestPictures(const std::filesystem::path& bundle);
