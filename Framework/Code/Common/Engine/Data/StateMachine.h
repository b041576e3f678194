#pragma once

#include "Common/Shared/Data/HFSMDefinition.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/StringPool.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vek
{
	// A running hierarchical state machine over a read-only definition: its
	// current state and one value per declared input. A state's own
	// transitions are tried before those of its enclosing states, in document
	// order; a transition fires while its input differs from its negation. A
	// trigger is cleared by the transition it fires and, at the latest, at the
	// end of the next Update. The definition outlives the machine. Main thread
	// only.
	template<class T>
	class HFSM
	{
	public:
		enum UpdateResult
		{
			NoChange = 0,
			// The first transition found led back into the current state.
			Reentered = 1,
			Changed = 2,
		};

		explicit HFSM(const HFSMDefinition<T>& definition)
			: definition_(&definition),
			  current_(definition.initialState >= 0 ? definition.initialState : 0),
			  values_(definition.inputs.size(), 0)
		{}

		const HFSMStateDefinition<T>& GetCurrentState() const { return definition_->states[current_]; }
		const HFSMDefinition<T>& GetDefinition() const { return *definition_; }
		const PooledVector<uint8_t>& GetInputs() const { return values_; }

		// False, with ERROR "Failed to find state <name>", for a name that is no
		// state; the machine stays where it is.
		bool SetState(const mapped_const_string_ref& name)
		{
			const int32_t index = definition_->FindState(name);
			if (index < 0)
			{
				VEK_LOG_ERROR("Failed to find state " << name);
				return false;
			}
			current_ = index;
			return true;
		}

		// Stores the value of a bool input; an unknown name does nothing, a
		// trigger is refused with a WARNING.
		void SetInput(const mapped_const_string_ref& name, bool value)
		{
			const int32_t index = definition_->FindInput(name);
			if (index < 0)
				return;
			if (definition_->inputs[index].type == HFSMInputDefinition::Trigger)
			{
				VEK_LOG_WARNING("HFSM input \"" << name << "\" is a trigger; use TriggerInput instead");
				return;
			}
			values_[index] = value ? 1 : 0;
		}

		// Raises a trigger input; an unknown name does nothing, a bool input is
		// refused with a WARNING.
		void TriggerInput(const mapped_const_string_ref& name)
		{
			const int32_t index = definition_->FindInput(name);
			if (index < 0)
				return;
			if (definition_->inputs[index].type != HFSMInputDefinition::Trigger)
			{
				VEK_LOG_WARNING("HFSM input \"" << name << "\" is not a trigger; use SetInput instead");
				return;
			}
			values_[index] = 1;
		}

		// Every input to 0 (false).
		void ClearInputs() { std::fill(values_.begin(), values_.end(), uint8_t(0)); }

		// Replaces every value at once; ERROR and nothing changed when the
		// count differs from the declared inputs.
		bool SetInputs(const std::vector<uint8_t>& values)
		{
			if (values.size() != values_.size())
			{
				VEK_LOG_ERROR("Mismatching number of inputs in state machine, inputs not set.");
				return false;
			}
			values_.assign(values.begin(), values.end());
			return true;
		}

		// Runs the transitions, at most 10 changes (a WARNING names where a
		// longer loop started and ended), then clears every trigger.
		int Update()
		{
			const int32_t start = current_;
			int remaining = 10;
			int result = NoChange;
			for (;;)
			{
				--remaining;
				const int32_t next = FindTransition(current_);
				if (next < 0)
				{
					result = NoChange;
					break;
				}
				if (next == current_)
				{
					result = Reentered;
					break;
				}
				current_ = next;
				if (remaining <= 0)
				{
					--remaining;
					break;
				}
			}
			for (size_t i = 0; i < values_.size(); ++i)
				if (definition_->inputs[i].type == HFSMInputDefinition::Trigger)
					values_[i] = 0;
			if (remaining < 0)
				VEK_LOG_WARNING("Overran maximum number of state machine transitions (starting from "
					<< definition_->states[start].name << ", ending in " << GetCurrentState().name
					<< "), this usually indicates a loop that should be fixed");
			return remaining < 9 ? Changed : result;
		}

	private:
		// The destination of the first transition that fires from the state or
		// its ancestors, or -1.
		int32_t FindTransition(int32_t state)
		{
			const auto& states = definition_->states;
			const int32_t count = static_cast<int32_t>(states.size());
			while (state >= 0 && state < count)
			{
				for (const HFSMTransitionDefinition& transition : states[state].transitions)
				{
					// A transition without an input never fires.
					if (transition.input < 0 || transition.input >= static_cast<int32_t>(values_.size()))
						continue;
					if ((values_[transition.input] != 0) == transition.negated)
						continue;
					if (definition_->inputs[transition.input].type == HFSMInputDefinition::Trigger)
						values_[transition.input] = 0;
					if (transition.destination >= 0)
						return transition.destination < count ? transition.destination : -1;
				}
				state = states[state].parent;
			}
			return -1;
		}

		const HFSMDefinition<T>* definition_;
		int32_t current_;
		// From the object pools: a machine is made for every animated entity
		// spawned in play.
		PooledVector<uint8_t> values_;
	};
}
