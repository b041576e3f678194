#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"

#include <pugixml.hpp>

#include <cstdint>
#include <istream>
#include <vector>

namespace vek
{
	// The record of a hierarchical state machine as a definition file gives it:
	// named inputs, a tree of named states whose every state carries a T, and
	// per state the transitions guarded by one input each. The running machine
	// keeps one value per input and walks these records; nothing here changes
	// once read.

	// A transition of a state. It is taken when the value of its input differs
	// from negated; a destination of -1 (a name that is no state) is never
	// taken, and an input of -1 (no name given) is left to the running machine.
	struct HFSMTransitionDefinition
	{
		int32_t destination = -1;
		int32_t input = -1;
		bool negated = false;

		bool operator==(const HFSMTransitionDefinition&) const = default;
	};

	struct HFSMInputDefinition
	{
		// A bool keeps its value until it is set again; a trigger is a one-shot
		// that the running machine clears when it takes a transition and after
		// every evaluation. Files name them "bool" and "trigger".
		enum InputType : int32_t
		{
			Bool = 0,
			Trigger = 1,
		};

		mapped_const_string_ref name;
		InputType type = Bool;
	};

	const EnumNameTable& GetEnumNameTable(HFSMInputDefinition::InputType);
	std::istream& operator>>(std::istream& in, HFSMInputDefinition::InputType& value);

	template<class T>
	struct HFSMStateDefinition
	{
		// Tried in this order, before those of the ancestors.
		std::vector<HFSMTransitionDefinition> transitions;
		// The enclosing state; -1 for a root.
		int32_t parent = -1;
		mapped_const_string_ref name;
		T data{};
	};

	template<class T>
	class HFSMDefinition
	{
	public:
		using NameIndex = HashMapRH<mapped_const_string_ref, int32_t>;

		// Index 0 is the root "_Root"; every other state follows its parent,
		// depth-first in document order. A machine read over a copy of another
		// one appends a second root and its own states after the copied ones.
		std::vector<HFSMStateDefinition<T>> states;
		// In the order they were declared or first named by a transition.
		std::vector<HFSMInputDefinition> inputs;
		// A name means the last state or input read under it.
		NameIndex stateIndex;
		NameIndex inputIndex;
		// Where a new running machine starts; -1 when the machine has no state
		// to start in.
		int32_t initialState = -1;

		// The index of a state or an input, or -1.
		int32_t FindState(const mapped_const_string_ref& name) const { return Find(stateIndex, name); }
		int32_t FindInput(const mapped_const_string_ref& name) const { return Find(inputIndex, name); }

		// Whether an input of that name exists and is a trigger, for the callers
		// that choose between firing an input and setting it.
		bool IsTrigger(const mapped_const_string_ref& name) const
		{
			const int32_t index = FindInput(name);
			return index >= 0 && inputs[index].type == HFSMInputDefinition::Trigger;
		}

		// Appends an input and makes the name mean it.
		int32_t AddInput(const mapped_const_string_ref& name, HFSMInputDefinition::InputType type)
		{
			const int32_t index = static_cast<int32_t>(inputs.size());
			inputs.push_back({name, type});
			inputIndex[name] = index;
			return index;
		}

		// The input of that name, appended as a bool when there is none.
		HFSMInputDefinition& FindOrAddInput(const mapped_const_string_ref& name)
		{
			int32_t index = FindInput(name);
			if (index < 0)
				index = AddInput(name, HFSMInputDefinition::Bool);
			return inputs[index];
		}

	private:
		static int32_t Find(const NameIndex& index, const mapped_const_string_ref& name)
		{
			const auto found = index.find(name);
			return found == index.end() ? -1 : found->second;
		}
	};

	// Reads a machine from its element: "Input" children declare inputs
	// ("Name", "Type"), "State" children at any depth declare states ("Name")
	// whose data T reads from the State element itself (T::Parse(element)),
	// "Transition" children ("Destination", "Input", a leading '!' negating
	// it) belong to the enclosing state (the machine's element standing for
	// the root), and the text of "InitialState" names the state to start in.
	// It never throws; a bad input type and a missing initial state are
	// logged as ERROR and read on with a default, a transition without an
	// input as WARNING.
	class StateMachineParser
	{
	public:
		template<class T>
		static void Parse(HFSMDefinition<T>& machine, const pugi::xml_node& element)
		{
			for (const pugi::xml_node input : element.children("Input"))
			{
				HFSMInputDefinition::InputType type = HFSMInputDefinition::Bool;
				if (const pugi::xml_attribute typeText = input.attribute("Type"))
					type = ParseSafe::ParseOr(HFSMInputDefinition::Bool, const_string_range(typeText.value()));
				machine.AddInput(InternString(input.attribute("Name").value()), type);
			}

			const int32_t root = static_cast<int32_t>(machine.states.size());
			HFSMStateDefinition<T>& rootState = machine.states.emplace_back();
			rootState.name = InternString("_Root");
			machine.stateIndex[rootState.name] = root;

			ParseStates(machine, element);
			ParseTransitions(machine, root, element);
			ResolveInitialState(machine, element.child("InitialState").child_value());
		}

		// Appends the State children of the element, each followed by its own
		// descendants, below the state appended last before the call.
		template<class T>
		static void ParseStates(HFSMDefinition<T>& machine, const pugi::xml_node& element)
		{
			const int32_t parent = static_cast<int32_t>(machine.states.size()) - 1;
			for (const pugi::xml_node stateElement : element.children("State"))
			{
				const int32_t index = static_cast<int32_t>(machine.states.size());
				HFSMStateDefinition<T>& state = machine.states.emplace_back();
				state.parent = parent;
				state.name = InternString(stateElement.attribute("Name").value());
				state.data.Parse(stateElement);
				machine.stateIndex[state.name] = index;
				ParseStates(machine, stateElement);
			}
		}

		// Transitions are read once every state is known, so they may lead to
		// states written after them. Those under a State element go to the
		// state its name means now, which for two states of one name is the
		// later one.
		template<class T>
		static void ParseTransitions(HFSMDefinition<T>& machine, int32_t state, const pugi::xml_node& element)
		{
			for (const pugi::xml_node transitionElement : element.children("Transition"))
			{
				HFSMTransitionDefinition transition;
				transition.destination =
					machine.FindState(InternString(transitionElement.attribute("Destination").value()));
				const char* input = transitionElement.attribute("Input").value();
				if (*input == '!')
				{
					transition.negated = true;
					++input;
				}
				if (*input != '\0')
				{
					const mapped_const_string_ref inputName = InternString(input);
					transition.input = machine.FindInput(inputName);
					if (transition.input < 0)
						transition.input = machine.AddInput(inputName, HFSMInputDefinition::Bool);
				}
				else
				{
					// The running machine never takes such a transition; said
					// once here rather than silently on every update.
					VEK_LOG_WARNING("Transition from state \"" << machine.states[state].name.c_str() << "\" to \""
						<< transitionElement.attribute("Destination").value() << "\" has no input and never fires");
				}
				machine.states[state].transitions.push_back(transition);
			}
			for (const pugi::xml_node stateElement : element.children("State"))
			{
				const int32_t index = machine.FindState(InternString(stateElement.attribute("Name").value()));
				if (index >= 0)
					ParseTransitions(machine, index, stateElement);
			}
		}

	private:
		// A name that is no state starts the machine in the first state below
		// the root, or, when the machine has no state but its roots, in none.
		template<class T>
		static void ResolveInitialState(HFSMDefinition<T>& machine, const char* name)
		{
			machine.initialState = machine.FindState(InternString(name));
			if (machine.initialState >= 0)
				return;
			const bool hasFirstState = machine.states.size() > 1;
			VEK_LOG_ERROR("Failed to find initial HFSM state \"" << name << "\"; defaulting to "
				<< (hasFirstState ? machine.states[1].name.c_str() : ""));
			machine.initialState = hasFirstState ? 1 : -1;
		}
	};
}
