/*
 * Draws the offscreen light map and the depth texture, and keeps the shapes of region-wide lights
 * ready for drawing. The component hooks store a record per entity id, with outlines and corners
 * traced from the tile region. When the light map is rendered, lights are sorted into plain and
 * combined lists, drawn as colour while alpha is left alone, and then the fog mask writes alpha
 * over seen tiles. The depth pass draws a filtered part of the draw list. Both passes bind their
 * target through a scope object and borrow the batch's view, which they put back before returning.
 */
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/SimplexNoise.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"
#include "Game/Definitions/RopeComponentDefinition.h"
#include "Game/Definitions/TextureOverlayComponentDefinition.h"
#include "Game/Medializers/Presentation/VisualizerImpl.h"
#include "Game/State/Persistent.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/Level/LevelState.h"
#include "OpenGL/Graphics/LightOverlayEffect2.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		constexpr uint8_t FlagSeen = 0x02;
		// Items deeper than this are background: the depth texture leaves them out.
		constexpr float DeepestDepthItem = 300.0f;
		// The write mask of the light sprites: colour only, the fog's alpha kept.
		constexpr uint32_t ColourChannels = 7;
		// One bit per channel: 7 sets the lowest three, 15 adds the fourth, which is alpha.
		constexpr uint32_t AllChannels = 15;

		// Binds a render target over its whole size for one pass and puts the
		// framebuffer, the viewport and the clear colour back when it ends.
		class TargetScope
		{
		public:
			explicit TargetScope(const RenderTarget& target)
			{
				// The old state must be read before the bind and viewport calls below overwrite
				// it, or the destructor would restore the pass's own values.
				glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
				glGetIntegerv(GL_VIEWPORT, viewport_);
				glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_);
				RenderTarget::Bind(target.framebuffer);
				const iVector2 size = target.GetSize();
				glViewport(0, 0, size.x, size.y);
				// glClear obeys the colour mask, so a mask left partly closed by earlier drawing
				// would make the pass's first clear skip channels.
				glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
			}
			~TargetScope()
			{
				// The fog's blend leaves only alpha writable; a clear after the
				// pass must reach every channel.
				glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
				glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
				glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
				RenderTarget::Bind(static_cast<uint32_t>(framebuffer_));
			}
			// A copy would restore the saved state a second time, at the end of its own life.
			TargetScope(const TargetScope&) = delete;
			TargetScope& operator=(const TargetScope&) = delete;

			// Leaves the clear colour changed. That is harmless inside a scope, whose destructor
			// puts the old one back.
			static void Clear(float r, float g, float b, float a)
			{
				glClearColor(r, g, b, a);
				glClear(GL_COLOR_BUFFER_BIT);
			}

		private:
			GLint framebuffer_ = 0;
			GLint viewport_[4] = {0, 0, 0, 0};
			GLfloat clear_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
		};

		const mapped_const_string_ref& LitPickups()
		{
			// Interned on the first call rather than at program start, then reused, so the
			// per-frame lookup costs no string work.
			static const mapped_const_string_ref name = InternString("lamp.lit_pickups");
			return name;
		}

		// Lights without a definition share one default-constructed one, so callers can read
		// fields without a null test.
		const LightComponentDefinition& DefinitionOf(const LightComponent& light)
		{
			static const LightComponentDefinition fallback;
			return light.definition ? *light.definition : fallback;
		}

		fpVector2 Lerp(const fpVector2& a, const fpVector2& b, float t)
		{
			return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
		}
	}

	// Returns a factor that scales both size and brightness. For noise n between -1 and 1 it runs
	// from 1 to 1 + amplitude, so flicker only adds: amplitude 0.2 with n = 0 gives 1.1. The low
	// ten bits of the entity id shift the noise in time so that neighbours do not pulse together;
	// ids 1 and 1025 share a phase.
	float VisualizerImpl::LightFlicker(float amplitude, float frequency, double time, uint32_t entityId)
	{
		if (amplitude == 0.0f)
			return 1.0f;
		const float n = SimplexNoise1D(frequency * float(time) + float(entityId & 0x3FFu));
		return 1.0f + amplitude * (n + 1.0f) * 0.5f;
	}

	float VisualizerImpl::GetLightFlicker(const LightComponent& light) const
	{
		if (light.definition == nullptr)
			return 1.0f;
		return LightFlicker(
			light.definition->noiseAmplitude, light.definition->noiseFrequency, totalTime, light.GetEntityId());
	}

	// The order matters: clear, gather, combined lights, plain lights, effects, fog mask, then the
	// view. Without a target it returns before touching any GL state; with lighting off, the
	// cleared target is the whole result.
	void VisualizerImpl::RenderLightMap(DrawContext& frame)
	{
		if (!lightMap || !lightMap->framebuffer)
			return;
		const EnvironmentDefinition& a = GetEnvironmentADefinition();
		const TargetScope scope(*lightMap);
		// With its fog on, the light map starts hidden and the fog mask uncovers
		// it; without (or without a batch to draw the mask with), everything
		// is visible by the ambient light alone.
		const bool fog = lightingEnabled && !a.disableLightFoW && frame.quadBatch;
		TargetScope::Clear(0.0f, 0.0f, 0.0f, fog ? 0.0f : 1.0f);
		if (!lightingEnabled)
			return;
		// Blends from the first environment's factor to the second's: 1.0 and 0.5 at blend 0.5
		// give 0.75. It must be set before any light is drawn, since the sprite code multiplies by
		// it.
		lightFactor = a.lightFactor;
		if (const LoadedEnvironment* b = GetEnvironmentB())
			lightFactor += (b->definition->lightFactor - lightFactor) * world->levelState.environmentState.blend;

		GenericBatch* batch = frame.quadBatch;
		// Runs before the batch test, so the lists are fresh even in a frame that draws nothing.
		GatherLights();
		if (!batch)
			return;
		// The view and the write mask belong to QuadBatch, so another kind of batch draws with its
		// own settings. From here on there must be no early return, or the changed view would leak
		// into later drawing.
		QuadBatch* quads = dynamic_cast<QuadBatch*>(batch);
		ViewProjection saved;
		if (quads)
		{
			saved = quads->view;
			quads->writeMask = ColourChannels;
			ViewProjection::Orthographic(
				quads->view, {view.x, view.y, view.width, view.height}, fpMatrix4::Identity(), -1000.0f, 1000.0f, false);
		}

		if (!combinedLightList.empty() && !VisualizerSwitches::hideCombined)
			DrawCombinedLights(frame);

		batch->Begin(fpMatrix4::Identity(), 2, nullptr);
		const float alpha = frame.interpolation;
		for (const LightComponent* light : plainLights)
		{
			// The owner needs no test here, because GatherLights drops lights without one.
			const Entity& entity = *light->owner;
			const LightComponentDefinition& definition = DefinitionOf(*light);
			fpVector2 at = entity.position;
			if (const InterpolatedEntityComponent* track = light->interpolatedEntity)
				at = Lerp(track->previousPosition, track->currentPosition, alpha);
			// Sprites sit on the centre of the owner's bounds, not on its position. A position of
			// 240 with bounds x 0, width 120 and no offset gives 300.
			at.x += entity.bounds.x + entity.bounds.width * 0.5f + definition.offset.x;
			at.y += entity.bounds.y + entity.bounds.height * 0.5f + definition.offset.y;
			DrawLightSprite(*batch, *light, at, LerpAngle(light->previousRotation, light->currentRotation, alpha));
		}
		batch->End();

		if (!lightEffects.empty())
		{
			batch->Begin(fpMatrix4::Identity(), 3, nullptr);
			for (ParticleEffect* effect : lightEffects)
				effect->Draw(*batch, fpMatrix4::Identity());
			batch->End();
		}
		// Opened again before the fog mask, whose whole effect is in alpha. The view is restored
		// only after the mask, which is drawn in the same world coordinates as the lights.
		if (quads)
			quads->writeMask = AllChannels;
		if (fog)
			RenderLightFogMask(frame);
		if (quads)
			quads->view = saved;
	}

	// Draws one sprite at a world position. The divisions rely on GatherLights having refused
	// textures without a positive size. A size of 240 on a texture 120 wide with radius 1.5 and no
	// flicker gives scale 3. The pivot is a fraction of the texture, turned into texels.
	void VisualizerImpl::DrawLightSprite(GenericBatch& batch, const LightComponent& light, fpVector2 at,
		float angle) const
	{
		const LightComponentDefinition& definition = DefinitionOf(light);
		const float f = GetLightFlicker(light);
		const float texW = light.texture.region.width;
		const float texH = light.texture.region.height;
		const fpVector2 scale{definition.size.x / texW * f * light.radius, definition.size.y / texH * f * light.radius};
		const fpVector2 pivot{definition.textureOrigin.x * texW, definition.textureOrigin.y * texH};
		// With no flicker, strength 2 and a light factor of 1, this gives 0.5.
		// RenderCombinedLights uses the same formula, so a change here needs the same change
		// there.
		const float brightness = 0.25f * f * light.strength * lightFactor;
		const Color32 colour =
			Color4{light.color.r * brightness, light.color.g * brightness, light.color.b * brightness, 1.0f}
				.ToPremultipliedColor32();
		batch.DrawTexture(light.texture, at, colour, Color32{0, 0, 0, 255}, angle, pivot, scale, 0, 0.0f);
	}

	// The two ways differ in look, not just in method: RenderCombinedLights keeps the brighter
	// value where pieces overlap, while the tile way adds its sprites together.
	void VisualizerImpl::DrawCombinedLights(DrawContext& frame)
	{
		if (!VisualizerSwitches::oldCombineLights)
			RenderCombinedLights(frame);
		else if (GenericBatch* batch = frame.quadBatch)
		{
			// As the plain lights are drawn: their sprites add up.
			batch->Begin(fpMatrix4::Identity(), 2, nullptr);
			for (const CombinedLight* combined : combinedLightList)
				if (combined)
					DrawCombinedLightAsTiles(*batch, *combined);
			batch->End();
		}
		if (VisualizerSwitches::debugCombineLights)
			ShowCombinedLightShapes();
	}

	// Repeats the light's sprite on the tiles it covers. A bounds shape steps over the owner's
	// rectangle; otherwise the region's own tile list is used. The rotation is the current one,
	// not interpolated as for plain lights.
	void VisualizerImpl::DrawCombinedLightAsTiles(GenericBatch& batch, const CombinedLight& combined) const
	{
		if (!combined.light || !combined.combine || !combined.light->owner)
			return;
		const LightComponent& light = *combined.light;
		const Entity& entity = *light.owner;
		const LightComponentDefinition& definition = DefinitionOf(light);
		const float angle = light.currentRotation;
		if (combined.combine->boundsShape)
		{
			// Tile steps over the part of the bounds whose sprites can reach the view.
			const float grow = std::max(std::abs(definition.size.x), std::abs(definition.size.y)) * 0.5f +
				std::max(std::abs(definition.offset.x), std::abs(definition.offset.y));
			const float left = entity.position.x + entity.bounds.x;
			const float top = entity.position.y + entity.bounds.y;
			const float x0 = std::max(left, view.x - grow);
			const float y0 = std::max(top, view.y - grow);
			const float x1 = std::min(left + entity.bounds.width, view.x + view.width + grow);
			const float y1 = std::min(top + entity.bounds.height, view.y + view.height + grow);
			if (x0 >= x1 || y0 >= y1)
				return;
			// Steps from the bounds' own corner, so that the sprites stay on their tiles as the view moves.
			const float firstX = left + std::floor((x0 - left) / TileSize) * TileSize;
			// Rounds down to a whole tile, so a tile cut by the view's edge is still included:
			// with top 100 and y0 350, floor(250 / 120) is 2 and the first row starts at 340.
			const float firstY = top + std::floor((y0 - top) / TileSize) * TileSize;
			for (float y = firstY; y < y1; y += TileSize)
				for (float x = firstX; x < x1; x += TileSize)
					DrawLightSprite(batch, light,
						{x + TileSize * 0.5f + definition.offset.x, y + TileSize * 0.5f + definition.offset.y}, angle);
			return;
		}
		// Region tiles count from the region's minimum, so the stored offset is needed to place
		// them relative to the entity.
		const fpVector2 corner = entity.position + combined.regionOffset;
		for (const iVector2& tile : combined.combine->region.tiles)
		{
			const fpRect cell{corner.x + static_cast<float>(tile.x) * TileSize,
				corner.y + static_cast<float>(tile.y) * TileSize, TileSize, TileSize};
			if (cell.x >= view.x + view.width || cell.y >= view.y + view.height || cell.x + TileSize <= view.x ||
				cell.y + TileSize <= view.y)
				continue;
			DrawLightSprite(batch, light,
				{cell.x + TileSize * 0.5f + definition.offset.x, cell.y + TileSize * 0.5f + definition.offset.y},
				angle);
		}
	}

	// Interior rectangles need the region offset added here, but outline points and corners
	// already contain it from BuildCombineOutline. Adding it to those too would shift them twice.
	void VisualizerImpl::ShowCombinedLightShapes() const
	{
		if (!HasDebugDraw())
			return;
		DebugDraw& debug = GetDebugDraw();
		const Color32 yellow{255, 255, 0, 255};
		for (const CombinedLight* combined : combinedLightList)
		{
			if (!combined || !combined->light || !combined->light->owner)
				continue;
			const fpVector2 at = combined->light->owner->position;
			if (combined->interiorRects)
			{
				const fpVector2 offset = at + combined->regionOffset;
				for (const fpRect& r : *combined->interiorRects)
					debug.AddFill({r.x + offset.x, r.y + offset.y, r.width, r.height}, 0.0f, Color32::Blue());
			}
			for (const std::vector<CombineOutlinePoint>& outline : combined->outlines)
				for (size_t i = 0; i + 1 < outline.size(); ++i)
					debug.AddLine(outline[i].point + at, outline[i + 1].point + at, 0.0f, yellow);
			// A corner as a short cross at its point.
			constexpr float Arm = 10.0f;
			for (const CombineCorner& corner : combined->corners)
			{
				const fpVector2 k = corner.point + at;
				debug.AddLine({k.x - Arm, k.y - Arm}, {k.x + Arm, k.y + Arm}, 0.0f, yellow);
				debug.AddLine({k.x - Arm, k.y + Arm}, {k.x + Arm, k.y - Arm}, 0.0f, yellow);
			}
		}
	}

	// Rebuilds both lists from scratch. Without a world they stay empty. The combined list points
	// into the records of combinedLights, so an entry is good only until its record is erased.
	void VisualizerImpl::GatherLights()
	{
		plainLights.clear();
		combinedLightList.clear();
		if (!world)
			return;
		LevelState& level = world->levelState;
		// No current level counts as not dark, which leaves out the player's own light.
		const bool dark = level.currentLevel && level.currentLevel->isDark;
		const Persistent* persistent = world->persistent.get();
		const bool litPickups = persistent && persistent->upgrades.HasUpgrade(LitPickups());
		const ComponentListHandle all = level.entitySystem.GetAll<Entity>();
		const ComponentListHandle lights = ComponentList::Filter<LightComponent>(all);
		for (const ComponentList::Entry& entry : *lights)
		{
			LightComponent& light = entry.Get<LightComponent>();
			const Entity* entity = light.owner;
			if (!entity)
				continue;
			// The player's own lamp is for dark levels; elsewhere the level is lit.
			if (!dark && entity->id == level.playerId)
				continue;
			if (DefinitionOf(light).requiresLampUpgrade && !litPickups)
				continue;
			// A texture without a size would scale its sprite without bound.
			if (light.texture.IsEmpty() || light.texture.region.width <= 0.0f || light.texture.region.height <= 0.0f)
				continue;
			if (light.hideLightInFoW && level.IsTileUnrevealed(*entity))
				continue;
			const bool fogged = level.IsTileFogged(*entity);
			// An entity with a combined record is handled entirely here and does not fall through
			// to the plain list, or it would be lit twice. Its region may override the tile flags
			// and so show the light even when the owner's tile is fogged.
			if (const auto found = combinedLights.find(entity->id); found != combinedLights.end())
			{
				CombinedLight* combined = &found->second;
				if (!fogged || (combined->combine && combined->combine->overridesTileFlags))
					combinedLightList.push_back(combined);
				continue;
			}
			if (!fogged)
				plainLights.push_back(&light);
		}
	}

	// Turns a closed ring of tiles, its last entry repeating the first, into one closed outline
	// and its convex corners. Directions are 0 right, 1 down, 2 left and 3 up, with y growing
	// downwards. The ring (-1,-1), (0,-1), (1,-1), (1,0), (1,1), (0,1), (-1,1), (-1,0), (-1,-1)
	// with no offset surrounds tile (0,0) and gives corners at (0,0), (120,0), (120,120) and
	// (0,120).
	void BuildCombineOutline(const std::vector<iVector2>& tiles, std::vector<std::vector<CombineOutlinePoint>>& outlines,
		std::vector<CombineCorner>& corners, fpVector2 offset)
	{
		const size_t n = tiles.size();
		// The first step looks back at tile n - 2.
		if (n < 2)
			return;
		// Assumes steps along one axis: x is compared first, so a diagonal step to the right would
		// count as plain right.
		const auto directionOf = [](const iVector2& a, const iVector2& b) -> int32_t {
			if (a.x < b.x)
				return 0;
			if (a.y < b.y)
				return 1;
			return a.x == b.x ? 3 : 2;
		};
		std::vector<CombineOutlinePoint>& points = outlines.emplace_back();
		int32_t c = directionOf(tiles[n - 2], tiles[0]);
		for (size_t i = 0; i + 1 < n; ++i)
		{
			const int32_t g = directionOf(tiles[i], tiles[i + 1]);
			// The ring's tiles lie outside the region: measured from each
			// tile's far corner, the points fall on the region's own edges.
			const float h = static_cast<float>(tiles[i].x + 1) * TileSize + offset.x;
			const float m = static_cast<float>(tiles[i].y + 1) * TileSize + offset.y;
			fpVector2 p;
			// The arriving direction c picks the edge the point lies on, and the leaving direction
			// g decides how far along it the point sits. Going right, y is the ring tile's lower
			// side, which is the region's top edge.
			switch (c)
			{
			case 0:
				p = {g == 3 ? h : h - TileSize, m};
				break;
			case 1:
				p = {h - TileSize, g == 0 ? m : m - TileSize};
				break;
			case 2:
				p = {g == 3 ? h : h - TileSize, m - TileSize};
				break;
			default:
				p = {h, g == 0 ? m : m - TileSize};
				break;
			}
			// Two ring tiles around a corner can yield the same point. The later one replaces it,
			// because a point's direction must describe the segment that leaves it.
			if (!points.empty() && points.back().point == p)
				points.pop_back();
			points.push_back({g, p});
			c = g;
		}
		if (points.size() <= 1)
		{
			// The empty entry must go: RenderCombinedLights draws its single-sprite fallback only
			// when the outline list is empty.
			outlines.pop_back();
			return;
		}
		// Repeating the first point lets users walk pairs i and i + 1 without wrapping round.
		points.push_back(points.front());
		// A right turn leaves one convex corner, a U-turn two; a left turn,
		// concave, none.
		int32_t d = points[points.size() - 2].direction;
		for (size_t i = 0; i + 1 < points.size(); ++i)
		{
			const int32_t e = points[i].direction;
			// Turning from 0 to 2 first stores a corner of type 0, then one of type 1, both at the
			// same point. Turning from 1 to 0 matches neither test and stores nothing. The type is
			// the direction before the turn, which the renderer uses to pick a quadrant.
			while (e == (d + 1) % 4 || e == (d + 2) % 4)
			{
				corners.push_back({d, points[i].point});
				d = (d + 1) % 4;
			}
			d = e;
		}
	}

	// Loads the region's texture if its mode needs one, then records the light, if the entity has
	// one. The record keeps raw pointers to both components and to the region's rectangles, so
	// these must stay where they are until the removal hook erases it.
	void VisualizerImpl::OnCombineComponentAdded(CombineComponent& combine)
	{
		using Mode = CombineComponentDefinition::RenderingModeType;
		if (const CombineComponentDefinition* definition = combine.definition;
			definition && definition->renderingMode != Mode::None && !definition->texture.empty() && loadTexture_)
			combine.texture = loadTexture_(const_string_range(definition->texture.c_str()));
		Entity* entity = combine.owner;
		LightComponent* light = entity ? entity->GetComponentIfPresent<LightComponent>() : nullptr;
		if (!light)
			return;
		CombinedLight& record = combinedLights[entity->id];
		// Resets a record left under the same id, so that no old outline or rectangle pointer
		// survives.
		record = CombinedLight{};
		record.combine = &combine;
		record.light = light;
		// A bounds shape is drawn straight from the entity's rectangle and needs no traced
		// outline.
		if (combine.boundsShape)
			return;
		TileRegion& region = combine.region;
		// The rectangles are cached in the region and built once; the flag tells a finished empty
		// result from one not yet made.
		if (!region.computed[0])
		{
			region.rects[0].clear();
			TileRegion::BuildRects(region, region.rects[0], 0);
			region.computed[0] = true;
		}
		// A region whose minimum x is 3 with its origin tile at 5 starts two tiles to the left:
		// -240.
		record.regionOffset = {static_cast<float>(region.min.x - combine.originTile.x) * TileSize,
			static_cast<float>(region.min.y - combine.originTile.y) * TileSize};
		record.interiorRects = &region.rects[0];
		BuildCombinedLightShape(record);
	}

	// The record is found by the owner's id, so this has to run while the owner is still set.
	void VisualizerImpl::OnCombineComponentRemoved(CombineComponent& combine)
	{
		if (combine.owner)
			combinedLights.erase(combine.owner->id);
	}

	// Can be called again for the same record, as it clears the old shape first. The outer outline
	// is traced once and kept in the region; holes then add outlines and corners of their own to
	// the same lists.
	void VisualizerImpl::BuildCombinedLightShape(CombinedLight& light)
	{
		light.outlines.clear();
		light.corners.clear();
		if (!light.combine)
			return;
		TileRegion& region = light.combine->region;
		if (region.outline.empty() && !region.tiles.empty())
			TileRegion::TraceOutline(region.max, region.min, region.tiles, region.outline);
		if (region.outline.empty())
			return;
		// The holes come in storage every region shares: copied out first.
		const std::vector<std::vector<iVector2>>& holes = TileRegion::FindHoles(region);
		// The hole lists and the ring are members used as scratch space, so their memory is reused
		// from one region to the next.
		combineHoles_.resize(holes.size());
		for (size_t i = 0; i < holes.size(); ++i)
			combineHoles_[i].assign(holes[i].begin(), holes[i].end());
		light.outlines.reserve(1 + combineHoles_.size());
		TileRegion::TraceBoundaryTiles(region.outline, combineRing_);
		BuildCombineOutline(combineRing_, light.outlines, light.corners, light.regionOffset);
		for (const std::vector<iVector2>& hole : combineHoles_)
		{
			TileRegion::TraceBoundaryTiles(hole, combineRing_);
			BuildCombineOutline(combineRing_, light.outlines, light.corners, light.regionOffset);
		}
	}

	void VisualizerImpl::OnRopeComponentAdded(RopeComponent& rope)
	{
		if (rope.definition && !rope.definition->texture.empty() && loadTexture_)
			rope.texture = loadTexture_(const_string_range(rope.definition->texture.c_str()));
	}

	void VisualizerImpl::OnTextureOverlayComponentAdded(TextureOverlayComponent& overlay)
	{
		if (overlay.definition && !overlay.definition->texture.empty() && loadTexture_)
			overlay.texture = loadTexture_(const_string_range(overlay.definition->texture.c_str()));
	}

	// Builds a glow around a whole region from one light texture: its centre fills the interior,
	// strips from the centre outwards line the edges, and quarters fill the convex corners. Edge
	// pieces reach w beyond the region.
	void VisualizerImpl::RenderCombinedLights(DrawContext& frame)
	{
		GenericBatch* batch = frame.quadBatch;
		if (!batch)
			return;
		const fpRect seen{view.x, view.y, view.width, view.height};
		const auto meets = [&seen](const fpRect& r, float grow) {
			return r.x - grow < seen.x + seen.width && r.y - grow < seen.y + seen.height &&
				seen.x < r.x + r.width + grow && seen.y < r.y + r.height + grow;
		};
		// Clamped before the cast, since a value such as 300 does not fit in a byte; it becomes
		// 255.
		const auto channel = [](float value) {
			return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
		};
		// Blend mode 9 keeps the brighter value: overlapping pieces of one
		// light, and different lights, never add up.
		batch->Begin(fpMatrix4::Identity(), 9, nullptr);
		for (const CombinedLight* combined : combinedLightList)
		{
			if (!combined || !combined->light || !combined->combine || !combined->light->owner)
				continue;
			const LightComponent& light = *combined->light;
			const Entity& entity = *light.owner;
			const LightComponentDefinition& definition = DefinitionOf(light);
			const float f = GetLightFlicker(light);
			const float k = 0.25f * f * light.strength * lightFactor * 255.0f;
			const Color32 colour{channel(light.color.r * k), channel(light.color.g * k), channel(light.color.b * k), 255};
			const fpRect b{entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y,
				entity.bounds.width, entity.bounds.height};
			// Half the sprite's width, used for both axes: size 240 with radius 1 and no flicker
			// gives 120.
			const float w = definition.size.x * 0.5f * f * light.radius;
			TileCoords region;
			region.texture = light.texture;
			SetTileCoordsFromRegion(region);
			if (combined->combine->boundsShape)
			{
				// Pulled in by half a tile on each side, so bounds 360 wide leave 240, and the
				// glow starts at the centres of the outer tiles.
				const fpRect r{b.x + 60.0f, b.y + 60.0f, b.width - 120.0f, b.height - 120.0f};
				if (meets(r, w))
					AddNineSliceQuads(region, r, *batch, w, colour);
				continue;
			}
			if (!meets(b, w) || !light.texture.physical)
				continue;
			batch->SetTexture(light.texture);
			const float u0 = region.u0, v0 = region.v0, u1 = region.u1, v1 = region.v1;
			const float uM = (u0 + u1) * 0.5f;
			const float vM = (v0 + v1) * 0.5f;
			const fpVector2 at = entity.position;
			// With no outline to follow, the whole texture is drawn once around the centre of the
			// bounds.
			if (combined->outlines.empty())
			{
				const fpVector2 centre{b.x + b.width * 0.5f, b.y + b.height * 0.5f};
				AddRawQuad(*batch, {u1, v1}, {u0, v0}, {centre.x - w, centre.y - w}, {centre.x + w, centre.y + w},
					colour);
			}
			for (const std::vector<CombineOutlinePoint>& outline : combined->outlines)
				for (size_t i = 0; i + 1 < outline.size(); ++i)
				{
					const fpVector2 p = outline[i].point + at;
					const fpVector2 q = outline[i + 1].point + at;
					// Each strip lies on the outer side of its edge. Direction 0 from (0,0) to
					// (120,0) with w 60 covers (0,-60) to (120,0). Positions go in as smallest
					// corner then largest, which is why p and q swap places for directions 2 and
					// 3; texture coordinates go in the other way round.
					switch (outline[i].direction)
					{
					case 0:
						AddRawQuad(*batch, {uM, vM}, {uM, v0}, {p.x, p.y - w}, q, colour);
						break;
					case 1:
						AddRawQuad(*batch, {u1, vM}, {uM, vM}, p, {q.x + w, q.y}, colour);
						break;
					case 2:
						AddRawQuad(*batch, {uM, v1}, {uM, vM}, q, {p.x, p.y + w}, colour);
						break;
					default:
						AddRawQuad(*batch, {uM, vM}, {u0, vM}, {q.x - w, q.y}, p, colour);
						break;
					}
				}
			for (const CombineCorner& corner : combined->corners)
			{
				const fpVector2 k2 = corner.point + at;
				// Fills the gap between two strips at a convex corner. Type 1 at (120,120) with w
				// 60 covers (120,120) to (180,180).
				switch (corner.type)
				{
				case 0:
					AddRawQuad(*batch, {u1, vM}, {uM, v0}, {k2.x, k2.y - w}, {k2.x + w, k2.y}, colour);
					break;
				case 1:
					AddRawQuad(*batch, {u1, v1}, {uM, vM}, k2, {k2.x + w, k2.y + w}, colour);
					break;
				case 2:
					AddRawQuad(*batch, {uM, v1}, {u0, vM}, {k2.x - w, k2.y}, {k2.x, k2.y + w}, colour);
					break;
				default:
					AddRawQuad(*batch, {uM, vM}, {u0, v0}, {k2.x - w, k2.y - w}, k2, colour);
					break;
				}
			}
			if (combined->interiorRects)
				for (const fpRect& r : *combined->interiorRects)
				{
					const fpVector2 offset = at + combined->regionOffset;
					// Both texture coordinates are the centre, so the interior gets one flat
					// colour that meets the inner side of the strips.
					AddRawQuad(*batch, {uM, vM}, {uM, vM}, {r.x + offset.x, r.y + offset.y},
						{r.x + offset.x + r.width, r.y + offset.y + r.height}, colour);
				}
		}
		batch->End();
	}

	// Uncovers the light map tile by tile. If there is no active layer or no tile texture, nothing
	// is drawn and the map stays hidden as it was cleared.
	void VisualizerImpl::RenderLightFogMask(DrawContext& frame)
	{
		GenericBatch* batch = frame.quadBatch;
		if (!batch || !world)
			return;
		const LevelState& level = world->levelState;
		const TilemapLayer* active = FindActiveLayer(level);
		if (!active)
			return;
		const TilemapLayer& layer = *active;
		const iRect tiles = GetVisibleTileRect(layer, 1, 0);
		batch->Begin(fpMatrix4::Identity(), 10, nullptr);
		if (lightTileTexture.physical)
		{
			const Texture& texture = lightTileTexture;
			batch->SetTexture(texture);
			const fpVector2 texel = texture.physical->texelScale;
			const fpRect& region = texture.region;
			const fpVector2 uv0{region.x * texel.x, region.y * texel.y};
			const fpVector2 uv1{(region.x + region.width) * texel.x, (region.y + region.height) * texel.y};
			// Negative when the texture is larger than a tile: a width of 180 gives -30, so the
			// quad spreads 30 past the tile on both sides and overlaps its neighbours.
			const float insetX = (TileSize - region.width) * 0.5f;
			const float insetY = (TileSize - region.height) * 0.5f;
			const Color32 white{255, 255, 255, 255};
			for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
				for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
				{
					// The visible rectangle counts from the layer's corner, while the flags and
					// world positions use map tiles.
					const int32_t mapX = layer.x + x;
					const int32_t mapY = layer.y + y;
					if ((level.tileFlags.Get(mapX, mapY, 0) & FlagSeen) == 0)
						continue;
					const float left = static_cast<float>(mapX) * TileSize;
					const float top = static_cast<float>(mapY) * TileSize;
					AddRawQuad(*batch, uv1, uv0, {left + insetX, top + insetY},
						{left + TileSize - insetX, top + TileSize - insetY}, white);
				}
		}
		batch->End();
	}

	bool VisualizerImpl::DrawsIntoDepthTexture(const DrawItem& item)
	{
		// Written as a negated test so that a NaN depth is refused too; exactly 300 still passes.
		if (!(item.depth <= DeepestDepthItem))
			return false;
		switch (item.kind)
		{
		case DrawItemKind::Tiles:
		case DrawItemKind::ActiveTiles:
		case DrawItemKind::Fringes:
		case DrawItemKind::TextureSprite:
		case DrawItemKind::Sprite:
		case DrawItemKind::RigidCharacter:
		case DrawItemKind::Rope:
			return true;
		case DrawItemKind::Decal:
			// Judged by the first vertex alone: a decal with any transparency there stays out of
			// the depth texture.
			return item.object && item.Get<PlacedDecal>()->vertices[0].colour.a == 255;
		case DrawItemKind::CombinedRegion:
		{
			using Mode = CombineComponentDefinition::RenderingModeType;
			const CombineComponent* combine = item.Get<CombineComponent>();
			if (!combine || !combine->definition)
				return false;
			const Mode mode = combine->definition->renderingMode;
			// The other rendering modes are left out, as is a region without a definition.
			return mode == Mode::TileTexture || mode == Mode::Conveyor;
		}
		default:
			return false;
		}
	}

	// Needs drawList filled beforehand and draws it in list order. Without a batch the target is
	// still cleared to white, but depthPassRendered is not set, so the flag stands for a pass that
	// really drew its items.
	void VisualizerImpl::RenderDepthPass(DrawContext& frame)
	{
		if (!depthTarget || !depthTarget->framebuffer)
			return;
		const TargetScope scope(*depthTarget);
		TargetScope::Clear(1.0f, 1.0f, 1.0f, 1.0f);
		GenericBatch* batch = frame.quadBatch;
		if (!batch)
			return;
		QuadBatch* quads = dynamic_cast<QuadBatch*>(batch);
		ViewProjection saved;
		if (quads)
		{
			saved = quads->view;
			quads->view = MakeWorldProjection(frame);
		}
		batch->Begin(fpMatrix4::Identity(), 5, depthWriteEffect.get());
		for (const DrawItem& item : drawList)
			if (DrawsIntoDepthTexture(item))
				DispatchDrawItem(frame, *batch, item);
		batch->End();
		if (quads)
			quads->view = saved;
		depthPassRendered = true;
	}
}
