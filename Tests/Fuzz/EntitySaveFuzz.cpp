// libFuzzer entry point for the entity save block: every input is loaded as an
// "ECSD" block into a small entity system of two entities, one of them with
// a component of four data bytes, the other without it. Anything but a
// std::runtime_error (a crash, an overread, another exception) is a find.

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/InputArchive.h"
#include "Fuzz/QuietLog.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace
{
	using namespace vek;

	class CounterComponent : public EntityComponent<CounterComponent>
	{
	public:
		int32_t count = 0;
		bool flag = false;

		void SaveData(OutputArchive& out, uint8_t) const { out.WriteRaw4(count); }
		void LoadData(InputArchive& in, uint32_t, uint8_t)
		{
			in.ReadRaw4(count);
			flag = in.ReadBool();
		}
	};

	struct World
	{
		World()
		{
			// The loader's warnings go nowhere.
			fuzz::InstallQuietLog();
			RegisterComponentType<CounterComponent>("CounterComponent", {});
			RegisterEntityComponentType();
			ECComponentType::FinalizeRegistration();
			withCounter.name = InternString("withCounter");
			withCounter.records.push_back({CounterComponent::ComponentTypeIndex, nullptr});
			withCounter.components.Set(0).Set(CounterComponent::ComponentTypeIndex);
			bare.name = InternString("bare");
			bare.components.Set(0);
		}

		EntityDefinition withCounter;
		EntityDefinition bare;
	};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	static World world;
	EntitySystem system;
	system.CreateComponents(1, world.withCounter);
	system.CreateComponents(2, world.bare);
	std::shared_ptr<unsigned char[]> bytes(new unsigned char[size + 1]);
	if (size != 0)
		std::memcpy(bytes.get(), data, size);
	InputArchive in(bytes, static_cast<uint32_t>(size));
	try
	{
		system.Load(in);
	}
	catch (const std::runtime_error&)
	{
	}
	if (!system.CheckConsistency())
		__builtin_trap();
	return 0;
}
