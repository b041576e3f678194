#pragma once

#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/World/Level/LevelState.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class Random;

	// Scatters a fresh level's embedded resources over its solid foreground
	// tiles: per patch and depth tier a share of the candidate tiles that
	// grows with depth, drawn from the level's resource group; then the
	// resources the level places by hand; then every placeholder becomes the
	// resource of its group nearest to its tile's depth, and markers that hold
	// nothing get the empty name, which the caller drops. No state of its own.
	//
	// Random numbers come from a generator of one run, seeded from two outputs
	// of the program-wide one, so a run advances the program-wide generator by
	// exactly two outputs and a seeded run repeats. Bad data is a WARNING and
	// that piece is left out; nothing throws, nothing needs the main thread.
	class EmbeddedGenerator
	{
	public:
		// A resource and the size of the cluster it grows to.
		struct Resource
		{
			mapped_const_string_ref name;
			int32_t clusterSize = 0;
		};

		static void Generate(const LevelTilemap& level, EmbeddedTileMap& embedded);

		// The tile is not taken yet, lies inside the foreground layer, and its
		// tileset tile is both Solid and CanEmbed.
		static bool CanEmbed(const TilemapLayer& foreground, const EmbeddedTileMap& embedded, iVector2 tile);

		// Sets the resource at the tile (unchecked), then grows the cluster one
		// 4-neighbour per step that CanEmbed, clusterSize − 1 steps. An unknown
		// entity, or one without an embedded component, is a WARNING and places
		// nothing.
		static void PlaceEmbedded(const TilemapLayer& foreground, iVector2 tile, const Resource& resource,
			Random& random, EmbeddedTileMap& embedded);

		// For i from 0: swaps element i with element i + a random index below
		// n − i.
		static void ShuffleTiles(std::vector<iVector2>& tiles, Random& random);
	};
}
