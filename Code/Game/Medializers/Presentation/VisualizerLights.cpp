#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/DrawContext.h"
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
#include "Game/Medializers/Presentation/VisualizerImpl.h"
#include "Game/State/Persistent.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/Level/LevelState.h"
#include "OpenGL/Graphics/LightOverlayEffect2.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"

#include <GL/glew.h>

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
		constexpr uint32_t AllChannels = 15;

		// Binds a render target over its whole size for one pass and puts the
		// framebuffer, the viewport and the clear colour back when it ends.
		class TargetScope
		{
		public:
			explicit TargetScope(const RenderTarget& target)
			{
				glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
				glGetIntegerv(GL_VIEWPORT, viewport_);
				glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_);
				RenderTarget::Bind(target.framebuffer);
				const iVector2 size = target.GetSize();
				glViewport(0, 0, size.x, size.y);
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
			TargetScope(const TargetScope&) = delete;
			TargetScope& operator=(const TargetScope&) = delete;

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
			static const mapped_const_string_ref name = InternString("lamp.lit_pickups");
			return name;
		}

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
		lightFactor = a.lightFactor;
		if (const LoadedEnvironment* b = GetEnvironmentB())
			lightFactor += (b->definition->lightFactor - lightFactor) * world->levelState.environmentState.blend;

		GenericBatch* batch = frame.quadBatch;
		GatherLights();
		if (!batch)
			return;
		QuadBatch* quads = dynamic_cast<QuadBatch*>(batch);
		ViewProjection saved;
		if (quads)
		{
			saved = quads->view;
			quads->writeMask = ColourChannels;
			ViewProjection::Orthographic(
				quads->view, {view.x, view.y, view.width, view.height}, fpMatrix4::Identity(), -1000.0f, 1000.0f, false);
		}

		if (!combinedLightList.empty())
			RenderCombinedLights(frame);

		batch->Begin(fpMatrix4::Identity(), 2, nullptr);
		const float alpha = frame.interpolation;
		for (const LightComponent* light : plainLights)
		{
			const LightComponentDefinition& definition = DefinitionOf(*light);
			const Entity& entity = *light->owner;
			const float f = GetLightFlicker(*light);
			const float texW = light->texture.region.width;
			const float texH = light->texture.region.height;
			const fpVector2 scale{definition.size.x / texW * f * light->radius, definition.size.y / texH * f * light->radius};
			const fpVector2 pivot{definition.textureOrigin.x * texW, definition.textureOrigin.y * texH};
			const float brightness = 0.25f * f * light->strength * lightFactor;
			const Color32 colour = Color4{light->color.r * brightness, light->color.g * brightness,
				light->color.b * brightness, 1.0f}
									   .ToPremultipliedColor32();
			const float angle = LerpAngle(light->previousRotation, light->currentRotation, alpha);
			fpVector2 at = entity.position;
			if (const InterpolatedEntityComponent* track = light->interpolatedEntity)
				at = Lerp(track->previousPosition, track->currentPosition, alpha);
			at.x += entity.bounds.x + entity.bounds.width * 0.5f + definition.offset.x;
			at.y += entity.bounds.y + entity.bounds.height * 0.5f + definition.offset.y;
			batch->DrawTexture(light->texture, at, colour, Color32{0, 0, 0, 255}, angle, pivot, scale, 0, 0.0f);
		}
		batch->End();

		if (!lightEffects.empty())
		{
			batch->Begin(fpMatrix4::Identity(), 3, nullptr);
			for (ParticleEffect* effect : lightEffects)
				effect->Draw(*batch, fpMatrix4::Identity());
			batch->End();
		}
		if (quads)
			quads->writeMask = AllChannels;
		if (fog)
			RenderLightFogMask(frame);
		if (quads)
			quads->view = saved;
	}

	void VisualizerImpl::GatherLights()
	{
		plainLights.clear();
		combinedLightList.clear();
		if (!world)
			return;
		LevelState& level = world->levelState;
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

	void VisualizerImpl::RenderCombinedLights(DrawContext& frame) { (void)frame; }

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
			const float insetX = (TileSize - region.width) * 0.5f;
			const float insetY = (TileSize - region.height) * 0.5f;
			const Color32 white{255, 255, 255, 255};
			for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
				for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
				{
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
			return item.object && item.Get<PlacedDecal>()->vertices[0].colour.a == 255;
		case DrawItemKind::CombinedRegion:
		{
			using Mode = CombineComponentDefinition::RenderingModeType;
			const CombineComponent* combine = item.Get<CombineComponent>();
			if (!combine || !combine->definition)
				return false;
			const Mode mode = combine->definition->renderingMode;
			return mode == Mode::TileTexture || mode == Mode::Conveyor;
		}
		default:
			return false;
		}
	}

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
