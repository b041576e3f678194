#include "Desktop/Graphics/ImageFileHelper.h"

#include "Common/Engine/ZipCompression.h"
#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"

#include <png.h>

#include <cstring>
#include <new>

namespace vek
{
	namespace
	{
		constexpr std::size_t SignatureLength = 8;

		// Everything one decode shares with libpng's callbacks and leaves for the
		// caller to free. Plain data in the caller's frame: a longjmp out of
		// libpng lands below it and skips no destructor, and whatever was
		// allocated by then is still found here.
		struct PngReadState
		{
			const unsigned char* data = nullptr;
			std::size_t size = 0;
			std::size_t position = 0;

			png_structp png = nullptr;
			png_infop info = nullptr;
			unsigned char* pixels = nullptr;  // new[], handed to the caller on success
			png_bytep* rows = nullptr;        // new[]

			png_uint_32 width = 0;
			png_uint_32 height = 0;
			int channels = 0;
		};

		// Frees what a decode left in its state, on every way out.
		class PngReadCleanup
		{
		public:
			explicit PngReadCleanup(PngReadState& state) : state_(state) {}
			~PngReadCleanup()
			{
				if (state_.png)
					png_destroy_read_struct(&state_.png, state_.info ? &state_.info : nullptr, nullptr);
				delete[] state_.rows;
				delete[] state_.pixels;
			}
			PngReadCleanup(const PngReadCleanup&) = delete;
			PngReadCleanup& operator=(const PngReadCleanup&) = delete;

		private:
			PngReadState& state_;
		};

		// libpng reads the file from memory through here. A request past the end
		// is an error at once: handing libpng a short or stale buffer would have it
		// decode bytes that are not in the file.
		void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
		{
			PngReadState* state = static_cast<PngReadState*>(png_get_io_ptr(png));
			if (length > state->size - state->position)
				png_error(png, "read past the end of the data");
			std::memcpy(out, state->data + state->position, length);
			state->position += length;
		}

		// libpng's own handler would print the error before jumping; the caller
		// logs it instead.
		void OnPngError(png_structp png, png_const_charp)
		{
			png_longjmp(png, 1);
		}

		// Warnings are about chunks we do not use; libpng carries on.
		void OnPngWarning(png_structp, png_const_charp)
		{
		}

		// The channel count of the 8-bit pixels an image becomes.
		int ChannelsFor(int colorType, bool hasTransparency)
		{
			if (colorType == PNG_COLOR_TYPE_GRAY && !hasTransparency)
				return 1;
			if ((colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency)
				return 4;
			return 3;
		}

		// All the calls into libpng, behind one setjmp. This function and the
		// callbacks hold no object with a destructor, so the longjmp of an error
		// skips nothing; the caller frees what the state holds.
		bool RunDecoder(PngReadState& state)
		{
			if (setjmp(png_jmpbuf(state.png)))
				return false;

			png_set_read_fn(state.png, &state, ReadFromMemory);
			png_read_info(state.png, state.info);

			png_uint_32 width = 0;
			png_uint_32 height = 0;
			int bitDepth = 0;
			int colorType = 0;
			png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
			const bool hasTransparency = png_get_valid(state.png, state.info, PNG_INFO_tRNS) != 0;
			const int channels = ChannelsFor(colorType, hasTransparency);

			// The compressed pixels can hold at most MaxDeflateRatio bytes per byte
			// of the file; a header that claims more is refused before anything of
			// its size is allocated.
			const std::uint64_t sourceBits = std::uint64_t{width} * png_get_channels(state.png, state.info) *
				static_cast<std::uint64_t>(bitDepth);
			const std::uint64_t sourceBytes = (sourceBits + 7) / 8 * height;
			const std::uint64_t bufferBytes = std::uint64_t{width} * height * static_cast<std::uint64_t>(channels);
			if (sourceBytes > (std::uint64_t{state.size} + 1) * MaxDeflateRatio || bufferBytes > MaxImageBytes)
				png_error(state.png, "image larger than its data or beyond the size limit");

			if (colorType == PNG_COLOR_TYPE_PALETTE)
				png_set_palette_to_rgb(state.png);
			if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
				png_set_expand_gray_1_2_4_to_8(state.png);
			else if (bitDepth < 8)
				png_set_packing(state.png);
			if (hasTransparency)
				png_set_tRNS_to_alpha(state.png);
			if (bitDepth == 16)
				png_set_strip_16(state.png);
			if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA || (colorType == PNG_COLOR_TYPE_GRAY && hasTransparency))
				png_set_gray_to_rgb(state.png);
			png_set_interlace_handling(state.png);
			png_read_update_info(state.png, state.info);

			// The rows below are exactly width * channels bytes: make sure libpng
			// agrees before it writes into them.
			if (png_get_channels(state.png, state.info) != channels || png_get_bit_depth(state.png, state.info) != 8 ||
				png_get_rowbytes(state.png, state.info) != std::uint64_t{width} * static_cast<std::uint64_t>(channels))
				png_error(state.png, "unexpected pixel layout after the conversions");

			state.pixels = new (std::nothrow) unsigned char[bufferBytes];
			state.rows = new (std::nothrow) png_bytep[height];
			if (!state.pixels || !state.rows)
				png_error(state.png, "out of memory");
			const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
			for (png_uint_32 row = 0; row < height; ++row)
				state.rows[row] = state.pixels + row * stride;

			png_read_image(state.png, state.rows);
			png_read_end(state.png, nullptr);

			state.width = width;
			state.height = height;
			state.channels = channels;
			return true;
		}
	}

	bool ReadPng(const std::string& path, SharedByteArray& buffer, ImageInfo& info)
	{
		SharedByteArray file;
		const int size = FileHandler::ReadFile(path, file, FileHandler::RootPath::Bundle, false);
		if (size <= 0)
			return DecodePng(nullptr, 0, path, buffer, info);
		return DecodePng(file.get(), static_cast<std::size_t>(size), path, buffer, info);
	}

	bool DecodePng(const unsigned char* data, std::size_t size, const std::string& path, SharedByteArray& buffer,
		ImageInfo& info)
	{
		if (!data || size < SignatureLength || png_sig_cmp(data, 0, SignatureLength) != 0)
		{
			VEK_LOG_ERROR("Could not open texture as png " << path);
			return false;
		}

		PngReadState state;
		state.data = data;
		state.size = size;
		PngReadCleanup cleanup(state);
		state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
		if (state.png)
			state.info = png_create_info_struct(state.png);
		if (!state.info || !RunDecoder(state))
		{
			VEK_LOG_ERROR("Error while loading png " << path);
			return false;
		}

		buffer = SharedByteArray(state.pixels);
		state.pixels = nullptr;
		info.width = static_cast<float>(state.width);
		info.height = static_cast<float>(state.height);
		info.bufferWidth = static_cast<std::int32_t>(state.width);
		info.bufferHeight = static_cast<std::int32_t>(state.height);
		info.channels = state.channels;
		return true;
	}
}
