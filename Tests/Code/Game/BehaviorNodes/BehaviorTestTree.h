#pragma once

#include "Common/Shared/StringPool.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Support/DefinitionParsing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek::test
{
	inline constexpr float Frame60 = 1.0f / 60.0f;

	// A behaviour named "b" compiled from its tree, with one bound state per
	// program, run without a world unless given one.
	struct Tree
	{
		explicit Tree(const std::string& root, int32_t stackSize = 90)
		{
			RegisterBehaviorNodes();
			definition.name = InternString("b");
			ParseInto(definition, ("<Behavior>" + root + "</Behavior>").c_str());
			states.resize(definition.programSet.programs.size());
			for (BehaviorState& state : states)
				state.data.assign(static_cast<std::size_t>(stackSize), 0);
		}

		BehaviorResult Run(float step = Frame60, int32_t program = 0)
		{
			return RunBehaviorProgram(definition.programSet, states, program, step, nullptr, nullptr, 0);
		}

		bool Dispatch(uint32_t bits) { return DispatchBehaviorEvents(definition.programSet, states, 0, handlers, bits); }

		// The template of the main program's first node, its header included.
		std::vector<uint8_t> RootFrame() const
		{
			const BehaviorProgram& program = definition.programSet.programs.at(0);
			const BehaviorNode& root = program.nodes.at(0);
			const auto begin = program.data.begin() + root.dataOffset;
			return {begin, begin + root.frameSize};
		}

		BehaviorDefinition definition;
		BehaviorStates states;
		BehaviorEventPrograms handlers;
	};
}
