#pragma once

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vek::test
{
	using Bytes = std::vector<unsigned char>;

	// What the archive holds so far.
	inline Bytes BytesOf(const OutputArchive& out) { return Bytes(out.GetData(), out.GetData() + out.GetSize()); }

	// An archive over a copy of exactly the given bytes, so that a read past
	// the end is a heap overflow the sanitizer sees.
	inline InputArchive ArchiveOf(const Bytes& bytes)
	{
		std::shared_ptr<unsigned char[]> copy(new unsigned char[bytes.empty() ? 1 : bytes.size()]);
		if (!bytes.empty())
			std::memcpy(copy.get(), bytes.data(), bytes.size());
		return InputArchive(copy, static_cast<uint32_t>(bytes.size()));
	}
}
