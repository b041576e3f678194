/*
 * Links an entity's animation state to its character and carries it through a snapshot. Saving
 * reads the live machines, but loading leaves them alone and fills savedStates, to be taken up
 * when the machines are built. The data has no field tags, so both directions must keep the order
 * set inputs, triggers, machines.
 */
#include "Game/Entities/AnimationComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/State/ArchiveNames.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// The smallest machine entry: an empty name and a count of 0.
		constexpr uint32_t MinMachineBytes = 2;

		// A stored list of names, each kept once in the order first read.
		void ReadPendingNames(InputArchive& in, std::vector<mapped_const_string_ref>& names)
		{
			ReadNameList(in, names);
			auto end = names.begin();
			// Compacts in place: the names before end are those kept, so A, B, A, C becomes A, B,
			// C. end never passes it, so no unread name is overwritten.
			for (auto it = names.begin(); it != names.end(); ++it)
				if (std::find(names.begin(), end, *it) == end)
					*end++ = *it;
			names.erase(end, names.end());
		}
	}

	void AnimationComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		characterComponent = system.GetComponent<RigidCharacterComponent>(id);
	}

	void AnimationComponent::SaveData(OutputArchive& out, uint8_t saveKind) const
	{
		if (saveKind == 0)
			return;
		WriteNameList(out, pendingSetInputs);
		WriteNameList(out, pendingTriggers);
		out.WriteVarint(static_cast<uint32_t>(stateMachines.size()));
		for (const std::shared_ptr<StateMachine>& machine : stateMachines)
		{
			// Saved states match machines by position, so skipping a null slot would shift every
			// later state by one.
			if (!machine)
			{
				out.WritePooledString(mapped_const_string_ref());
				out.WriteVarint(0);
				continue;
			}
			const PooledVector<uint8_t>& inputs = machine->GetInputs();
			out.WritePooledString(machine->GetCurrentState().name);
			out.WriteVarint(static_cast<uint32_t>(inputs.size()));
			if (!inputs.empty())
				out.WriteBytes(inputs.data(), static_cast<uint32_t>(inputs.size()));
		}
	}

	void AnimationComponent::LoadData(InputArchive& in, uint32_t, uint8_t saveKind)
	{
		if (saveKind == 0)
			return;
		ReadPendingNames(in, pendingSetInputs);
		ReadPendingNames(in, pendingTriggers);
		// With 10 bytes left, a count of 6 would need 12 and is refused before the list grows.
		savedStates.resize(in.ReadCount(MinMachineBytes));
		for (SavedStateMachine& saved : savedStates)
		{
			in.ReadPooledString(saved.stateName);
			saved.inputs.resize(in.ReadCount(1));
			if (!saved.inputs.empty())
				in.ReadBytes(static_cast<uint32_t>(saved.inputs.size()), saved.inputs.data());
		}
	}
}
