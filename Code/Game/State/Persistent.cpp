#include "Game/State/Persistent.h"

namespace vek
{
	PersistentLevelData& Persistent::GetLevelData(const std::string& levelName)
	{
		std::shared_ptr<PersistentLevelData>& data = levelData[levelName];
		if (!data)
			data = std::make_shared<PersistentLevelData>();
		return *data;
	}

	PersistentLevelData* Persistent::FindLevelData(const std::string& levelName) const
	{
		const auto found = levelData.find(levelName);
		return found == levelData.end() ? nullptr : found->second.get();
	}
}
