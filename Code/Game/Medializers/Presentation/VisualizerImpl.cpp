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
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/Level/LevelState.h"
#include "Game/World/Tileset.h"
#include "OpenGL/Graphics/LightOverlayEffect2.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

		// Below this the occlusion darkens nothing worth a pass.
		constexpr float MinDarkening = 0.00001f;

		float Lerp(float a, float b, float t) { return a + (b - a) * t; }

		std::uint32_t GLNameOf(const RenderTarget* target)
		{
			return target && target->texture ? target->texture->glName : 0;
		}

		bool SettingOn(const char* name)
		{
			SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->GetBool(name);
		}
	}

	VisualizerImpl::VisualizerImpl(const std::shared_ptr<GameComponents>& components, LightBufferSource getLightBuffer)
		: Visualizer(components), getLightBuffer_(std::move(getLightBuffer))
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
		LoadEnvironments();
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
			if (record->layer)
				deepestDepth = std::max(deepestDepth, record->layer->depth);
			layers[i] = std::move(record);
		}
	}

	void VisualizerImpl::LoadEnvironments()
	{
		const LevelDefinition* level = world->levelState.currentLevel;
		if (!level)
			return;
		const DefinitionTable<EnvironmentDefinition>& table = DefinitionTable<EnvironmentDefinition>::Instance();
		environments.reserve(level->environments.size());
		for (const LevelDefinition::EnvironmentEntry& entry : level->environments)
			LoadEnvironment(table.Get(entry.name));
	}

	void VisualizerImpl::LoadEnvironment(const EnvironmentDefinition& definition)
	{
		LoadedEnvironment& loaded = environments.emplace_back();
		loaded.definition = &definition;
		if (!textureHandler)
			return;
		for (const EnvironmentDefinition::Backdrop& backdrop : definition.backdrops)
		{
			// The low-quality pictures stand in for the others elsewhere.
			if (backdrop.texture.empty() || backdrop.quality == BackdropQuality::Low)
				continue;
			Texture texture = textureHandler->LoadTexture(backdrop.texture);
			if (!texture.physical)
				continue;
			loaded.backdropLayers.push_back({std::move(texture), &backdrop});
			deepestDepth = std::max(deepestDepth, backdrop.depth);
		}
	}

	const LoadedEnvironment* VisualizerImpl::GetEnvironmentA() const
	{
		const int32_t index = world ? world->levelState.environmentState.current : -1;
		return index >= 0 && static_cast<size_t>(index) < environments.size() ? &environments[size_t(index)] : nullptr;
	}

	const LoadedEnvironment* VisualizerImpl::GetEnvironmentB() const
	{
		const int32_t index = world ? world->levelState.environmentState.partner : -1;
		return index >= 0 && static_cast<size_t>(index) < environments.size() ? &environments[size_t(index)] : nullptr;
	}

	const EnvironmentDefinition& VisualizerImpl::GetEnvironmentADefinition() const
	{
		const LoadedEnvironment* a = GetEnvironmentA();
		return a ? *a->definition : DefinitionTable<EnvironmentDefinition>::GetFallback();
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
		view.parallaxX = 1.0f * view.tanHalfFovX;
		view.parallaxY = view.tanHalfFovY;

		frameValues.deltaTime = frameTime;
		frameValues.totalTime = totalTime;
		frameValues.view = {view.x, view.y, view.width, view.height};
		frameValues.parallaxX = view.parallaxX;
		frameValues.parallaxY = view.parallaxY;
		if (WorldParticleHandler* particles = world->levelState.particles.get())
		{
			const bool inCutscene = components && components->simulators && components->simulators->IsInCutscene();
			particles->UpdateVisible(view, frameValues, inCutscene);
			particles->RecycleSlots();
			particles->ActivatePending(frameValues);
		}

		lightMap = getLightBuffer_ ? getLightBuffer_() : nullptr;
		if (lightOverlay)
			lightOverlay->overlayTexture = GLNameOf(lightMap);

		UpdateBloomParameters();
		UpdateOcclusionParameters();
		lightingEnabled = !GetEnvironmentADefinition().disableLight;
		GatherDrawList();
	}

	void VisualizerImpl::UpdateBloomParameters()
	{
		BloomParameters bloom = GetEnvironmentADefinition().bloom;
		if (const LoadedEnvironment* b = GetEnvironmentB())
		{
			const BloomParameters& to = b->definition->bloom;
			const float w = world->levelState.environmentState.blend;
			bloom.preThreshold = Lerp(bloom.preThreshold, to.preThreshold, w);
			bloom.power = Lerp(bloom.power, to.power, w);
			bloom.postThreshold = Lerp(bloom.postThreshold, to.postThreshold, w);
			bloom.blurSize = Lerp(bloom.blurSize, to.blurSize, w);
			bloom.sourceFactor = Lerp(bloom.sourceFactor, to.sourceFactor, w);
			bloom.sourceOverBurn = Lerp(bloom.sourceOverBurn, to.sourceOverBurn, w);
			bloom.targetConstantFactor = Lerp(bloom.targetConstantFactor, to.targetConstantFactor, w);
			bloom.targetInverseSourceFactor = Lerp(bloom.targetInverseSourceFactor, to.targetInverseSourceFactor, w);
		}
		bloomAllowed = true;
		bloomSettings = bloom;
	}

	void VisualizerImpl::UpdateOcclusionParameters()
	{
		if (!occlusionAllowed || !occlusionEffect)
		{
			occlusionEnabled = false;
			return;
		}
		const EnvironmentDefinition& a = GetEnvironmentADefinition();
		float values[6] = {a.aoMaxOcclusionDistance, a.aoFalloffDistance, a.aoDarkeningFactor, a.aoKernelSize,
			a.aoOffset.x, a.aoOffset.y};
		if (const LoadedEnvironment* environmentB = GetEnvironmentB())
		{
			const EnvironmentDefinition& b = *environmentB->definition;
			const float to[6] = {b.aoMaxOcclusionDistance, b.aoFalloffDistance, b.aoDarkeningFactor, b.aoKernelSize,
				b.aoOffset.x, b.aoOffset.y};
			const float w = world->levelState.environmentState.blend;
			for (int i = 0; i < 6; ++i)
				values[i] = Lerp(values[i], to[i], w);
		}
		for (int i = 0; i < 4; ++i)
			occlusionEffect->aoSettings[i] = values[i];
		// The effect takes the offset turned round.
		occlusionEffect->aoTexel[0] = -values[4];
		occlusionEffect->aoTexel[1] = -values[5];
		occlusionEnabled = values[2] > MinDarkening;
		occlusionEffect->overlayTexture = GLNameOf(lightMap);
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
		// Written over what is there (blend mode 0), transparent black.
		const auto clear = [&frame](std::initializer_list<fpRect> rects) {
			frame.primitiveBatch->Begin(0, fpMatrix4::Identity());
			for (const fpRect& rect : rects)
				frame.primitiveBatch->AddRect(rect, Color32{0, 0, 0, 0});
			frame.primitiveBatch->End();
		};
		if (frame.viewIndex == 1 && frame.primitiveBatch)
		{
			clear({viewport.fillRect});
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
				clear({{r.x, r.y, barWidth, r.height}, {r.Right() - barWidth, r.y, barWidth, r.height}});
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
