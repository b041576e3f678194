/*
 * Lays an entity's effect settings over the values already held, then turns the named particle
 * effects into pointers to table entries. The names are looked up during Parse, so the
 * particle-effect table must be filled by then.
 */
#include "Game/Definitions/EffectComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/ParticleEffectDefinition.h"

namespace vek
{
	void EffectComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildBool(element, "ParticlesStandAlone", particlesStandAlone);
		ReadChildBool(element, "ParticlesAlwaysUpdate", particlesAlwaysUpdate);
		ReadChildBool(element, "ParticlesAlwaysVisible", particlesAlwaysVisible);
		ReadChildBool(element, "DestroyEntityOnEnd", destroyEntityOnEnd);
		ReadChildBool(element, "RequireLamp", requireLamp);
		ReadChildBool(element, "VisibleThroughHiddenMask", visibleThroughHiddenMask);
		if (const char* mode = element.child("DirectionMode").child_value(); *mode != '\0')
			directionMode = ParseDirectionMode(mode);
		// An effect drawn while its entity is off screen must also move on.
		if (particlesAlwaysVisible)
			particlesAlwaysUpdate = true;

		// Leaving before the clear is what preserves an inherited list when the element names no
		// effect of its own.
		if (!element.child("ParticleEffect"))
			return;
		// From here the old list is gone, even if none of the new names resolves and the list ends
		// up empty.
		particleEffects.clear();
		const auto& table = DefinitionTable<ParticleEffectDefinition>::Instance();
		for (const pugi::xml_node item : element.children("ParticleEffect"))
		{
			const char* effectName = item.child_value();
			const ParticleEffectDefinition* definition = table.Find(InternString(effectName));
			if (definition == nullptr)
			{
				// The component element is nested in its entity, so the parent's "Name" tells
				// which record to correct.
				VEK_LOG_WARNING("ParticleEffectDefinition " << effectName << " missing, used from Effect in entity "
					<< element.parent().attribute("Name").value());
				continue;
			}
			particleEffects.push_back({definition, Xml::GetAttributeFloat(item, "Depth", 0.0f)});
		}
	}
}
