#pragma once

#include "Common/Graphics/TileTools.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Medializers/Visualizer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class ByteGrid;
	class GameWorld;
	class QuadBatch;
	class TextureHandler;
	class Tileset;
	struct TilemapLayer;

	// The drawing record of one tile layer of the level.
	struct VisualTileMapLayer
	{
		// The level's layer; owned by the level state, which outlives the
		// visualizer.
		const TilemapLayer* layer = nullptr;
		// The level's flag grid for the active layer, null for the others.
		const ByteGrid* tileFlags = nullptr;
		int32_t layerIndex = 0;
		int32_t priority = -2000;
		bool isActive = false;
		// The pieces of the layer's tileset; empty without a tileset.
		std::shared_ptr<RepeatableTileCoordsList> visual;
	};

	// What the frame draws, in the order it draws it.
	enum class DrawItemKind : int32_t
	{
		TileLayer = 0,
		ActiveTileLayer = 1,
	};

	struct DrawItem
	{
		DrawItemKind kind = DrawItemKind::TileLayer;
		// Larger is farther, drawn first.
		float z = 0.0f;
		// Among equal depths the smaller is drawn first.
		int32_t priority = 0;
		const VisualTileMapLayer* layer = nullptr;
	};

	// The world renderer of one level: built with the level after it was
	// generated (on the worker: it loads textures but makes no GL call), it
	// interpolates the camera once per drawn frame and draws the level's tile
	// layers, farthest first, through a perspective whose picture plane shows
	// exactly the camera's view. Unlit, at full brightness.
	class VisualizerImpl : public Visualizer
	{
	public:
		explicit VisualizerImpl(const std::shared_ptr<GameComponents>& components);
		~VisualizerImpl() override;

		void EnterLevel() override;
		void Prepare(float frameTime, float interpolation) override;
		// Viewport 0 shows the world (with pillar bars when letterboxed),
		// viewport 1 is cleared to transparent black.
		void Draw(DrawContext& view) override;

		// The pieces of the tileset, sliced once and shared by every layer that
		// uses it while any holds them.
		std::shared_ptr<RepeatableTileCoordsList> GetRepeatableTileCoords(const std::shared_ptr<Tileset>& tileset);
		// The layer's tiles (in its own tile coordinates) that the frame's
		// view shows at the layer's depth, widened by margin tiles and clamped
		// to the layer widened by clampMargin tiles; right and bottom
		// exclusive.
		iRect GetVisibleTileRect(const TilemapLayer& layer, int32_t margin, int32_t clampMargin) const;

		// The frame's view: the interpolated visible world rectangle, the
		// distance from which its height spans the field of view, the half
		// angle tangents and the per-depth widening factors.
		struct FrameView
		{
			float x = 0.0f;
			float y = 0.0f;
			float width = 0.0f;
			float height = 0.0f;
			float eyeDistance = 0.0f;
			float tanHalfFovX = 0.0f;
			float tanHalfFovY = 0.0f;
			float parallaxX = 0.0f;
			float parallaxY = 0.0f;
		};

		GameWorld* world = nullptr;
		// Null when the asset cache holds none (tests without textures).
		TextureHandler* textureHandler = nullptr;
		double totalTime = 0.0;
		std::vector<std::shared_ptr<VisualTileMapLayer>> layers;
		Texture lightTileTexture;
		std::vector<TileCoords> veinTextures;
		FrameView view;
		std::vector<DrawItem> drawList;
		bool occlusionAllowed = false;

	private:
		void SetUpLevel();
		void GatherDrawList();
		void DrawWorld(DrawContext& frame, QuadBatch& batch);
		void DrawTileLayer(const VisualTileMapLayer& layer, QuadBatch& batch, bool active) const;

		std::map<const Tileset*, std::weak_ptr<RepeatableTileCoordsList>> tileCoordsCache_;
		// Declared last and so dropped first: no hook runs on a visualizer
		// being taken apart.
		std::vector<EventConnection> connections_;
	};
}
