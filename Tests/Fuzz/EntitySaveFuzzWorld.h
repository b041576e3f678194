#pragma once

// The small entity world of the entity save block's target, shared with the
// seed writer so that the seeds are blocks this world saves.

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <cstdint>

namespace vek::fuzz
{
	// A component of five data bytes: a count and a flag.
	class CounterComponent : public EntityComponent<CounterComponent>
	{
	public:
		int32_t count = 0;
		bool flag = false;

		void SaveData(OutputArchive& out, uint8_t) const
		{
			out.WriteRaw4(count);
			out.WriteBool(flag);
		}
		void LoadData(InputArchive& in, uint32_t, uint8_t)
		{
			in.ReadRaw4(count);
			flag = in.ReadBool();
		}
	};

	// The registry with the counter type, made once, and two definitions:
	// one with a counter, one without.
	struct EntitySaveWorld
	{
		EntitySaveWorld()
		{
			RegisterComponentType<CounterComponent>("CounterComponent", {});
			RegisterEntityComponentType();
			ECComponentType::FinalizeRegistration();
			withCounter.name = InternString("withCounter");
			withCounter.records.push_back({CounterComponent::ComponentTypeIndex, nullptr});
			withCounter.components.Set(0).Set(CounterComponent::ComponentTypeIndex);
			bare.name = InternString("bare");
			bare.components.Set(0);
		}

		// Entity 1 with a counter, entity 2 without.
		void Populate(EntitySystem& system) const
		{
			system.CreateComponents(1, withCounter);
			system.CreateComponents(2, bare);
		}

		EntityDefinition withCounter;
		EntityDefinition bare;
	};
}
