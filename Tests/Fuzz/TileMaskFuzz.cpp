// libFuzzer entry point for the "TMsk" chunk of the tile flag grid: the input
// is read as one chunk into a grid that holds cells already. Anything but
// InputArchive::CorruptData is a find, and so is a failed read that changed
// the grid, or a good read that does not write back the bytes it consumed.

#include "Game/World/Grid/ByteGrid.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	using namespace vek;
	if (size > 0xFFFFFFFFu)
		return 0;
	std::shared_ptr<unsigned char[]> bytes(new unsigned char[size == 0 ? 1 : size]);
	if (size != 0)
		std::memcpy(bytes.get(), data, size);
	InputArchive in(bytes, static_cast<uint32_t>(size));

	ByteGrid grid;
	grid.Resize({3, 1});
	grid.Fill(0x5A);
	try
	{
		grid.ReadChunk(in);
	}
	catch (const InputArchive::CorruptData&)
	{
		const uint8_t* cells = grid.GetCells();
		if (grid.GetWidth() != 3 || grid.GetHeight() != 1 || cells[0] != 0x5A || cells[1] != 0x5A || cells[2] != 0x5A)
			std::abort();
		return 0;
	}
	if (!grid.CheckConsistency())
		std::abort();
	OutputArchive out;
	grid.WriteChunk(out);
	// Tag and version are the first 5 bytes written. The rest (sizes and cells)
	// must be the bytes that ended the read; the version may have been read
	// from a longer varint of 0, which writes back as one byte.
	const uint32_t tail = out.GetSize() - 5;
	if (in.GetPosition() < out.GetSize() ||
		std::memcmp(out.GetData() + 5, data + (in.GetPosition() - tail), tail) != 0)
		std::abort();
	return 0;
}
