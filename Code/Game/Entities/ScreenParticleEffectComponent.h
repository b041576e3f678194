#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/ScreenParticleEffectComponentDefinition.h"

#include <memory>

namespace vek
{
	class ParticleEffect;
	class PropertyMap;

	// A particle effect drawn across the screen (rain, dust), switched on and
	// off by level mechanisms. The screen particle effect simulator makes,
	// moves and ends the effect. An entity made at run time gets no
	// properties and so starts switched off with no effect name.
	//
	// Snapshot data, the same at every save kind: active as a bool byte,
	// then particleEffect as a pooled string. A bool byte other than 0 and 1,
	// a bad string or short data throws InputArchive::CorruptData. The
	// running effect is not saved: a loaded active component gets a new one.
	class ScreenParticleEffectComponent : public EntityComponent<ScreenParticleEffectComponent, ScreenParticleEffectComponentDefinition>
	{
	public:
		// Switched by the scripts through the screen particle effect simulation.
		bool active = false;
		// The name of the particle effect to play.
		mapped_const_string_ref particleEffect;
		// The running effect while one exists.
		std::shared_ptr<ParticleEffect> effect;

		// "StartActive" and "ParticleEffect"; an absent one takes the
		// definition's "StartSwitchedOn" or "ParticleEffectDefinition".
		void ApplyProperties(const PropertyMap& properties) override;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
