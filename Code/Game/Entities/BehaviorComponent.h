#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Vector2.h"
#include "Game/Behaviors/BehaviorState.h"
#include "Game/Definitions/BehaviorDefinition.h"

#include <boost/container/flat_map.hpp>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vek
{
	// A behaviour's registers by slot. A tree uses a few slots at most, so a
	// list kept in key order serves; its room comes from the object pools,
	// as the states' does, so that an entity spawned in play (a roost's bat)
	// takes nothing from the heap when it first sets a target.
	using BehaviorRegisters = boost::container::flat_map<uint8_t, uint32_t, std::less<uint8_t>,
		PoolAllocator<std::pair<uint8_t, uint32_t>, 32>>;

	// The behaviour of an entity: the definition it runs and the state with
	// which the behaviour simulation runs it, one BehaviorState per program of
	// the definition. Bind gives every state a zeroed stack of the definition's
	// "StackSize" bytes (also a state kept from before) and copies
	// "Persistent".
	//
	// Snapshot data. At save kind 0, first persistentState as a bool byte; when
	// it is false nothing follows, and a load leaves the component as creation
	// made it. At kinds 1 and 2 there is no such byte. Then: enabled (bool
	// byte), the "BTPr" chunk of states, mainProgram and eventPrograms, the
	// registers as a varint count and per entry, by rising key, the key as one
	// raw byte and the value as a varint, then timeLeft (4 raw bytes),
	// nodeVector1 (8), nodeValue (4), nodeVector2 (8) and nodeCounter (4).
	//
	// A load throws InputArchive::CorruptData: "Invalid bool value",
	// "Duplicate key in map", the chunk's errors (ReadBehaviorPrograms), and
	// "Unexpected end of stream". The states of a bound component keep their
	// number and buffer sizes: a record with other counts, or a stack larger
	// than the buffer, is corrupt. A scratch component, which no Bind sized,
	// reads such a record whole.
	class BehaviorComponent : public EntityComponent<BehaviorComponent, BehaviorDefinition>
	{
	public:
		// The execution state of each program of the definition, in order.
		BehaviorStates states;
		// The program run when no handler program is waiting.
		int32_t mainProgram = 0;
		// Handler programs raised by behaviour events; the last one runs first.
		BehaviorEventPrograms eventPrograms;
		// The behaviour's registers; key 0 holds the target entity's id.
		BehaviorRegisters registers;
		// While above 0 it runs down; at 0 or less the entity gets the
		// behaviour event "end_timer".
		float timeLeft = 0.0f;
		// Values the tree nodes keep between updates.
		fpVector2 nodeVector1{0.0f, 0.0f};
		int32_t nodeValue = 0;
		fpVector2 nodeVector2{0.0f, 0.0f};
		// The behaviour simulation runs the behaviour only while set.
		bool enabled = true;
		// The next run first resets the behaviour to its start.
		bool resetRequested = false;
		// Whether the per-level save data keeps the behaviour's state.
		bool persistentState = false;
		// A value the tree nodes keep between updates.
		int32_t nodeCounter = 0;
		// The program hears the "fall" event when the tile under the body
		// breaks. Not saved.
		bool listensForFall = false;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
