/*
 * Generate reads none of its arguments and leaves the tile map untouched.
 */
#include "Game/World/LevelGenerator.h"

namespace vek
{
	void LevelGenerator::Generate(AssetHandler*, LevelTilemap&, mapped_const_string_ref, const QuestState&) {}
}
