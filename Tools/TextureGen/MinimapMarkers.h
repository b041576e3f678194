#pragma once

#include <filesystem>

// The minimap's markers ("Textures/Minimap/marker_*"): small badges for the
// player, the buddy, people, doors and tubes, each a symbol in a colour of
// its own on a dark disc so that it reads over open ground and rock alike.
// False, with a message, when a file cannot be written.
bool WriteMinimapMarkers(const std::filesystem::path& bundle);
