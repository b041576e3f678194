#include "Common/Audio/Playback/SoundFile.h"

#include "Common/Audio/Playback/OggFile.h"
#include "Common/Audio/Playback/WavFile.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Posix/Engine/FileHandler.h"

#include <array>

namespace vek
{
	namespace
	{
		constexpr std::array<const char*, 2> KnownExtensions = {"wav", "ogg"};
	}

	std::shared_ptr<SoundFile> SoundFile::Create(const std::string& requested)
	{
		std::string path = requested;
		std::string extension = GetExtension(path).ToStdString();
		if (extension.empty() && !path.empty())
		{
			for (const char* known : KnownExtensions)
			{
				if (FileHandler::FileExists(FileHandler::RootPath::Bundle, path + "." + known))
				{
					extension = known;
					break;
				}
			}
			path += "." + extension;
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
