#pragma once

#include <filesystem>

// The chapel's pictures: the tiles of its crypt and its hall, the parts of
// the acolyte, the bat and the ghost, and the crypt's bell, armour, roost,
// sluice, water and drop shadow. False, with a message, when a file cannot
// be written.
bool WriteChapelPictures(const std::filesystem::path& bundle);
