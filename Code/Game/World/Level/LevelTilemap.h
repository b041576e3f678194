#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/World/Patchset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Tileset;

	// One patch layer that went into a level-wide tile layer: the birth
	// simulation creates that layer's entities at its place, the depth of a
	// tile comes from the patch entry that covers it.
	struct LayerSource
	{
		// The level definition's patch entry; it lives as long as the definition.
		const LevelDefinition::Patch* entry = nullptr;
		std::shared_ptr<const Patchset::Layer> layer;
		// The layer's top-left tile in the level.
		iVector2 position{0, 0};
		// The whole patch in the level, in tiles.
		iRect patchRect{};
		std::string name;
	};

	// One level-wide tile layer: 16-bit cells whose low 10 bits index the
	// tiles of the layer's tileset (bit 0x0800 mirrors left-right, 0x1000
	// top-bottom, 0x2000 and 0x4000 mark hidden areas). Shared by the level's
	// tile map and whoever draws or simulates it; made zeroed.
	struct TilemapLayer
	{
		TilemapLayer() = default;
		TilemapLayer(const TilemapLayer&) = delete;
		TilemapLayer& operator=(const TilemapLayer&) = delete;

		float depth = 0.0f;
		// The layer's top-left tile in the level.
		int32_t x = 0;
		int32_t y = 0;
		int32_t width = 0;
		int32_t height = 0;
		// Null for a layer without tiles.
		std::shared_ptr<Tileset> tileset;
		// width × height cells, row by row; null for a layer without tiles.
		std::unique_ptr<uint16_t[]> cells;
		// The patch layers it was made from, in the order they were merged.
		std::vector<LayerSource> sources;
		// The tile index that fills cells no patch wrote; 0 for none.
		int32_t filler = 0;
	};

	// A camera-limit line: the camera keeps to its side.
	struct CameraLimit
	{
		std::string name;
		// World units.
		fpVector2 from{0.0f, 0.0f};
		fpVector2 to{0.0f, 0.0f};
		// Bit 0: a hard limit (the level edges' are); bit 1: made from a patch
		// shape; bit 2: only on small screens.
		int32_t flags = 0;
		// The view went behind the limit; it does not push until the view is
		// clear of it again.
		uint8_t crossed = 0;
		// Just let go of after a crossing: no push until the view stops
		// touching the limit.
		uint8_t released = 0;
		// Cleared for a limit that starts switched off.
		uint8_t enabled = 1;
		// Set when a script switches the limit; the camera glides instead of
		// jumping and clears it.
		uint8_t changed = 0;
		// How deep the limit's area reaches behind its line, in world units.
		float extent = 0.0f;
	};

	// The tile map the level generator builds from the level's patches: it
	// fills a record of this form and copies it over the level state's one.
	struct LevelTilemap
	{
		// The foreground tile offset of the first placed patch.
		iVector2 origin{0, 0};
		std::vector<CameraLimit> cameraLimits;
		// Rectangles in world units that the level's patches mark: solid areas,
		// and the areas random teleports must not overlap.
		std::vector<fpRect> solidRects;
		std::vector<fpRect> noTeleportRects;
		// The ordinary tile layers in the order the generator adds them; the
		// level, collision, liquid, movement and spawning code read them.
		std::vector<std::shared_ptr<TilemapLayer>> layers;
		std::vector<std::shared_ptr<TilemapLayer>> overlays;
		// One per overlay, in the same order: a tile row to the indices of the
		// overlay's entities whose bounds centre lies in that row.
		std::vector<HashMapRH<int32_t, std::vector<int32_t>>> overlayEntities;
		// The index in layers of the layer of depth 0, whose size is the
		// level's size in tiles; -1 while there is none.
		int32_t foregroundIndex = -1;
		// The generator leaves it empty.
		HashMapRH<int32_t, int32_t> spareMap{1.0f, 11};
		// The definition of the generated level; not owned.
		const LevelDefinition* definition = nullptr;
	};
}
