/*
 * Turns a music cue's name into its bundle path through the sound-file resolver, then checks that
 * the file is there.
 */
#include "Common/Audio/Playback/MusicCues.h"

#include "Common/Audio/Playback/SoundFile.h"
#include "Common/Shared/Path.h"
#include "Posix/Engine/FileHandler.h"

namespace vek
{
	std::string ResolveMusicCue(const std::string& name)
	{
		if (name.empty())
			return {};
		const std::string path = SoundFile::ResolvePath(JoinPath(JoinPath("Audio", "Music"), name));
		return FileHandler::FileExists(FileHandler::RootPath::Bundle, path) ? path : std::string();
	}
}
