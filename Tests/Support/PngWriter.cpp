/*
 * Turns a described picture into the bytes of a PNG file through libpng, and finds or re-checksums
 * chunks in such bytes. EncodePng packs the samples into rows, keeps rows, palette and output
 * string alive in its own frame, and gives RunEncoder plain pointers to them; libpng then appends
 * to the string through the write callback. A libpng error jumps back into RunEncoder, which
 * returns false, and EncodePng throws after freeing libpng's structures. The chunk functions need
 * only the finished bytes and step from one length field to the next.
 */
#include "Support/PngWriter.h"

#include "Common/Shared/Crc32.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace vek::test
{
	namespace
	{
		// What one encode shares with libpng. Plain data, so that a longjmp out
		// of libpng skips no destructor.
		struct PngWriteState
		{
			const PngImage* image = nullptr;
			png_structp png = nullptr;
			png_infop info = nullptr;
			png_bytep* rows = nullptr;
			png_colorp palette = nullptr;
			std::string* out = nullptr;
		};

		void AppendToString(png_structp png, png_bytep data, png_size_t length)
		{
			PngWriteState* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
			state->out->append(reinterpret_cast<const char*>(data), length);
		}

		void FlushNothing(png_structp)
		{
		}

		// libpng requires that its error handler does not return, so this jumps to the setjmp in
		// RunEncoder.
		void OnError(png_structp png, png_const_charp)
		{
			png_longjmp(png, 1);
		}

		void OnWarning(png_structp, png_const_charp)
		{
		}

		// The libpng calls behind one setjmp; nothing here has a destructor.
		bool RunEncoder(PngWriteState& state)
		{
			// setjmp returns 0 at first; after OnError it returns again with 1, and the encode
			// ends as false.
			if (setjmp(png_jmpbuf(state.png)))
				return false;
			const PngImage& image = *state.image;
			png_set_write_fn(state.png, &state, AppendToString, FlushNothing);
			png_set_IHDR(state.png, state.info, image.width, image.height, image.bitDepth, static_cast<int>(image.color),
				image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
				PNG_FILTER_TYPE_DEFAULT);
			if (!image.palette.empty())
				png_set_PLTE(state.png, state.info, state.palette, static_cast<int>(image.palette.size()));
			if (!image.paletteAlpha.empty())
			{
				png_set_tRNS(state.png, state.info, image.paletteAlpha.data(), static_cast<int>(image.paletteAlpha.size()),
					nullptr);
			}
			// libpng takes gray for a grey image and red, green and blue for an RGB one, so the
			// first value can fill both.
			if (image.transparentColor)
			{
				png_color_16 color{};
				color.gray = (*image.transparentColor)[0];
				color.red = (*image.transparentColor)[0];
				color.green = (*image.transparentColor)[1];
				color.blue = (*image.transparentColor)[2];
				png_set_tRNS(state.png, state.info, nullptr, 0, &color);
			}
			png_write_info(state.png, state.info);
			png_write_image(state.png, state.rows);
			png_write_end(state.png, state.info);
			return true;
		}

		// One row of samples in the file's packing: big-endian 16-bit samples,
		// and samples below 8 bits packed from the high bits of each byte.
		std::vector<std::uint8_t> PackRow(const PngImage& image, std::size_t firstSample, std::size_t count)
		{
			std::vector<std::uint8_t> row;
			if (image.bitDepth == 16)
			{
				for (std::size_t i = 0; i < count; ++i)
				{
					row.push_back(static_cast<std::uint8_t>(image.samples[firstSample + i] >> 8));
					row.push_back(static_cast<std::uint8_t>(image.samples[firstSample + i] & 0xff));
				}
				return row;
			}
			const int depth = image.bitDepth;
			// Rounded up to whole bytes: 5 samples of 2 bits are 10 bits, (10 + 7) / 8 = 2 bytes.
			// The zero fill is needed because the samples are ORed in.
			row.assign((count * static_cast<std::size_t>(depth) + 7) / 8, 0);
			for (std::size_t i = 0; i < count; ++i)
			{
				const std::size_t bit = i * static_cast<std::size_t>(depth);
				// At depth 2, sample 1 starts at bit 2, so the shift is 8 - 2 - 2 = 4. Depths 1,
				// 2, 4 and 8 divide a byte, so no sample straddles two; a value of 2^depth or more
				// would spill into its left neighbour.
				const int shift = 8 - depth - static_cast<int>(bit % 8);
				row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (image.samples[firstSample + i] << shift));
			}
			return row;
		}

		std::uint32_t ReadBigEndian32(const std::string& bytes, std::size_t at)
		{
			// Through unsigned char first: where char is signed, a byte of 0x80 or more would
			// otherwise extend its sign over the higher bytes.
			return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
				static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
				static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
				static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
		}

		constexpr std::size_t SignatureLength = 8;
	}

	int PngSamplesPerPixel(PngColor color)
	{
		switch (color)
		{
		case PngColor::RGB:
			return 3;
		case PngColor::GreyAlpha:
			return 2;
		case PngColor::RGBA:
			return 4;
		default:
			return 1;
		}
	}

	PngImage PngImage::FromBytes(std::uint32_t width, std::uint32_t height, PngColor color,
		const std::vector<std::uint8_t>& bytes)
	{
		PngImage image;
		image.width = width;
		image.height = height;
		image.color = color;
		image.samples.assign(bytes.begin(), bytes.end());
		return image;
	}

	std::string EncodePng(const PngImage& image)
	{
		const std::size_t rowSamples = std::size_t{image.width} * static_cast<std::size_t>(PngSamplesPerPixel(image.color));
		// PackRow indexes the samples unchecked, so the count has to be right before any row is
		// packed.
		if (image.samples.size() != rowSamples * image.height)
			throw std::runtime_error("EncodePng: the sample count does not match the size");

		std::vector<std::vector<std::uint8_t>> packed;
		std::vector<png_bytep> rows;
		for (std::uint32_t y = 0; y < image.height; ++y)
			packed.push_back(PackRow(image, y * rowSamples, rowSamples));
		// rows only points into packed, which must stay alive and unchanged until RunEncoder is
		// done.
		for (auto& row : packed)
			rows.push_back(row.data());
		std::vector<png_color> palette;
		for (const auto& entry : image.palette)
			palette.push_back(png_color{entry[0], entry[1], entry[2]});

		std::string out;
		PngWriteState state;
		state.image = &image;
		state.rows = rows.data();
		state.palette = palette.data();
		state.out = &out;
		state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
		if (state.png)
			state.info = png_create_info_struct(state.png);
		// If either structure could not be created, info is null and RunEncoder is skipped. The
		// destroy call comes before the throw so that both ways out free what was made.
		const bool written = state.info && RunEncoder(state);
		png_destroy_write_struct(&state.png, state.info ? &state.info : nullptr);
		if (!written)
			throw std::runtime_error("EncodePng: libpng refused the image");
		return out;
	}

	std::size_t FindPngChunk(const std::string& png, const char* type)
	{
		std::size_t at = SignatureLength;
		while (at + 8 <= png.size())
		{
			if (png.compare(at + 4, 4, type) == 0)
				return at;
			// The length counts the data alone; 12 adds the length, type and CRC fields of four
			// bytes each. A 13-byte chunk at 8 puts the next one at 8 + 12 + 13 = 33.
			at += 12 + static_cast<std::size_t>(ReadBigEndian32(png, at));
		}
		return std::string::npos;
	}

	void FixPngChunkCrcs(std::string& png)
	{
		std::size_t at = SignatureLength;
		while (at + 12 <= png.size())
		{
			const std::size_t length = ReadBigEndian32(png, at);
			// Compared by subtraction so that a huge length cannot overflow a sum; the loop
			// condition keeps the right side from going below zero.
			if (length > png.size() - at - 12)
				return;
			// A chunk's CRC covers its type and data but not its length field, hence the start at
			// + 4 and the four extra bytes.
			const std::uint32_t crc = ComputeCrc32(png.data() + at + 4, length + 4);
			for (int i = 0; i < 4; ++i)
				png[at + 8 + length + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
			at += 12 + length;
		}
	}
}
