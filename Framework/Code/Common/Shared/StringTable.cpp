#include "Common/Shared/StringTable.h"

#include "Common/Shared/InputArchive.h"

namespace vek
{
	namespace
	{
		uint16_t ReadUInt16(InputArchive& archive)
		{
			unsigned char bytes[2];
			archive.ReadBytes(2, bytes);
			return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
		}
	}

	uint32_t StringTable::Read(InputArchive& archive)
	{
		clear();
		// The archive throws on a short read and remembers the failure; here that
		// only ends the table, and the caller asks the archive. Every size is 16
		// bits, so whatever the data claims, at most 65535 empty strings and one
		// string of 64 KB are allocated before the end is noticed.
		uint16_t count = 0;
		try
		{
			count = ReadUInt16(archive);
		}
		catch (const InputArchive::CorruptData&)
		{
			return 0;
		}

		resize(count);
		try
		{
			for (std::string& entry : *this)
			{
				std::string text(ReadUInt16(archive), '\0');
				archive.ReadBytes(static_cast<uint32_t>(text.size()), text.data());
				entry = std::move(text);
			}
		}
		catch (const InputArchive::CorruptData&)
		{
		}
		return count;
	}
}
