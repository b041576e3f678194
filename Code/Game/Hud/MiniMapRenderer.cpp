/*
 * Keeps one colour per tile in memory, copies the colours to a texture when they change, and draws
 * that texture with fog, icons and particles inside the widget. The constructor picks up the
 * world's minimap components and follows later changes through events; Update refreshes the view,
 * which Draw then reads. Tile changes arrive through the level state's dirty rectangle, which
 * RepaintPixels consumes and clears. A tileScale_ of 0 stops both the view updates and the map
 * drawing.
 */
#include "Game/Hud/MiniMapRenderer.h"

#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/DrawSpriteQuad.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Timer.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/Hud/HudGeometry.h"
#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "OpenGL/Graphics/ColorTextureOverlay.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cstring>

namespace vek
{
	namespace
	{
		constexpr const char* TexturePrefix = "Textures/Minimap/";

		void DeclareSwitches()
		{
			static const bool declared = [] {
				for (const char* name : {"disableDraw", "disableFOW", "disableEntities", "disableCombined",
						 "disableBlocks", "disableGates", "disableEffects", "disableMap", "disablePlayer",
						 "showUpdateAreas", "disableClip", "disableTextureUpdate"})
					(void)DebugSwitchKey(DebugSwitchKey::Toggle, name, "minimap");
				(void)DebugSwitchKey(DebugSwitchKey::OneShot, "logCounts", "minimap");
				return true;
			}();
			(void)declared;
		}

		// The texture handler never answers with nothing: a picture it cannot
		// find comes back as its error texture, or as the transparent stand-in
		// of a file that is not there. Both count as missing here.
		Texture LoadPicture(TextureHandler& textures, const char* name)
		{
			const std::string path = std::string(TexturePrefix) + name;
			Texture texture = textures.LoadTexture(path);
			if (!texture.physical || texture.physical == textures.GetErrorTexture().physical)
				return {};
			// A texture whose physical name is the requested path must have a .png of that path in
			// the bundle; one stored under another name skips the file test.
			if (texture.physical->name == path && !FileHandler::FileExists(FileHandler::RootPath::Bundle, path + ".png"))
				return {};
			return texture;
		}

	}

	void MiniMapRenderer::Switches::ResetAll()
	{
		disableDraw = disableFOW = disableEntities = disableCombined = disableBlocks = disableGates = false;
		disableEffects = disableMap = disablePlayer = showUpdateAreas = disableClip = false;
		disableTextureUpdate = logCounts = false;
	}

	MiniMapRenderer::MiniMapRenderer(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
		const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0)
	{
		DeclareSwitches();
		if (auto* game = dynamic_cast<GameComponents*>(&components))
		{
			world_ = game->world;
			simulators_ = game->simulators;
		}
		if (world_)
		{
			ComponentTypeSlot& slot = world_->levelState.entitySystem.GetSlot<MinimapComponent>();
			connections_.push_back(slot.added.Connect([this](IEntityComponent& c) { OnAdded(c); }));
			connections_.push_back(slot.removed.Connect([this](IEntityComponent& c) { OnRemoved(c); }));
			connections_.push_back(QuestSimulator::ChangedEvent.Connect([this] { OnQuestsChanged(); }));
			// Components added before the handlers were connected raised no event here, so they
			// are passed to OnAdded by hand, except those already queued for removal.
			for (auto& [id, minimap] : world_->levelState.entitySystem.GetTable<MinimapComponent>().GetComponents())
				if (!world_->levelState.entitySystem.IsQueuedForRemoval(id))
					OnAdded(minimap);
		}

		TextureHandler* textures = components.GetTextureHandler();
		if (textures)
		{
			tileSizeTexture_ = LoadPicture(*textures, "tile_size");
			whiteTilePadded_ = LoadPicture(*textures, "white_tile_padded");
		}
		// The width of the tile_size picture's region serves as the number of screen pixels per
		// tile. Zero marks the map as unusable; the guards in Update, RepaintPixels and Draw test
		// for it, which also keeps it from becoming a divisor.
		if (!tileSizeTexture_.physical || !world_)
		{
			VEK_LOG_ERROR("Missing tile_size texture, minimap won't work");
			tileScale_ = 0.0f;
		}
		else
			tileScale_ = tileSizeTexture_.region.width;
	}

	MiniMapRenderer::~MiniMapRenderer()
	{
		// The events first, so that nothing reaches the tables as they go.
		connections_.clear();
	}

	void MiniMapRenderer::Update(UpdateContext& context)
	{
		MenuItem::Update(context);
		if (Switches::logCounts)
		{
			LogCounts();
			Switches::logCounts = false;
		}
		if (tileScale_ <= 0.0f || !world_)
			return;
		// While the level is frozen view_ keeps its last value, so the map does not scroll; the
		// steps below still run.
		if (world_->levelState.freezeCount == 0)
			UpdateView();
		if (!Switches::disableGates)
			UpdateGates();
		if (!Switches::disableBlocks)
			UpdateBlocks();
		if (!Switches::disableEffects)
			UpdatePingsAndParticles(context.timeStep);
		UpdateIcons();
		UpdateStaticBlockTiles();
	}

	void MiniMapRenderer::UpdateView()
	{
		const LevelState& level = world_->levelState;
		const uint32_t clamp = level.currentLevel ? level.currentLevel->cameraClamp : CameraClampAll;
		view_ = MiniMap::ComputeView({screenRect.width, screenRect.height}, tileScale_, level.viewFocus, clamp,
			{level.tileFlags.GetWidth(), level.tileFlags.GetHeight()});
	}

	void MiniMapRenderer::UpdateStaticBlockTiles()
	{
		const std::vector<fpRect>& rects = world_->levelState.staticBlockRects;
		// The set is filled once, at the first update that finds rectangles; after that the
		// emptiness test returns at once.
		if (!staticBlockTiles_.empty() || rects.empty())
			return;
		for (const fpRect& rect : rects)
			MiniMap::InsertTiles(MiniMap::TileCover(rect), staticBlockTiles_);
	}

	void MiniMapRenderer::LogCounts() const
	{
		VEK_LOG_INFO("GateEntities: " << gates_.size());
		VEK_LOG_INFO("TextureEntities: " << textureEntities_.size());
		VEK_LOG_INFO("PingEntities: " << pings_.size());
		VEK_LOG_INFO("BlockEntities: " << blockEntities_.size());
		VEK_LOG_INFO("BlockTiles: " << blockTiles_.size());
		VEK_LOG_INFO("StaticBlockTiles: " << staticBlockTiles_.size());
		VEK_LOG_INFO("Effects: " << particles_.size());
	}

	void MiniMapRenderer::AddChanged(const iRect& tiles)
	{
		// An empty rectangle is replaced rather than joined: RepaintPixels clears only width and
		// height, so a stale x and y would otherwise enter the union.
		iRect& changed = world_->levelState.dirtyTilesSecond;
		if (changed.width <= 0 || changed.height <= 0)
			changed = tiles;
		else
			changed.Union(tiles);
	}

	bool MiniMapRenderer::OwnsUpgrade(const char* name) const
	{
		return world_ && world_->persistent && world_->persistent->upgrades.HasUpgrade(InternString(name));
	}

	void MiniMapRenderer::ReadColours()
	{
		const LevelDefinition* level = world_->levelState.currentLevel;
		if (!level)
			return;
		colours_.open = level->minimapOpenColor.ToRGBA8();
		colours_.fow = level->minimapFOWColor.ToRGBA8();
		colours_.bedrock = level->minimapBedrockColor.ToRGBA8();
		colours_.resource = level->minimapResourceColor.ToRGBA8();
	}

	fpVector2 MiniMapRenderer::ToScreen(fpVector2 point) const
	{
		// With a tile scale of 10, a point 240 units right of the view's left edge lands 10 * 240
		// / 120 = 20 pixels right of screenRect.x. Points outside the view are not clamped.
		return {screenRect.x + tileScale_ * (point.x - view_.viewRect.x) / MiniMap::TileSize,
			screenRect.y + tileScale_ * (point.y - view_.viewRect.y) / MiniMap::TileSize};
	}

	uint8_t MiniMapRenderer::TileFlags(int32_t x, int32_t y, uint8_t outside) const
	{
		return world_->levelState.tileFlags.Get(x, y, outside);
	}

	// Brings pixels_ up to date and returns whether anything was painted; the upload is left to
	// the caller. The first successful call allocates and paints the whole level, later ones paint
	// only the dirty rectangle.
	bool MiniMapRenderer::RepaintPixels()
	{
		if (!world_ || tileScale_ <= 0.0f)
			return false;
		const ByteGrid& grid = world_->levelState.tileFlags;
		const bool detector = OwnsUpgrade("minimap.mineral_detector");
		// Gaining or losing the detector can recolour resource tiles anywhere, so the whole grid
		// is marked dirty.
		if (detector != mineralDetector_)
		{
			mineralDetector_ = detector;
			AddChanged({0, 0, grid.GetWidth(), grid.GetHeight()});
		}
		MiniMap::PaintRules rules;
		rules.mineralDetector = mineralDetector_;
		rules.blockTiles = &blockTiles_;
		rules.staticBlockTiles = &staticBlockTiles_;

		iRect& changed = world_->levelState.dirtyTilesSecond;
		if (!pixels_)
		{
			ProfileTimer timer("InitializeMinimapTexture");
			ReadColours();
			const int32_t w = grid.GetWidth();
			const int32_t h = grid.GetHeight();
			// Exceeding the limit only logs a warning; the buffer is still made and painted at
			// full size.
			if (MiniMap::IsTooLarge(w, h))
				VEK_LOG_WARNING("World is too large: " << w << ";" << h
														<< ", can not be over 256 in both directions or 512 in any "
														   "direction.");
			pixelSize_ = {w, h};
			pixels_ = std::make_unique<Color32[]>(std::size_t(w) * std::size_t(h));
			MiniMap::PaintTiles(grid, {0, 0, w, h}, colours_, rules, pixels_.get());
			changed.width = changed.height = 0;
			pixelsChanged_ = true;
			return true;
		}
		// With disableTextureUpdate on, the rectangle is not cleared, so changes stay pending
		// there until the switch is off.
		if (Switches::disableTextureUpdate || changed.width <= 0 || changed.height <= 0)
			return false;
		MiniMap::PaintTiles(grid, changed, colours_, rules, pixels_.get());
		if (Switches::showUpdateAreas)
		{
			// The repainted tiles in world units, on the debug layer.
			const Color32 colour{0x3F, 0x00, 0x7F, 0x7F};
			const float x0 = float(changed.x) * MiniMap::TileSize;
			const float y0 = float(changed.y) * MiniMap::TileSize;
			const float x1 = float(changed.x + changed.width) * MiniMap::TileSize;
			const float y1 = float(changed.y + changed.height) * MiniMap::TileSize;
			DebugDraw& debug = GetDebugDraw();
			debug.AddLine({x0, y0}, {x1, y0}, 0.0f, colour);
			debug.AddLine({x1, y0}, {x1, y1}, 0.0f, colour);
			debug.AddLine({x1, y1}, {x0, y1}, 0.0f, colour);
			debug.AddLine({x0, y1}, {x0, y0}, 0.0f, colour);
		}
		changed.width = changed.height = 0;
		pixelsChanged_ = true;
		return true;
	}

	void MiniMapRenderer::InitializeMinimapTexture()
	{
		if (!pixels_)
			RepaintPixels();
		// A level of zero tiles still yields a non-null buffer from make_unique, so the size is
		// tested too.
		if (!pixels_ || pixelSize_.x <= 0 || pixelSize_.y <= 0)
		{
			VEK_LOG_ERROR("Minimap texture could not be made for a level of " << pixelSize_.x << ";" << pixelSize_.y
																			   << " tiles; the minimap stays empty.");
			// Draw returns early from now on, so the error is logged once instead of at every
			// draw.
			textureFailed_ = true;
			return;
		}
		TextureSampling sampling;
		sampling.filter = 0;
		texture_ = PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, pixelSize_, sampling, 0, pixels_.get());
		if (!texture_ || texture_->glName == 0)
		{
			VEK_LOG_ERROR("Minimap texture could not be made for a level of " << pixelSize_.x << ";" << pixelSize_.y
																			   << " tiles; the minimap stays empty.");
			texture_.reset();
			textureFailed_ = true;
			return;
		}
		textureRegion_.physical = texture_;
		textureRegion_.region = {0.0f, 0.0f, texture_->size.x, texture_->size.y};
		pixelsChanged_ = false;
	}

	void MiniMapRenderer::Draw(DrawContext& context)
	{
		MenuItem::Draw(context);
		if (hidden || clipped || Switches::disableDraw || tileScale_ <= 0.0f || screenRect.width <= 0.0f ||
			screenRect.height <= 0.0f || !world_ || textureFailed_ || !context.quadBatch)
			return;

		// The fade of the frame around the map: the outermost ancestor with a
		// sprite.
		float a = 1.0f;
		// Each pass overwrites a, so the last ancestor before the chain breaks decides: a parent
		// at 0.9 inside a frame at 0.5 gives 0.5. An ancestor without a sprite ends the walk, even
		// if others above it have one.
		for (MenuItem* item = parent; item && item->sprite; item = item->parent)
			a = item->sprite->color.a;
		const MiniMap::Fade fade = MiniMap::FadeFromAncestorAlpha(a);
		drawAlpha_ = fade.mapAlpha;
		drawColour_ = Color4{1.0f, 1.0f, 1.0f, fade.mapAlpha}.ToPremultipliedColor32();
		const iRect& visible = view_.visibleTiles;
		// The cast truncates, so a gate under 1 / 255 counts as closed. With a at 0.1 the gate
		// gives 127 and drawing goes on, although the map's alpha is 0.
		if (visible.IsNull() || uint8_t(std::clamp(fade.gate, 0.0f, 1.0f) * 255.0f) == 0)
			return;

		// The texture: made at the first draw, uploaded again only after a
		// repaint.
		const bool repainted = RepaintPixels();
		if (!texture_)
		{
			InitializeMinimapTexture();
			if (!texture_)
				return;
		}
		else if (repainted && pixelsChanged_)
		{
			texture_->SetPixels(pixels_.get());
			pixelsChanged_ = false;
		}

		GenericBatch& batch = *context.quadBatch;
		// The caller's batch is open here and a new one is begun at the end; the early returns
		// above leave it untouched.
		batch.End();
		const Viewport viewport = context.GetViewport();
		const bool clip = !Switches::disableClip && bool(context.scissor);
		if (clip)
			context.scissor(viewport, screenRect);

		const float t = tileScale_;
		// The rectangle of the whole level on screen, one texel per tile and t pixels per texel.
		// With t 10 and a view origin of 240 units it begins 20 pixels left of screenRect,
		// matching what ToScreen gives for world position 0.
		const fpRect mapQuad{screenRect.x - t * view_.origin.x / MiniMap::TileSize,
			screenRect.y - t * view_.origin.y / MiniMap::TileSize, texture_->size.x * t, texture_->size.y * t};

		// The fog: the map fog's mask of the visible tiles multiplied over the map.
		const LevelDefinition* level = world_->levelState.currentLevel;
		const bool fog = simulators_ && !(level && level->minimapDisableFOW) && !Switches::disableFOW;
		fpMatrix4 overlayMatrix = fpMatrix4::Identity();
		const Texture* fogTexture = nullptr;
		const float viewScale = viewport.marginScale > 0.0f ? viewport.marginScale : 1.0f;
		if (fog)
		{
			FowSimulator& fow = simulators_->GetFowSimulator();
			const iVector2 origin = fow.UpdateMinimapWindow({visible.x, visible.y}, {visible.width, visible.height});
			fogTexture = &fow.GetMinimapTexture();
			if (!fogTexture->physical)
				fogTexture = nullptr;
			else
			{
				if (!fogEffect_)
					fogEffect_ = std::make_unique<ColorTextureOverlayFakeNearest>();
				const fpVector2 fogSize{float(fogTexture->physical->pixelSize.x), float(fogTexture->physical->pixelSize.y)};
				const float ox = mapQuad.x + t * float(origin.x);
				const float oy = mapQuad.y + t * float(origin.y);
				// The box runs one mask width to each side of ox, so a projection to -1..1 yields
				// 0..1 across the mask itself. With ox 100, 64 mask texels and t 10, l is -540 and
				// r is 740: x 100 gives 200 / 1280 - 200 / 1280 = 0, and x 740 gives 1480 / 1280 -
				// 200 / 1280 = 1.
				const float l = ox - fogSize.x * t;
				const float r = ox + fogSize.x * t;
				const float top = oy - fogSize.y * t;
				const float b = oy + fogSize.y * t;
				float* m = overlayMatrix.Data();
				std::fill(m, m + 16, 0.0f);
				m[0] = 2.0f / (r - l);
				m[5] = 2.0f / (b - top);
				m[10] = -1.0f / 2048.0f;
				m[12] = (l + r) / (l - r);
				m[13] = (top + b) / (top - b);
				m[14] = 0.5f;
				m[15] = 1.0f;
				fogEffect_->overlayTexture = fogTexture->physical->glName;
				fogEffect_->overlayTexGen = overlayMatrix;
				fogEffect_->filterInfo = {texture_->texelScale, {1.0f / viewScale / t, 1.0f / viewScale / t}};
				fogEffect_->filterInfoOverlay = {
					fogTexture->physical->texelScale, {1.0f / viewScale / t, 1.0f / viewScale / t}};
			}
		}
		if (fogTexture)
			batch.Begin(fpMatrix4::Identity(), 1, fogEffect_.get());
		else
			batch.Begin();

		// The map quad, cut to the widget with its texture coordinates.
		if (!Switches::disableMap && Hud::Overlaps(mapQuad, screenRect))
		{
			// The cut is computed here, so the map stays inside the widget even with disableClip
			// on. With mapQuad.x 80, screenRect.x 100 and t 10, left is 100 and the source starts
			// at texel (100 - 80) / 10 = 2.
			const float left = std::max(mapQuad.x, screenRect.x);
			const float topEdge = std::max(mapQuad.y, screenRect.y);
			const float right = std::min(mapQuad.x + mapQuad.width, screenRect.x + screenRect.width);
			const float bottom = std::min(mapQuad.y + mapQuad.height, screenRect.y + screenRect.height);
			const fpRect destination{left, topEdge, right - left, bottom - topEdge};
			const fpRect source{(left - mapQuad.x) / t, (topEdge - mapQuad.y) / t, destination.width / t,
				destination.height / t};
			batch.AddQuad(destination, textureRegion_, source, drawColour_, batch.GetDepth());
		}
		mapRedraw_ = false;

		if (!icons_.empty() || !combined_.empty())
		{
			if (fogTexture)
			{
				// Icons are fogged like the map, through their own texels.
				batch.End();
				// The map's batch ends before filterInfo changes, as both batches share one effect
				// object. tileSizeTexture_.physical is set here, since the constructor leaves
				// tileScale_ at 0 without it.
				fogEffect_->filterInfo = {tileSizeTexture_.physical->texelScale, {1.0f, 1.0f}};
				batch.Begin(fpMatrix4::Identity(), 1, fogEffect_.get());
			}
			DrawCombined(batch);
			for (const Icon& icon : icons_)
				DrawSpriteQuad(*icon.texture, icon.scale, batch, icon.position, drawColour_, {0.0f, 0.0f});
		}
		batch.End();

		if (!particles_.empty() && !Switches::disableEffects)
		{
			// Particles get a batch of their own without the fog effect, still inside the scissor.
			batch.Begin(fpMatrix4::Identity(), 6);
			DrawParticles(batch);
			batch.End();
		}

		// The scissor is lifted before the batch is reopened for the caller, so what is drawn next
		// is not cut to this widget's rectangle.
		if (clip)
			context.scissor(viewport, std::nullopt);
		batch.Begin(fpMatrix4::Identity(), 1);
	}
}
