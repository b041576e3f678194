#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Behaviors/BehaviorProgram.h"

#include <cstdint>

namespace vek
{
	// The record of a behaviour tree of a character: its stack size, whether
	// its run-time state is kept in the per-level saves, and its programs,
	// compiled from the element's first child element (the root node): the
	// main program, named after the behaviour, and one handler program per
	// Event node, named after the program holding it followed by "Event".
	//
	// A node element is named after its kind; its attributes are its
	// properties but the inline decorators "Succeed", "Invert" and "Repeat"
	// (values beginning with t, T, f or F), which wrap it in decorator nodes.
	// Bad nodes are logged and the rest compiles: more than 255 children or a
	// wrong child count (ERROR, the node and its subtree left out), a bad set
	// of decorators (WARNING, none applied), a child that is no element
	// (WARNING with its offset, skipped). A read function's exception, such as
	// an Event without "Name", leaves Parse for the table loader.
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

	private:
		// Appends the subtree of the element to the program.
		void Compile(int32_t programIndex, pugi::xml_node node);
		void AppendNode(
			int32_t programIndex, int32_t kindId, pugi::xml_node element, PropertyMap properties, int32_t namedChildren);
	};

	// "Definitions/behaviors.xml", load group 2.
	template<>
	DefinitionTable<BehaviorDefinition>& DefinitionTable<BehaviorDefinition>::Instance();
}
