#pragma once

#include "Common/Shared/StringPool.h"

namespace vek
{
	class AssetHandler;
	struct LevelTilemap;
	class QuestState;

	// Stitches a level's tile map from the patches its definition names.
	class LevelGenerator
	{
	public:
		// Fills the tile map of the named level; the quest state chooses the
		// patches' variants. Until the stitching is written the map stays as
		// it was: an empty level.
		static void Generate(AssetHandler* assets, LevelTilemap& level, mapped_const_string_ref levelName,
			const QuestState& quests);
	};
}
