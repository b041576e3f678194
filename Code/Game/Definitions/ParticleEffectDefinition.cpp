/*
 * Reads how a particle effect is drawn from XML, over the values already held, and provides the
 * table of these definitions.
 */
#include "Game/Definitions/ParticleEffectDefinition.h"

#include "Game/Definitions/ChildValues.h"

#include <string_view>

namespace vek
{
	void ParticleEffectDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "VisibleFromUpgrade", visibleFromUpgrade);
		// The string_view makes the comparisons look at characters, not at pointers. An absent
		// Ordering reads as empty text, matches no word and so keeps the present order, just as
		// "Front" with a capital does.
		const std::string_view order = element.child("Ordering").child_value();
		if (order == "front")
			ordering = Ordering::Front;
		else if (order == "middle")
			ordering = Ordering::Middle;
		else if (order == "behind")
			ordering = Ordering::Behind;
		ReadChildInt(element, "CustomRenderingPriority", customRenderingPriority);
		ReadChildBool(element, "IsLit", isLit);
		ReadChildBool(element, "IsLight", isLight);
		ReadChildBool(element, "HideOnDisable", hideOnDisable);
		ReadChildBool(element, "ForceRestart", forceRestart);
		ReadChildBool(element, "IgnoreRotation", ignoreRotation);
		ReadChildBool(element, "DontMirror", dontMirror);
		ReadChildBool(element, "HideInFoW", hideInFoW);
		ReadChildBool(element, "CutsceneFreeze", cutsceneFreeze);
		ReadChildBool(element, "ManualColorHandling", manualColorHandling);
		ReadChildName(element, "ParticleEffect", particleEffect);
	}

	template<>
	DefinitionTable<ParticleEffectDefinition>& DefinitionTable<ParticleEffectDefinition>::Instance()
	{
		// Built on the first call; later calls return the same table.
		static DefinitionTable<ParticleEffectDefinition> table(
			"ParticleEffectDefinitions", "ParticleEffect", "@Name", "Definitions/particles.xml", 1);
		return table;
	}
}
