#include "Game/Medializers/Presentation/VisualizerImpl.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/Level/LevelState.h"
#include "Game/World/Tileset.h"
#include "OpenGL/Graphics/QuadBatch.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		// Bits of a tile code and of the flag grid that the tile layers read.
		constexpr uint16_t CodeIndexMask = 0x03FF;
		constexpr uint16_t CodeMirrorX = 0x0800;
		constexpr uint16_t CodeMirrorY = 0x1000;
		constexpr uint8_t FlagSolid = 0x01;
		// The outside code fills this many tiles beyond a layer's edges.
		constexpr int32_t OutsideMargin = 1000;

		float Lerp(float a, float b, float t) { return a + (b - a) * t; }

		bool SettingOn(const char* name)
		{
			SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->GetBool(name);
		}
	}

	VisualizerImpl::VisualizerImpl(const std::shared_ptr<GameComponents>& components) : Visualizer(components)
	{
		world = components ? components->world : nullptr;
		if (components && components->assetHandler)
			textureHandler = dynamic_cast<TextureHandler*>(components->assetHandler->GetTextureCache());

		// Declared for a debug front end; each reads as off.
		for (const char* name : {"hideDecals", "showObjectBBs", "showDecalBBs", "hideLights", "showLights", "hideFow",
				 "hideTiles", "hideFringes", "showFringeUpdates", "hideParticles", "hideCombined", "oldCombineLights",
				 "debugCombineLights", "showParticleInfo", "showParticleBBs", "showDrawCounts",
				 "showTileCoordinates", "hideBg", "hideDropShadows", "showTextureTree", "hideAO", "disableDepthPass",
				 "showDepthTexture", "hideHealthBars"})
			(void)DebugSwitchKey(DebugSwitchKey::Toggle, name, "visualizer");
		occlusionAllowed = SettingOn("Visualizer.EnableAO");
		// Whichever setting changed, the switch is read again.
		if (SettingsHandler* settings = SettingsHandler::Instance())
			connections_.push_back(settings->OnSettingChanged.Connect(
				[this](const std::string&, const Variant&, const Variant&) {
					occlusionAllowed = SettingOn("Visualizer.EnableAO");
				}));

		if (textureHandler)
		{
			lightTileTexture = textureHandler->LoadTexture("Textures/Lights/lighttile7a");
			for (int i = 1; i <= 6; ++i)
			{
				TileCoords& vein = veinTextures.emplace_back();
				LoadTileCoords(vein, "Textures/TileVeins/vein_" + std::to_string(i), *textureHandler);
			}
		}
		SetUpLevel();
	}

	VisualizerImpl::~VisualizerImpl() = default;

	void VisualizerImpl::SetUpLevel()
	{
		if (!world)
			return;
		const LevelState& level = world->levelState;
		const auto& tileLayers = level.level.layers;
		layers.resize(tileLayers.size());
		for (size_t i = 0; i < tileLayers.size(); ++i)
		{
			auto record = std::make_shared<VisualTileMapLayer>();
			record->layer = tileLayers[i].get();
			record->layerIndex = static_cast<int32_t>(i);
			record->isActive = static_cast<int32_t>(i) == level.level.foregroundIndex;
			record->tileFlags = record->isActive ? &level.tileFlags : nullptr;
			if (record->layer && record->layer->tileset)
				record->visual = GetRepeatableTileCoords(record->layer->tileset);
			layers[i] = std::move(record);
		}
	}

	std::shared_ptr<RepeatableTileCoordsList> VisualizerImpl::GetRepeatableTileCoords(
		const std::shared_ptr<Tileset>& tileset)
	{
		if (!tileset)
			return nullptr;
		std::weak_ptr<RepeatableTileCoordsList>& cached = tileCoordsCache_[tileset.get()];
		if (std::shared_ptr<RepeatableTileCoordsList> list = cached.lock())
			return list;
		auto list = std::make_shared<RepeatableTileCoordsList>();
		list->entries.reserve(tileset->tiles.size());
		for (const TilesetTile& tile : tileset->tiles)
		{
			if (textureHandler)
				SliceTileTexture(*list, tile.file, *textureHandler);
			else
				SliceTileTexture(*list, tile.file, Texture());
		}
		cached = list;
		return list;
	}

	void VisualizerImpl::EnterLevel() {}

	void VisualizerImpl::Prepare(float frameTime, float interpolation)
	{
		totalTime += frameTime;
		if (!world)
			return;
		const LevelState::CameraViews& views = world->levelState.cameraViews;
		const LevelState::CameraView& p = views.previousView;
		const LevelState::CameraView& c = views.currentView;
		const float t = interpolation;
		view.x = Lerp(p.origin.x, c.origin.x, t);
		view.y = Lerp(p.origin.y, c.origin.y, t);
		view.width = Lerp(p.size.x, c.size.x, t);
		view.height = Lerp(p.size.y, c.size.y, t);
		// In double, rounded once.
		const float fov = static_cast<float>(
			double(p.fieldOfView) + (double(c.fieldOfView) - double(p.fieldOfView)) * double(t));
		view.tanHalfFovY = std::tan(fov * 0.5f);
		view.tanHalfFovX = view.height > 0.0f ? view.tanHalfFovY * (view.width / view.height) : 0.0f;
		view.eyeDistance = view.height * 0.5f / view.tanHalfFovY;
		view.parallaxX = view.tanHalfFovX;
		view.parallaxY = view.tanHalfFovY;
		GatherDrawList();
	}

	void VisualizerImpl::GatherDrawList()
	{
		drawList.clear();
		for (const std::shared_ptr<VisualTileMapLayer>& record : layers)
		{
			if (!record || !record->layer || !record->visual)
				continue;
			DrawItem& item = drawList.emplace_back();
			item.kind = record->isActive ? DrawItemKind::ActiveTileLayer : DrawItemKind::TileLayer;
			item.z = record->isActive ? 0.0f : record->layer->depth;
			item.priority = record->priority;
			item.layer = record.get();
		}
		// Far first; equal depths by priority; otherwise the gathering order.
		std::stable_sort(drawList.begin(), drawList.end(), [](const DrawItem& a, const DrawItem& b) {
			if (a.z != b.z)
				return a.z > b.z;
			return a.priority < b.priority;
		});
	}

	iRect VisualizerImpl::GetVisibleTileRect(const TilemapLayer& layer, int32_t margin, int32_t clampMargin) const
	{
		const float p = layer.depth;
		const float left = view.x - p * view.tanHalfFovX;
		const float right = view.x + view.width + p * view.tanHalfFovX;
		const float top = view.y - p * view.tanHalfFovY;
		const float bottom = view.y + view.height + p * view.tanHalfFovY;
		const float ox = TileSize * static_cast<float>(layer.x);
		const float oy = TileSize * static_cast<float>(layer.y);
		// Computed wide and clamped before narrowing, so a far view cannot overflow.
		const auto index = [](float value) { return static_cast<int64_t>(std::floor(value)); };
		int64_t x0 = index((left - ox) / TileSize) - margin;
		int64_t y0 = index((top - oy) / TileSize) - margin;
		int64_t x1 = index((right - ox) / TileSize + 1.0f) + margin;
		int64_t y1 = index((bottom - oy) / TileSize + 1.0f) + margin;
		const int64_t lowest = -int64_t{clampMargin};
		x0 = std::clamp<int64_t>(x0, lowest, int64_t{layer.width} + clampMargin);
		x1 = std::clamp<int64_t>(x1, lowest, int64_t{layer.width} + clampMargin);
		y0 = std::clamp<int64_t>(y0, lowest, int64_t{layer.height} + clampMargin);
		y1 = std::clamp<int64_t>(y1, lowest, int64_t{layer.height} + clampMargin);
		return {static_cast<int32_t>(std::min(x0, x1)), static_cast<int32_t>(std::min(y0, y1)),
			static_cast<int32_t>(x1 > x0 ? x1 - x0 : x0 - x1), static_cast<int32_t>(y1 > y0 ? y1 - y0 : y0 - y1)};
	}

	void VisualizerImpl::Draw(DrawContext& frame)
	{
		const Viewport viewport = frame.GetViewport();
		if (frame.viewIndex == 1 && frame.primitiveBatch)
		{
			frame.primitiveBatch->Begin(0, fpMatrix4::Identity());
			frame.primitiveBatch->AddRect(viewport.fillRect, Color32{0, 0, 0, 0});
			frame.primitiveBatch->End();
			return;
		}
		if (frame.viewIndex != 0)
			return;
		if (auto* batch = dynamic_cast<QuadBatch*>(frame.quadBatch))
			DrawWorld(frame, *batch);
		if (viewport.letterbox && frame.primitiveBatch)
		{
			const fpRect& r = viewport.fillRect;
			const float barWidth = (r.width - r.height * 1.7777778f) * 0.5f;
			// A view narrower than 16:9 has no bars.
			if (barWidth > 0.0f)
			{
				const Color32 black{0, 0, 0, 255};
				frame.primitiveBatch->Begin(0, fpMatrix4::Identity());
				frame.primitiveBatch->AddRect({r.x, r.y, barWidth, r.height}, black);
				frame.primitiveBatch->AddRect({r.Right() - barWidth, r.y, barWidth, r.height}, black);
				frame.primitiveBatch->End();
			}
		}
	}

	void VisualizerImpl::DrawWorld(DrawContext& frame, QuadBatch& batch)
	{
		if (view.height <= 0.0f || view.tanHalfFovY <= 0.0f)
			return;
		// World to camera space: y and z turned towards the viewer, the view's
		// centre on the axis, the picture plane at the eye distance.
		const float d = view.eyeDistance;
		const float cx = view.x + view.width * 0.5f;
		const float cy = view.y + view.height * 0.5f;
		fpMatrix4 camera = fpMatrix4::Identity();
		camera.m[1][1] = -1.0f;
		camera.m[2][2] = -1.0f;
		camera.m[3][0] = -cx;
		camera.m[3][1] = cy;
		camera.m[3][2] = -d;

		const ViewProjection saved = batch.view;
		const int32_t savedBlend = batch.blendMode;
		ViewProjection::PerspectiveForView(
			batch.view, frame, camera, 2.0f * std::atan(view.tanHalfFovY), 0.5f * d, 20.0f * d, 0.0f);
		batch.blendMode = 1;
		for (const DrawItem& item : drawList)
		{
			batch.Begin();
			DrawTileLayer(*item.layer, batch, item.kind == DrawItemKind::ActiveTileLayer);
			batch.End();
		}
		batch.view = saved;
		batch.blendMode = savedBlend;
	}

	void VisualizerImpl::DrawTileLayer(const VisualTileMapLayer& record, QuadBatch& batch, bool active) const
	{
		const TilemapLayer& layer = *record.layer;
		const RepeatableTileCoordsList& visual = *record.visual;
		const iRect tiles = GetVisibleTileRect(layer, 0, OutsideMargin);
		const float z = active ? 0.0f : layer.depth;
		const Color32 white{255, 255, 255, 255};
		for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
			for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
			{
				const bool inside = layer.cells && x >= 0 && y >= 0 && x < layer.width && y < layer.height;
				uint16_t code = static_cast<uint16_t>(layer.filler);
				if (inside)
					code = layer.cells[size_t(y) * size_t(layer.width) + size_t(x)];
				// The level's own tiles: a dug one leaves a hole onto the layers behind.
				const int32_t mapX = layer.x + x;
				const int32_t mapY = layer.y + y;
				if (active && record.tileFlags && inside &&
					(record.tileFlags->Get(mapX, mapY, 0) & FlagSolid) == 0)
					continue;
				const int32_t id = code & CodeIndexMask;
				const int64_t piece = GetTilePiece(visual, id, x, y);
				if (piece < 0 || static_cast<size_t>(piece) >= visual.pieces.size())
					continue;
				const TileCoords& tc = visual.pieces[static_cast<size_t>(piece)];
				if (!tc.texture.physical)
					continue;
				float u0 = tc.u0, u1 = tc.u1, v0 = tc.v0, v1 = tc.v1;
				const bool repeats = visual.entries[static_cast<size_t>(id)].repeats;
				if ((code & CodeMirrorX) && !repeats)
					std::swap(u0, u1);
				if ((code & CodeMirrorY) && !repeats)
					std::swap(v0, v1);
				// A full batch is drawn and begun again, so no tile is lost.
				if (batch.GetRoom() == 0)
				{
					batch.End();
					batch.Begin();
				}
				batch.SetTexture(tc.texture);
				CommonBatchQuad& quad = *batch.NextQuad();
				const float left = static_cast<float>(mapX) * TileSize;
				const float top = static_cast<float>(mapY) * TileSize;
				quad.vertices[0] = {left, top, z, white, u0, v0};
				quad.vertices[1] = {left, top + TileSize, z, white, u0, v1};
				quad.vertices[2] = {left + TileSize, top, z, white, u1, v0};
				quad.vertices[3] = {left + TileSize, top + TileSize, z, white, u1, v1};
			}
	}
}
