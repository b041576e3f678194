#pragma once

#include "Common/Engine/Asset.h"

namespace vek
{
	// The decorative pieces drawn along the edges of a tileset's solid tiles, an
	// asset named "Tiles/" + the folder of the pieces. Tilesets hold one per
	// Fringe element. So far it only takes its place in the cache: it loads no
	// pieces yet, and counts as loaded at once.
	class FringeSet : public Asset
	{
	public:
		void Load(AssetHandler& handler) override;
		void Reload(AssetHandler& handler, const ChangedFileSet& changes) override;
	};
}
