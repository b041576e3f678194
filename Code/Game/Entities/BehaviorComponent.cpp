#include "Game/Entities/BehaviorComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <algorithm>
#include <utility>

namespace vek
{
	namespace
	{
		// A key byte and a one-byte varint.
		constexpr uint32_t MinRegisterBytes = 2;
	}

	void BehaviorComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		if (definition == nullptr)
			return;
		states.resize(definition->programSet.programs.size());
		// A negative size in the definitions file gives empty stacks, which no
		// program fits, rather than an allocation of the whole address space.
		const auto stackBytes = static_cast<std::size_t>(std::max(definition->stackSize, 0));
		for (BehaviorState& state : states)
			state.data.resize(stackBytes, 0);
		// The raised handlers are distinct programs of the set: room for all
		// of them now, so that no event grows the list while the level plays.
		eventPrograms.reserve(states.size());
		persistentState = definition->persistent;
	}

	void BehaviorComponent::SaveData(OutputArchive& out, uint8_t saveKind) const
	{
		if (saveKind == 0)
		{
			out.WriteBool(persistentState);
			if (!persistentState)
				return;
		}
		out.WriteBool(enabled);
		WriteBehaviorPrograms(out, states, mainProgram, eventPrograms);
		// By key, as the map keeps them, so that the same registers always
		// make the same bytes.
		out.WriteVarint(static_cast<uint32_t>(registers.size()));
		for (const auto& [key, value] : registers)
		{
			out.WriteRaw1(key);
			out.WriteVarint(value);
		}
		out.WriteRaw4(timeLeft);
		out.WriteRaw8(nodeVector1);
		out.WriteRaw4(nodeValue);
		out.WriteRaw8(nodeVector2);
		out.WriteRaw4(nodeCounter);
	}

	void BehaviorComponent::LoadData(InputArchive& in, uint32_t, uint8_t saveKind)
	{
		// The flag tells what the save holds; the component's own flag stays
		// the definition's.
		if (saveKind == 0 && !in.ReadBool())
			return;
		enabled = in.ReadBool();
		// Only Bind sizes the states to the programs: a scratch component
		// takes what the record holds.
		ReadBehaviorPrograms(in, states, mainProgram, eventPrograms, definition != nullptr,
			definition != nullptr ? &definition->programSet : nullptr);
		registers.clear();
		const uint32_t count = in.ReadCount(MinRegisterBytes);
		registers.reserve(count);
		for (uint32_t i = 0; i < count; ++i)
		{
			uint8_t key = 0;
			in.ReadRaw1(key);
			const uint32_t value = in.ReadVarint();
			in.Check(registers.emplace(key, value).second, "Duplicate key in map");
		}
		in.ReadRaw4(timeLeft);
		in.ReadRaw8(nodeVector1);
		in.ReadRaw4(nodeValue);
		in.ReadRaw8(nodeVector2);
		in.ReadRaw4(nodeCounter);
	}
}
