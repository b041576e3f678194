#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek::test
{
	// The colour types of PNG, with their numbers in the file.
	enum class PngColor : int
	{
		Grey = 0,
		RGB = 2,
		Palette = 3,
		GreyAlpha = 4,
		RGBA = 6,
	};

	// The samples of one colour type's pixel: 1 for grey and palette indices,
	// 2 grey and alpha, 3 RGB, 4 RGBA.
	int PngSamplesPerPixel(PngColor color);

	// A picture for the tests of everything that reads pictures, described by
	// its samples so that any bit depth and colour type can be made.
	struct PngImage
	{
		std::uint32_t width = 0;
		std::uint32_t height = 0;
		PngColor color = PngColor::RGBA;
		int bitDepth = 8;  // 1, 2, 4, 8 or 16, as the colour type allows
		bool interlaced = false;
		// height rows of width pixels of PngSamplesPerPixel values each, top row
		// first; each value below 2^bitDepth.
		std::vector<std::uint16_t> samples;

		// A palette image's colours, and the alpha of its first colours (tRNS).
		std::vector<std::array<std::uint8_t, 3>> palette;
		std::vector<std::uint8_t> paletteAlpha;
		// The transparent colour of a grey (first value only) or RGB image (tRNS).
		std::optional<std::array<std::uint16_t, 3>> transparentColor;

		// An 8-bit image from bytes, samples in colour-type order.
		static PngImage FromBytes(std::uint32_t width, std::uint32_t height, PngColor color,
			const std::vector<std::uint8_t>& bytes);
	};

	// The PNG file of the picture, made by libpng; throws std::runtime_error
	// when libpng refuses the description.
	std::string EncodePng(const PngImage& image);

	// Where the first chunk of the type ("IDAT") starts (at its length field),
	// or std::string::npos.
	std::size_t FindPngChunk(const std::string& png, const char* type);

	// Recomputes the CRC of every whole chunk after its bytes were changed, so
	// that a changed file gets past the checksums into the decoder. A chunk that
	// runs past the end is left as it is.
	void FixPngChunkCrcs(std::string& png);
}
