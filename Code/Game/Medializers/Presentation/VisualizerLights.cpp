#include "Common/Shared/SimplexNoise.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Medializers/Presentation/VisualizerImpl.h"

namespace vek
{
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
}
