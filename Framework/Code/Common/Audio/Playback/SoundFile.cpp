#include "Common/Audio/Playback/SoundFile.h"

#include "Common/Audio/Playback/OggFile.h"
#include "Common/Audio/Playback/WavFile.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vek
{
	namespace
	{
		constexpr std::array<const char*, 2> KnownExtensions = {"wav", "ogg"};
	}

	std::uint32_t SoundFile::BeginRead(std::uint32_t count, bool loop, std::uint32_t remaining, SharedByteArray& buffer)
	{
		count = std::min<std::uint32_t>(count, std::numeric_limits<std::int32_t>::max());
		// The buffer holds the whole count asked for, not only what is left of
		// this pass, so that the caller may read that count into it again.
		if (count != 0 && !buffer)
			buffer = SharedByteArray(new unsigned char[count]);
		return loop ? count : std::min(count, remaining);
	}

	std::string SoundFile::ResolvePath(const std::string& path)
	{
		if (path.empty() || !GetExtension(path).empty())
			return path;
		for (const char* known : KnownExtensions)
		{
			const std::string candidate = path + "." + known;
			if (FileHandler::FileExists(FileHandler::RootPath::Bundle, candidate))
				return candidate;
		}
		return path + ".";
	}

	std::shared_ptr<SoundFile> SoundFile::Create(const std::string& requested)
	{
		const std::string path = ResolvePath(requested);
		// A name without an extension that found no file is missing, not of an
		// unknown kind.
		const std::string extension = GetExtension(path).ToStdString();
		if (extension.empty() && !requested.empty() && GetExtension(requested).empty())
		{
			VEK_LOG_ERROR("Missing sound file " << requested << ": no such file (looked for .wav and .ogg)");
			return nullptr;
		}
		std::shared_ptr<SoundFile> file;
		if (extension == "wav")
			file = std::make_shared<WavFile>();
		else if (extension == "ogg")
			file = std::make_shared<OggFile>();
		else
		{
			VEK_LOG_ERROR("Missing or unknown sound file extension '" << extension << "' in filename " << path);
			return nullptr;
		}
		if (!file->Open(path))
			return nullptr;
		return file;
	}
}
