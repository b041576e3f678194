#include "Game/Definitions/ParticleEffectDefinition.h"

namespace vek
{
	void ParticleEffectDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<ParticleEffectDefinition>& DefinitionTable<ParticleEffectDefinition>::Instance()
	{
		static DefinitionTable<ParticleEffectDefinition> table(
			"ParticleEffectDefinitions", "ParticleEffect", "@Name", "Definitions/particles.xml", 1);
		return table;
	}
}
