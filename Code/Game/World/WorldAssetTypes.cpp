/*
 * Registers the tileset, fringe set and level graph classes with the asset handler, each under its
 * class name as text.
 */
#include "Game/World/WorldAssetTypes.h"

#include "Common/Engine/AssetHandler.h"
#include "Game/World/FringeSet.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/Tileset.h"

namespace vek
{
	void RegisterWorldAssetTypes(AssetHandler& handler)
	{
		handler.RegisterAssetType<Tileset>("Tileset");
		handler.RegisterAssetType<FringeSet>("FringeSet");
		handler.RegisterAssetType<LevelGraph>("LevelGraph");
	}
}
