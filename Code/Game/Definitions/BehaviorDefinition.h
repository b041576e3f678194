#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Behaviors/BehaviorProgram.h"

#include <cstdint>

namespace vek
{
	// The record of a behaviour tree of a character: its stack size, whether
	// its run-time state is kept in the per-level saves, and its programs. So
	// far the programs are the main one alone, named after the behaviour; the
	// tree compiler fills them.
	//
	// The "Behavior" element's attributes "StackSize" (an integer) and
	// "Persistent" (true when its first non-blank character is '1', 'T' or 't')
	// are each read only when present, so a template's values hold otherwise.
	class BehaviorDefinition : public DefinitionBase_AutoDecl<BehaviorDefinition>
	{
	public:
		// Bytes of each program's stack in a component bound to the behaviour.
		int32_t stackSize = 90;
		BehaviorProgramSet programSet;
		bool persistent = false;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/behaviors.xml", load group 2.
	template<>
	DefinitionTable<BehaviorDefinition>& DefinitionTable<BehaviorDefinition>::Instance();
}
