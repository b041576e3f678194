// libFuzzer entry point for the snapshot data of the physics, movement, fly
// and wisp components: the first byte picks the saveKind (0, 1 or 2), the
// rest is read as the data of each of the four components in turn, as the
// component tables hand it to them. Anything but InputArchive::CorruptData
// (a crash, an overread, another exception) is a find.

#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/WispMovementComponent.h"

#include "Common/Shared/InputArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
	using namespace vek;

	template<class T>
	void ReadAs(const std::shared_ptr<unsigned char[]>& bytes, uint32_t size, uint8_t saveKind)
	{
		InputArchive in(bytes, 1, size);
		T component;
		try
		{
			component.LoadData(in, 0, saveKind);
		}
		catch (const InputArchive::CorruptData&)
		{
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	if (size == 0)
		return 0;
	std::shared_ptr<unsigned char[]> bytes(new unsigned char[size]);
	std::memcpy(bytes.get(), data, size);
	const uint32_t end = static_cast<uint32_t>(size);
	const uint8_t saveKind = static_cast<uint8_t>(data[0] % 3);
	ReadAs<MovementComponent>(bytes, end, saveKind);
	ReadAs<PhysicsComponent>(bytes, end, saveKind);
	ReadAs<FlyMovementComponent>(bytes, end, saveKind);
	ReadAs<WispMovementComponent>(bytes, end, saveKind);
	return 0;
}
