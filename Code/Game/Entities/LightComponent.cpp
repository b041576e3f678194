/*
 * Fills a light from its definition at binding, lets level properties override the fog flag, and
 * saves just that flag and the on switch.
 */
#include "Game/Entities/LightComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

namespace vek
{
	LightComponent::ResolveTextureFunction LightComponent::ResolveTexture;

	void LightComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		interpolatedEntity = system.GetComponent<InterpolatedEntityComponent>(id);
		if (definition == nullptr)
			return;
		// Calling an empty std::function throws, so without an installed lookup the texture is
		// left as it was.
		if (!definition->texture.empty() && ResolveTexture)
			texture = ResolveTexture(const_string_range(definition->texture.c_str()));
		hideLightInFoW = definition->hideInFoW;
		color = definition->color;
		if (definition->dieDownTime > 0.0f)
			radius = 0.0f;
	}

	void LightComponent::ApplyProperties(const PropertyMap& properties)
	{
		// The fallback is the flag Bind copied from the definition, so properties must be applied
		// after binding.
		hideLightInFoW = properties.GetBool("HideLightInFoW", hideLightInFoW);
	}

	void LightComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(hideLightInFoW);
		out.WriteBool(on);
	}

	void LightComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		hideLightInFoW = in.ReadBool();
		on = in.ReadBool();
	}
}
