#pragma once

#include <filesystem>

// The waystation's pictures: the parts of the archivist, the porters and
// the rolled map on the podium, and the hall's generator, the hollow's
// crystal and its critter, in the characters' and props' shaded and
// outlined look. False, with a message, when a file cannot be written.
bool WriteWaystationPictures(const std::filesystem::path& bundle);
