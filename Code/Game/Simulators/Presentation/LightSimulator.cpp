#include "Game/Simulators/Presentation/LightSimulator.h"

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Tile flag bits the light reads: seen through the fog of war, and the
		// two kinds of hidden tile that cover whatever lies in them.
		constexpr uint8_t FlagVisible = 0x02;
		constexpr uint8_t FlagsCovering = 0x04 | 0x08;
		constexpr float TileSize = 120.0f;

		float LightUpSpeed()
		{
			return Constants::Current ? Constants::Current->lightUpSpeed : Constants{}.lightUpSpeed;
		}

		const LightComponentDefinition& DefinitionOf(const LightComponent& light)
		{
			static const LightComponentDefinition fallback;
			return light.definition ? *light.definition : fallback;
		}
	}

	void LightSimulator::RecordRotations()
	{
		const int32_t n = ++updateCounter;
		// No list before the first entity step.
		if (!world.levelState.updateList)
			return;
		const ComponentListHandle lights = ComponentList::Filter<LightComponent>(world.levelState.updateList);
		for (const ComponentList::Entry& entry : *lights)
		{
			auto& light = entry.Get<LightComponent>();
			// A light missed for a step or more starts again from where it
			// stands, so that its first drawn frames do not swing.
			const bool recordedLastStep = light.rotationStep == n || light.rotationStep == n - 1;
			light.previousRotation = recordedLastStep ? light.currentRotation : light.rotation;
			light.currentRotation = light.rotation;
			light.rotationStep = n;
		}
	}

	void LightSimulator::UpdateLevels(float dt)
	{
		if (!world.levelState.updateList)
			return;
		const ComponentListHandle lights = ComponentList::Filter<LightComponent>(world.levelState.updateList);
		for (const ComponentList::Entry& entry : *lights)
			UpdateLevel(entry.Get<LightComponent>(), dt);
	}

	bool LightSimulator::IsCovered(const LightComponent& light, uint8_t flags) const
	{
		if ((flags & FlagsCovering) == 0)
			return false;
		// An area that stands for itself is not hidden by the tiles under it.
		const Entity* entity = light.owner;
		const auto* combine = entity ? entity->GetComponentIfPresent<CombineComponent>() : nullptr;
		return combine == nullptr || !combine->overridesTileFlags;
	}

	void LightSimulator::UpdateLevel(LightComponent& light, float dt) const
	{
		const LightComponentDefinition& definition = DefinitionOf(light);
		const Entity* entity = light.owner;
		if (definition.fadeoutAffectsStrength && entity != nullptr)
			if (const auto* effect = entity->GetComponentIfPresent<VisualEffectComponent>())
				light.strength = 1.0f - effect->invisibility;
		if (definition.manageRadiusManually)
			return;

		const bool dieDown = definition.dieDownTime > 0.0f;
		uint8_t flags = 0;
		if (entity != nullptr)
		{
			const float cx = entity->position.x + entity->bounds.x + entity->bounds.width * 0.5f;
			const float cy = entity->position.y + entity->bounds.y + entity->bounds.height * 0.5f;
			flags = world.levelState.tileFlags.Get(static_cast<int32_t>(std::floor(cx / TileSize)),
				static_cast<int32_t>(std::floor(cy / TileSize)), 0);
		}
		const bool hiddenInFog = light.hideLightInFoW && (flags & FlagVisible) == 0;
		if (!hiddenInFog && light.on && !IsCovered(light, flags))
		{
			if (dieDown)
				light.strength = 1.0f;
			if (light.radius < 1.0f)
				light.radius = std::min(light.radius + LightUpSpeed() * dt, 1.0f);
			return;
		}
		if (dieDown)
		{
			const float fall = dt / definition.dieDownTime;
			light.radius = std::max(light.radius - fall, 0.0f);
			light.strength = std::max(light.strength - fall, 0.0f);
		}
		else
			light.radius = 0.0f;
	}
}
