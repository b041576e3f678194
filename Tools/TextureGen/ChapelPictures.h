#pragma once

#include <filesystem>

// The chapel's pictures: the parts of the acolyte, the bat and the ghost,
// and the crypt's bell, armour, roost, sluice, water and drop shadow, in
// the characters' and props' shaded and outlined look. False, with a
// message, when a file cannot be written.
bool WriteChapelPictures(const std::filesystem::path& bundle);
