/*
 * Overlays the start state and effect name on the record's present values, leaving the name
 * unresolved.
 */
#include "Game/Definitions/ScreenParticleEffectComponentDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void ScreenParticleEffectComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildBool(element, "StartSwitchedOn", startSwitchedOn);
		ReadChildName(element, "ParticleEffectDefinition", particleEffectDefinition);
	}
}
