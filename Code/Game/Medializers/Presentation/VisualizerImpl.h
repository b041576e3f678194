#pragma once

#include "Common/Graphics/TileTools.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/BloomParameters.h"
#include "Game/Definitions/EnvironmentDefinition.h"
#include "Game/Medializers/FrameView.h"
#include "Game/Medializers/Visualizer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class ByteGrid;
	class GameWorld;
	class LightOverlayEffect2;
	class LightOverlayEffect2AO;
	class QuadBatch;
	struct RenderTarget;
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

	// One backdrop layer of an environment whose picture loaded.
	struct LoadedBackdropLayer
	{
		Texture texture;
		// The layer's record in the environment's definition.
		const EnvironmentDefinition::Backdrop* backdrop = nullptr;
	};

	// One environment of the level, in the order the level lists them.
	struct LoadedEnvironment
	{
		// Never null: a name the table lacks gives its fallback record.
		const EnvironmentDefinition* definition = nullptr;
		std::vector<LoadedBackdropLayer> backdropLayers;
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
		// The light buffer of the frame, asked for by every preparation (on
		// the main thread, with the context). An empty function, or one that
		// returns null, means there is none.
		using LightBufferSource = std::function<RenderTarget*()>;

		explicit VisualizerImpl(const std::shared_ptr<GameComponents>& components,
			LightBufferSource getLightBuffer = {});
		~VisualizerImpl() override;

		void EnterLevel() override;
		// The camera, the world particles, the light buffer, the bloom and
		// occlusion values of the environments in force, and the draw list.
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

		// The environment at the level's current index and the one it blends
		// towards (at its partner index, weighted by the blend); null for an
		// index outside the level's environments.
		const LoadedEnvironment* GetEnvironmentA() const;
		const LoadedEnvironment* GetEnvironmentB() const;

		GameWorld* world = nullptr;
		// Null when the asset cache holds none (tests without textures).
		TextureHandler* textureHandler = nullptr;
		double totalTime = 0.0;
		std::vector<std::shared_ptr<VisualTileMapLayer>> layers;
		// The frame's light buffer, not owned; null without a source.
		RenderTarget* lightMap = nullptr;
		// The lit world, made when the level is entered; it reads the light
		// buffer.
		std::unique_ptr<LightOverlayEffect2> lightOverlay;
		Texture lightTileTexture;
		std::vector<TileCoords> veinTextures;
		FrameView view;
		// The frame's steps: its time, the total and the view.
		FrameValues frameValues;
		std::vector<DrawItem> drawList;
		bool lightingEnabled = false;
		bool occlusionEnabled = false;
		// The largest depth of any tile layer or loaded backdrop layer.
		float deepestDepth = 0.0f;
		std::vector<LoadedEnvironment> environments;
		// The frame's blend of the two environments' bloom, for the
		// post-processing of the scene, which may take it.
		BloomParameters bloomSettings;
		bool bloomAllowed = false;
		// Made when the level is entered; without it there is no occlusion.
		std::unique_ptr<LightOverlayEffect2AO> occlusionEffect;
		bool occlusionAllowed = false;

	private:
		void SetUpLevel();
		void LoadEnvironments();
		void LoadEnvironment(const EnvironmentDefinition& definition);
		// Environment A's definition; the table's fallback record when the
		// level's index is outside its environments, so the steps that read
		// it never meet a null one.
		const EnvironmentDefinition& GetEnvironmentADefinition() const;
		void UpdateBloomParameters();
		void UpdateOcclusionParameters();
		void GatherDrawList();
		void DrawWorld(DrawContext& frame, QuadBatch& batch);
		void DrawTileLayer(const VisualTileMapLayer& layer, QuadBatch& batch, bool active) const;

		LightBufferSource getLightBuffer_;
		std::map<const Tileset*, std::weak_ptr<RepeatableTileCoordsList>> tileCoordsCache_;
		// Declared last and so dropped first: no hook runs on a visualizer
		// being taken apart.
		std::vector<EventConnection> connections_;
	};
}
