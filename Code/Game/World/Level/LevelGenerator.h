#pragma once

#include "Common/Shared/StringPool.h"

namespace vek
{
	class AssetHandler;
	class LevelDefinition;
	struct LevelTilemap;
	class QuestState;

	// Stitches a level's tile map from the patches its definition names: places
	// every patch, at its offset or against a side of another, merges the
	// patches' layers into level-wide layers by depth and tileset, writes the
	// tiles through each layer's palette, fills what no patch covers, marks the
	// hidden areas and adds the level-edge camera limits. Layer filters whose
	// quest rules hold leave layers out.
	//
	// How it fails: a fault that leaves no sound level is an ERROR naming the
	// level or patch, and the given tile map stays as it was; a missing patch,
	// tileset or tile leaves out only that piece with its ERROR. Nothing here
	// throws for bad data or needs the main thread: tilesets come through the
	// asset handler, patchsets through the patch cache.
	class LevelGenerator
	{
	public:
		// Logs INFO "Loading level <name>...", looks the definition up and
		// generates it; ERROR "Could not find level definition: <name>" when
		// there is none. On success the new map replaces the given one.
		static void Generate(AssetHandler* assets, LevelTilemap& level, mapped_const_string_ref levelName,
			const QuestState& quests);
		// The same for a definition at hand, which must outlive the tile map.
		static void Generate(AssetHandler* assets, LevelTilemap& level, const LevelDefinition& definition,
			const QuestState& quests);
	};
}
