/*
 * Fills a name-to-font table from a folder's list file, fetching each font through the asset
 * handler, and answers lookups by name from that table.
 */
#include "Common/Graphics/FontSet.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/Font.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Timer.h"
#include "Posix/Engine/FileHandler.h"

#include <vector>

namespace vek
{
	void FontSet::Load(const std::string& folder, AssetHandler& handler)
	{
		const std::string path = JoinPath(const_string_range(folder), const_string_range("fonts.txt"));
		std::vector<std::string> lines;
		// An empty list is treated like a missing one.
		if (ReadTextFileLines(path, lines, FileHandler::RootPath::Bundle, false) <= 0)
		{
			VEK_LOG_ERROR("No fonts available in " << path);
			return;
		}
		const double start = GetElapsedSeconds();
		for (std::string& line : lines)
		{
			if (line.empty())
				continue;
			RemoveExtension(line);
			AddFont(line, handler);
		}
		// The count is that of the whole set, so a name listed twice counts once and fonts added
		// earlier are included.
		VEK_LOG_INFO("Loaded " << fonts_.size() << " fonts in set " << folder << " in " << GetElapsedSeconds() - start
							   << "s");
	}

	void FontSet::AddFont(const std::string& name, AssetHandler& handler)
	{
		fonts_[name] = handler.Get<Font>(InternStdString(name));
	}

	Font* FontSet::GetFont(const std::string& name) const
	{
		const auto found = fonts_.find(name);
		// The set keeps ownership; callers get a plain pointer.
		return found != fonts_.end() ? found->second.get() : nullptr;
	}
}
