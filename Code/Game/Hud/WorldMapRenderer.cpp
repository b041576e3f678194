/*
 * Draws the world map into its widget from a model that it only reads, and keeps the fog's map
 * points in step with the HUD pointers. Update advances the pointer animations and records two
 * camera positions, between which Draw interpolates to get drawOffset, the screen position of the
 * map's origin. Draw then layers backdrop, fogged levels, connections, doors, teleporters, player
 * icon, vignette and pointers, in that order. While the player's place is unknown, only the
 * backdrop, player icon and vignette are drawn.
 */
#include "Game/Hud/WorldMapRenderer.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/DrawSpriteQuad.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/TileTools.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Definitions/WorldMapItemsDefinition.h"
#include "Game/Hud/HudGeometry.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/UI/PointerHandler.h"
#include "OpenGL/Graphics/ColorTextureOverlay.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// How far the backdrop reaches beyond the levels, map pixels.
		constexpr float BackdropMargin = 1500.0f;
		// A pointer at an entity stands this far above the entity's point.
		constexpr float PointerLift = 5.0f;

		// Interned once on the first call, since Update and Draw ask for it in each frame.
		mapped_const_string_ref WorldMapView()
		{
			static const mapped_const_string_ref name = InternString("worldmap");
			return name;
		}

		Texture LoadItemTexture(TextureHandler* textures, const char* item)
		{
			const WorldMapItemsDefinition& items = DefinitionTable<WorldMapItemsDefinition>::Instance().GetDefault();
			if (!textures)
				return {};
			return textures->LoadTexture(const_string_range(items.GetItemTexture(item, "default").c_str()));
		}

		const Color32 White{255, 255, 255, 255};
	}

	WorldMapRenderer::WorldMapRenderer(MenuComponents& menuComponents, MenuItem* parent,
		const MenuProperties& properties, const SpriteRef& sprite)
		: MenuItem(menuComponents, parent, properties, sprite, 0)
	{
		// The static's initialiser runs once however many renderers are made, so the switch is
		// declared a single time.
		static const bool declared = [] {
			(void)DebugSwitchKey(DebugSwitchKey::Toggle, "disableWorldMapFOW", "game debug");
			return true;
		}();
		(void)declared;

		// The cast gives null when the menu has no game behind it, so later uses of components
		// test it first.
		components = dynamic_cast<GameComponents*>(&menuComponents);
		TextureHandler* textures = menuComponents.GetTextureHandler();
		backdrop = LoadItemTexture(textures, "backdrop");
		const WorldMapItemsDefinition& items = DefinitionTable<WorldMapItemsDefinition>::Instance().GetDefault();
		if (items.items.contains(InternString("vignette")))
		{
			vignette = LoadItemTexture(textures, "vignette");
			// A vignette of no height would scale without end: it is left out.
			const float height = std::max(localRect.height, 0.0f);
			// The scale makes the picture as high as the widget: 1080 over a 540 pixel picture is
			// 2. The -1 fails the test in Draw, which then leaves the vignette out.
			vignetteScale = vignette.region.height > 0.0f ? height / vignette.region.height : -1.0f;
		}
		// Marks that no camera position has been recorded yet; the first Update looks for this
		// value.
		cameraReset = -2;
		// The handler captures this, so the connection must not outlive the renderer; the
		// destructor drops it.
		eventConnections.push_back(GameEvents::UpgradesChangedEvent.Connect([this] { OnUpgradesChanged(); }));
	}

	WorldMapRenderer::~WorldMapRenderer()
	{
		eventConnections.clear();
	}

	void WorldMapRenderer::Update(UpdateContext& context)
	{
		time = context.totalTime;
		// On the first Update both positions become the same, so the map does not slide in from a
		// position that was never set. Later the last position becomes the start of the next
		// interpolation.
		previousCamera = cameraReset == -2 ? cameraPosition : currentCamera;
		currentCamera = cameraPosition;
		cameraReset = 0;
		if (components && components->world)
			for (auto& [key, pointer] : components->world->levelState.hudPointers)
				if (pointer)
					PointerHandler::AnimateSet(*pointer, WorldMapView(), context.timeStep, context.totalTime);
		MenuItem::Update(context);
	}

	// Makes both ends of the interpolation equal, so the view jumps to cameraPosition instead of
	// gliding there.
	void WorldMapRenderer::ResetCamera()
	{
		previousCamera = currentCamera = cameraPosition;
		cameraReset = 0;
	}

	void WorldMapRenderer::OnUpgradesChanged()
	{
		if (model)
			ApplyPointerReveals(*model);
	}

	// Finds a pointer's place in map pixels, or returns false and leaves position alone. A named
	// entity must be among the level's points; the level's centre serves only pointers without an
	// entity name that allow it.
	bool WorldMapRenderer::PointerMapPosition(const Pointer& pointer, const WorldMapModel& target,
		fpVector2& position) const
	{
		const WorldMapModel::LevelItem* level = target.FindLevelItem(pointer.worldMapLevel);
		if (!level)
			return false;
		if (!pointer.worldMapEntity.empty())
		{
			const auto point = level->points.find(pointer.worldMapEntity);
			if (point == level->points.end())
				return false;
			// Y grows downwards, so a point at y 200 puts the pointer at 195.
			position = point->second - fpVector2{0.0f, PointerLift};
			return true;
		}
		if (!pointer.worldMapFallbackToLevel)
			return false;
		position = {level->rect.x + level->rect.width * 0.5f, level->rect.y + level->rect.height * 0.5f};
		return true;
	}

	// Writes the map points of the fog anew from the visible pointers of the world-map set. It
	// takes the model as an argument and reads positions and scale from that one only.
	void WorldMapRenderer::ApplyPointerReveals(const WorldMapModel& target)
	{
		if (!components || !components->simulators || !components->world)
			return;
		FowSimulator& fow = components->simulators->GetFowSimulator();
		// Old points go first, even when the scale test below ends the call, so points of vanished
		// pointers do not linger.
		fow.ClearMapPoints();
		// A map of no scale has no tiles to reveal.
		const float tile = target.GetPixelsPerTile();
		if (tile <= 0.0f)
			return;
		for (auto& [key, pointer] : components->world->levelState.hudPointers)
		{
			if (!pointer || pointer->hidden || !pointer->definition ||
				!pointer->definition->pointerSets.contains(WorldMapView()))
				continue;
			fpVector2 position;
			if (!PointerMapPosition(*pointer, target, position))
				continue;
			// Never null here: PointerMapPosition succeeds only if it has found this level.
			const WorldMapModel::LevelItem& level = *target.FindLevelItem(pointer->worldMapLevel);
			// Map pixels become tiles counted from the level's corner: with 20 pixels to a tile, a
			// level at x 400 and a pointer at x 470 give 3.5, cut to tile 3.
			fow.GetMapPoints(level.name).push_back(
				{int32_t((position.x - level.rect.x) / tile), int32_t((position.y - level.rect.y) / tile)});
			fow.SetLevelMapDirty(level.name, true);
		}
	}

	// Loads a level's picture on first request and keeps the outcome.
	const Texture& WorldMapRenderer::LevelPicture(mapped_const_string_ref level)
	{
		const auto found = pictures.find(level);
		if (found != pictures.end())
			return found->second;
		// The entry is made before loading, so a failure is remembered as an empty texture and not
		// tried again in each frame.
		Texture& picture = pictures[level];
		TextureHandler* textures = components ? components->GetTextureHandler() : nullptr;
		if (!textures)
			return picture;
		// Pictures come with the bundle; one the handler cannot give is its
		// error or transparent stand-in, and counts as not there.
		const std::string name = std::string("Worldmap/") + level.c_str();
		picture = textures->LoadTexture(const_string_range(name.c_str()));
		if (!picture.physical || picture.physical == textures->GetErrorTexture().physical ||
			picture.region.width <= 0.0f || picture.region.height <= 0.0f)
			picture = {};
		return picture;
	}

	// Draws the pictures of the levels that overlap the widget, each in a batch of its own when
	// fog is on, because the mask belongs to the effect and differs from level to level.
	void WorldMapRenderer::DrawLevels(GenericBatch& batch, const fpRect& widget, float viewScale)
	{
		const bool fog = !disableWorldMapFOW;
		const float tile = model->GetPixelsPerTile();
		FowSimulator* fow = components && components->simulators ? &components->simulators->GetFowSimulator() : nullptr;
		for (const auto& [name, level] : model->GetLevels())
		{
			// The rectangle is the level's, not the picture's: a level out of
			// sight costs no look-up, and its picture is loaded once it shows.
			const fpVector2 at = SnapToPixel(drawOffset + fpVector2{level->rect.x, level->rect.y});
			const fpRect rect{at.x, at.y, level->rect.width, level->rect.height};
			if (!Hud::Overlaps(rect, widget))
				continue;
			const Texture& picture = LevelPicture(name);
			if (!picture.physical)
				continue;
			if (fog)
			{
				// With fog on, a level whose mask cannot be had is skipped, not shown uncovered.
				if (!fow || tile <= 0.0f)
					continue;
				const float factor = TextureResolutionScale > 0.0f ? TextureResolutionScale : 1.0f;
				// Undoes the texture resolution scale and rounds to the nearest whole: a picture
				// 47 wide at scale 0.5 asks for a mask 94 wide.
				const iVector2 tiles{int32_t(picture.region.width / factor + 0.5f),
					int32_t(picture.region.height / factor + 0.5f)};
				const Texture& mask = fow->GetLevelMapTexture(name, tiles);
				if (!mask.physical)
					continue;
				// The effect is shared by the levels, so the running batch has to end before its
				// settings change.
				batch.End();
				if (!fogEffect)
					fogEffect = std::make_unique<ColorTextureOverlayFakeNearest>();
				// The share of a tile that one screen pixel covers: 20 map pixels to a tile at
				// view scale 2 give 0.025.
				const float k = 1.0f / viewScale / tile;
				fogEffect->filterInfo = {picture.physical->texelScale, {k, k}};
				fogEffect->filterInfoOverlay = {mask.physical->texelScale, {k, k}};
				fogEffect->overlayTexture = mask.physical->glName;
				fpMatrix4 projection = fpMatrix4::Identity();
				float* m = projection.Data();
				std::fill(m, m + 16, 0.0f);
				// Scale and shift turn a screen position into a 0 to 1 mask coordinate. With a
				// mask 64 wide, 20 pixels to a tile and the level at x 100, the mask spans 1280
				// pixels and x 740 gives 0.5.
				m[0] = 1.0f / (float(mask.physical->pixelSize.x) * tile);
				m[5] = 1.0f / (float(mask.physical->pixelSize.y) * tile);
				m[10] = -1.0f / 2048.0f;
				m[12] = -rect.x * m[0];
				m[13] = -rect.y * m[5];
				m[14] = 0.5f;
				m[15] = 1.0f;
				fogEffect->overlayTexGen = projection;
				batch.Begin(fpMatrix4::Identity(), 1, fogEffect.get());
			}
			// The quad is cut to the widget and the source by the same share. A level at x 100 in
			// a widget starting at 150 loses 50 pixels; at 0.05 picture pixels each, the source
			// starts 2.5 further in.
			const float left = std::max(rect.x, widget.x);
			const float top = std::max(rect.y, widget.y);
			const float right = std::min(rect.x + rect.width, widget.x + widget.width);
			const float bottom = std::min(rect.y + rect.height, widget.y + widget.height);
			const float sx = picture.region.width / rect.width;
			const float sy = picture.region.height / rect.height;
			const fpRect source{picture.region.x + (left - rect.x) * sx, picture.region.y + (top - rect.y) * sy,
				(right - left) * sx, (bottom - top) * sy};
			batch.AddQuad({left, top, right - left, bottom - top}, picture, source, White, batch.GetDepth());
		}
	}

	void WorldMapRenderer::Draw(DrawContext& context)
	{
		MenuItem::Draw(context);
		if (!model || hidden || clipped || !context.quadBatch)
			return;
		GenericBatch& batch = *context.quadBatch;
		const WorldMapModel& map = *model;
		const fpVector2 camera = previousCamera + (currentCamera - previousCamera) * context.interpolation;
		const fpRect widget = screenRect;
		// Puts the camera's map point in the middle of the widget: with a widget from 0 to 800 and
		// the camera at 300 the offset is 100, so map x 300 lands at 400.
		drawOffset = SnapToPixel(fpVector2{widget.x, widget.y} + fpVector2{widget.width, widget.height} * 0.5f - camera);

		// Earlier quads are ended before the scissor is set, so the widget's rectangle applies to
		// the map alone.
		batch.End();
		batch.Begin();
		const Viewport viewport = context.GetViewport();
		const float viewScale = viewport.marginScale > 0.0f ? viewport.marginScale : 1.0f;
		if (context.scissor)
			context.scissor(viewport, widget);

		// The source rectangle below is divided by the scale, so it must not be zero.
		if (map.GetScale() > 0.0f)
		{
			const fpRect& bounds = map.GetBounds();
			const fpRect grown{drawOffset.x + bounds.x - BackdropMargin, drawOffset.y + bounds.y - BackdropMargin,
				bounds.width + 2.0f * BackdropMargin, bounds.height + 2.0f * BackdropMargin};
			const float s = map.GetScale();
			// One source pixel covers as many map pixels as the scale says, counted from the
			// middle of the quad. A width of 4000 at scale 0.5 reads from -4000 to 4000, so the
			// backdrop shrinks along with the levels.
			batch.AddQuad(grown, backdrop,
				{-grown.width / (2.0f * s), -grown.height / (2.0f * s), grown.width / s, grown.height / s}, White,
				batch.GetDepth());
		}

		const GameWorld* world = components ? components->world : nullptr;
		if (map.IsPlayerKnown())
		{
			DrawLevels(batch, widget, viewScale);
			// DrawLevels may leave the batch running with the fog effect; starting afresh keeps
			// the mask off the lines and icons.
			batch.End();
			batch.Begin();

			for (const WorldMapModel::Connection& line : map.GetConnections())
			{
				const fpVector2 a = drawOffset + line.start;
				const fpVector2 b = a + fpVector2{std::cos(line.angle), std::sin(line.angle)} * line.length;
				AddLineQuad(batch, map.GetConnectionTexture(), a, b, White);
			}
			const fpVector2 doorPivot = map.GetDoorOrigin() * map.GetDoorIconSize();
			// New doors come first, so a used door lies on top where two overlap.
			for (const std::vector<WorldMapModel::DoorItem>* doors : {&map.GetNewDoors(), &map.GetUsedDoors()})
				for (const WorldMapModel::DoorItem& door : *doors)
					if (!door.hidden && door.icon)
						DrawSpriteQuad(*door.icon, {1.0f, 1.0f}, batch, drawOffset + door.position, White, doorPivot);
			for (const WorldMapModel::TeleporterItem& tube : map.GetTeleporters())
			{
				if (!tube.icon || !map.IsTeleporterUnlocked(tube.name))
					continue;
				const fpVector2 at = drawOffset + tube.position;
				// Tested before hovering, so the teleporter the player stands at stays dimmed
				// under the cursor.
				if (map.IsCurrentTeleporter(tube.name, tube.level))
					DrawSpriteQuad(*tube.icon, {1.0f, 1.0f}, batch, at, Color32{150, 150, 150, 150}, map.GetTubePivot());
				else if (map.IsHovered(tube.name))
				{
					const float s = map.GetTubeHoverScale();
					DrawSpriteQuad(*tube.icon, {s, s}, batch, at, White, map.GetTubeHoverPivot());
				}
				else
					DrawSpriteQuad(*tube.icon, {1.0f, 1.0f}, batch, at, White, map.GetTubePivot());
			}
		}

		const LevelDefinition* playing = world ? world->levelState.currentLevel : nullptr;
		// The cave icon is used only when the cave's place on the map was found.
		const bool cave = map.IsPlayerKnown() && playing && playing->isChallengeCave;
		const Texture& icon = cave ? map.GetPlayerCaveIcon() : map.GetPlayerIcon();
		const fpVector2 iconSize{icon.region.width, icon.region.height};
		const fpVector2 pivot = (cave ? map.GetPlayerCaveOrigin() : map.GetPlayerOrigin()) * iconSize;
		// The icon swells between 1.0 and 1.1 times its size: the sine is first brought from -1 to
		// 1 into 0 to 1, so it never falls below its normal size.
		const float pulse = 1.0f + 0.1f * (float(std::sin(7.0 * time)) * 0.5f + 0.5f);
		DrawSpriteQuad(icon, {pulse, pulse}, batch, drawOffset + map.GetPlayerPosition(), White, pivot);

		if (vignetteScale > 0.0f)
		{
			DrawSpriteQuad(vignette, {vignetteScale, vignetteScale}, batch, {widget.x, widget.y}, White, {0.0f, 0.0f});
			// The negative width mirrors the same picture, so it reaches inwards from the widget's
			// right edge.
			DrawSpriteQuad(vignette, {-vignetteScale, vignetteScale}, batch, {widget.x + widget.width, widget.y}, White,
				{0.0f, 0.0f});
		}

		if (map.IsPlayerKnown() && components && components->world)
		{
			TextureHandler* textures = components->GetTextureHandler();
			const PointerHandler::TextureSheet sheet = [textures](const_string_range name) {
				return textures ? textures->LoadTexture(name) : Texture();
			};
			for (auto& [key, pointer] : components->world->levelState.hudPointers)
			{
				fpVector2 position;
				if (!pointer || pointer->hidden || !PointerMapPosition(*pointer, map, position))
					continue;
				// The one position a pointer has is its world aim point: the map
				// borrows it for its draw and gives it back.
				const fpVector2 aim = pointer->position;
				pointer->position = drawOffset + position;
				PointerHandler::DrawPointer(*pointer, WorldMapView(), sheet, batch, widget);
				pointer->position = aim;
			}
		}

		// The map's quads must be ended while the scissor is still set. The batch is then begun
		// again, because the caller gets it back running, as it was handed in.
		batch.End();
		if (context.scissor)
			context.scissor(viewport, std::nullopt);
		batch.Begin();
	}
}
