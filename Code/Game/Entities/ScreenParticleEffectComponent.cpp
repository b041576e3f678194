/*
 * Fills the switch and the effect name from level properties, with the definition as fallback, and
 * carries both through snapshots. Neither field is tagged in the data, so LoadData has to read
 * them in the order SaveData wrote them.
 */
#include "Game/Entities/ScreenParticleEffectComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void ScreenParticleEffectComponent::ApplyProperties(const PropertyMap& properties)
	{
		// Both fields are always written, so a placed entity follows its
		// definition rather than what creation left.
		const bool startOn = definition ? definition->startSwitchedOn : false;
		const mapped_const_string_ref name = definition ? definition->particleEffectDefinition : mapped_const_string_ref();
		// An explicit "StartActive" of false wins over a definition that starts switched on.
		active = properties.GetBool("StartActive", startOn);
		particleEffect = properties.GetInternedString("ParticleEffect", name);
	}

	void ScreenParticleEffectComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(active);
		out.WritePooledString(particleEffect);
	}

	void ScreenParticleEffectComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		active = in.ReadBool();
		in.ReadPooledString(particleEffect);
	}
}
