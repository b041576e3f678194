#pragma once

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Support/ArchiveBytes.h"

#include <cstdint>
#include <string>

namespace vek::test
{
	// The snapshot data of one component, as its table writes it after the id.
	template<class T>
	Bytes DataOf(const T& component, uint8_t saveKind = 0)
	{
		OutputArchive out;
		component.SaveData(out, saveKind);
		return BytesOf(out);
	}

	// Reads the bytes into the component; the message of the error, or ""
	// when the whole data was read.
	template<class T>
	std::string LoadInto(T& component, const Bytes& bytes, uint8_t saveKind = 0)
	{
		InputArchive in = ArchiveOf(bytes);
		try
		{
			component.LoadData(in, 0, saveKind);
		}
		catch (const InputArchive::CorruptData& error)
		{
			return error.what();
		}
		return in.GetRemaining() == 0 ? "" : "bytes left";
	}
}
