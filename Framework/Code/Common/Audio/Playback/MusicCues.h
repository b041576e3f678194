#pragma once

#include <string>

namespace vek
{
	// Where the music drivers find a music cue's piece: below "Audio/Music" of
	// the bundle, by the cue's name with the extension the bundle holds
	// ("wav", then "ogg") when the name has none. Returns that bundle path, or
	// empty when the bundle holds no such file, for checks of the bundle's
	// content.
	std::string ResolveMusicCue(const std::string& name);
}
