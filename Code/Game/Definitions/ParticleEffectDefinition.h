#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a particle effect of the game. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class ParticleEffectDefinition : public DefinitionBase_AutoDecl<ParticleEffectDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/particles.xml", load group 1.
	template<>
	DefinitionTable<ParticleEffectDefinition>& DefinitionTable<ParticleEffectDefinition>::Instance();
}
