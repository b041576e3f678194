// libFuzzer entry point for the snapshot data of the component types: the
// first byte picks the type and the save kind
// (ComponentDataFuzzTypes.h), and the rest is read as the
// data of one component of it after another until the bytes run out, so that
// pooled names refer back across components as they do in a section.
// Anything but InputArchive::CorruptData (a crash, an overread, another
// exception) is a find.

#include "Fuzz/ComponentDataFuzzTypes.h"

#include "Common/Shared/InputArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace
{
	using namespace vek;

	template<class T>
	void ReadAll(InputArchive& in, uint8_t saveKind)
	{
		try
		{
			while (in.GetRemaining() != 0)
			{
				// A record that holds nothing at this save kind reads no byte:
				// reading it again would never reach the end. Each record is
				// read as its type's own writer writes it now.
				const auto before = in.GetRemaining();
				T component;
				component.LoadData(in, T::DataVersion, saveKind);
				if (in.GetRemaining() == before)
					break;
			}
		}
		catch (const InputArchive::CorruptData&)
		{
		}
	}

	template<std::size_t... I>
	void ReadAs(std::size_t type, uint8_t saveKind, InputArchive& in, std::index_sequence<I...>)
	{
		((type == I ? ReadAll<std::tuple_element_t<I, fuzz::ComponentDataTypes>>(in, saveKind) : void()), ...);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	if (size == 0)
		return 0;
	std::shared_ptr<unsigned char[]> bytes(new unsigned char[size]);
	std::memcpy(bytes.get(), data, size);
	InputArchive in(bytes, 1, static_cast<uint32_t>(size));
	const auto saveKind = static_cast<uint8_t>(data[0] / fuzz::ComponentDataTypeCount % 3);
	ReadAs(data[0] % fuzz::ComponentDataTypeCount, saveKind, in,
		std::make_index_sequence<fuzz::ComponentDataTypeCount>());
	return 0;
}
