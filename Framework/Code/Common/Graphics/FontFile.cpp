#include "Common/Graphics/FontFile.h"

#include "Common/Shared/Log.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vek
{
	// The records are copied in one block each, as they lie in the file.
	static_assert(std::endian::native == std::endian::little, "font records are read in place as little-endian");

	namespace
	{
		// A cursor over the file's bytes: a read that would pass the end sets
		// the fail flag, and from then on every read yields zero.
		class Cursor
		{
		public:
			Cursor(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

			std::uint64_t Read(std::size_t width)
			{
				if (failed_ || size_ - position_ < width)
				{
					failed_ = true;
					return 0;
				}
				std::uint64_t value = 0;
				for (std::size_t i = 0; i < width; ++i)
					value |= static_cast<std::uint64_t>(bytes_[position_ + i]) << (8 * i);
				position_ += width;
				return value;
			}

			// How many whole records of the size are left; the count the file
			// claims is cut to it, and the records taken off the cursor.
			std::size_t TakeRecords(std::uint64_t claimed, std::size_t recordSize, const unsigned char*& data)
			{
				data = bytes_ + position_;
				if (failed_)
					return 0;
				const std::uint64_t present = (size_ - position_) / recordSize;
				const std::uint64_t taken = std::min(claimed, present);
				position_ += static_cast<std::size_t>(taken * recordSize);
				if (taken < claimed)
					failed_ = true;
				return static_cast<std::size_t>(taken);
			}

			bool Failed() const { return failed_; }

		private:
			const unsigned char* bytes_;
			std::size_t size_;
			std::size_t position_ = 0;
			bool failed_ = false;
		};

		void WarnDamaged(const std::string& path, const char* what, std::uint64_t claimed, std::size_t present)
		{
			VEK_LOG_WARNING("Font file " << path << " is damaged: " << what << " claims " << claimed
										 << ", the file holds " << present);
		}

		template<class Record>
		void ReadTable(Cursor& cursor, std::uint64_t claimed, std::vector<Record>& table, const std::string& path,
			const char* what)
		{
			if (cursor.Failed())
				return;
			const unsigned char* data = nullptr;
			const std::size_t count = cursor.TakeRecords(claimed, sizeof(Record), data);
			if (count < claimed)
				WarnDamaged(path, what, claimed, count);
			table.resize(count);
			if (count > 0)
				std::memcpy(table.data(), data, count * sizeof(Record));
		}

		template<class T>
		void Append(std::vector<unsigned char>& out, T value, std::size_t width)
		{
			for (std::size_t i = 0; i < width; ++i)
				out.push_back(static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i)));
		}
	}

	FontFileData ReadFontFileData(const unsigned char* bytes, std::size_t size, const std::string& path)
	{
		FontFileData data;
		Cursor cursor(bytes, size);
		cursor.Read(4);
		data.lineHeight = static_cast<std::int32_t>(cursor.Read(2));
		data.defaultCode = static_cast<std::uint32_t>(cursor.Read(4));

		const std::uint64_t nameLength = cursor.Read(2);
		if (!cursor.Failed())
		{
			const unsigned char* name = nullptr;
			const std::size_t present = cursor.TakeRecords(nameLength, 1, name);
			if (present < nameLength)
				WarnDamaged(path, "the page name", nameLength, present);
			data.pageName.assign(reinterpret_cast<const char*>(name), present);
		}

		const std::uint64_t glyphCount = cursor.Read(2);
		ReadTable(cursor, glyphCount, data.glyphs, path, "the glyph table");
		const std::uint64_t kerningCount = cursor.Read(4);
		ReadTable(cursor, kerningCount, data.kerning, path, "the kerning table");
		return data;
	}

	std::vector<unsigned char> WriteFontFileData(const FontFileData& data)
	{
		// The whole file's size up front: the writes never grow the vector,
		// and GCC 12 at -O3 no longer sees a copy into an empty one.
		std::vector<unsigned char> out{'V', 'F', 'N', 'T'};
		out.reserve(4 + 2 + 4 + 2 + data.pageName.size() + 2 + data.glyphs.size() * sizeof(FontGlyph) + 4 +
			data.kerning.size() * sizeof(FontKerningPair));
		Append(out, data.lineHeight, 2);
		Append(out, data.defaultCode, 4);
		Append(out, data.pageName.size(), 2);
		out.insert(out.end(), data.pageName.begin(), data.pageName.end());
		Append(out, data.glyphs.size(), 2);
		const auto* glyphs = reinterpret_cast<const unsigned char*>(data.glyphs.data());
		out.insert(out.end(), glyphs, glyphs + data.glyphs.size() * sizeof(FontGlyph));
		Append(out, data.kerning.size(), 4);
		const auto* kerning = reinterpret_cast<const unsigned char*>(data.kerning.data());
		out.insert(out.end(), kerning, kerning + data.kerning.size() * sizeof(FontKerningPair));
		return out;
	}
}
