#pragma once

namespace vek
{
	class AssetHandler;

	// Makes the level world's assets known to the cache: "Tileset",
	// "FringeSet" and "LevelGraph", none loadable by folder. Called once at
	// start-up; a type already registered (a test's stand-in) keeps its
	// registration.
	void RegisterWorldAssetTypes(AssetHandler& handler);
}
