#pragma once

#include "Common/Engine/ZipFileSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vek
{
	// What a read image is: its size and how many bytes each pixel has in the
	// buffer that goes with it. The buffer holds bufferHeight rows of
	// bufferWidth * channels bytes, top row first, packed tightly; the channels
	// are grey (1), red, green, blue (3) or red, green, blue, alpha (4), each 8
	// bits.
	struct ImageInfo
	{
		float width = 0.0f;
		float height = 0.0f;
		std::int32_t bufferWidth = 0;
		std::int32_t bufferHeight = 0;
		std::int32_t channels = 0;
	};

	// The largest pixel buffer a picture may decode to: 8192 by 8192 pixels of 4
	// bytes. A header of a damaged or hostile file must not make us allocate
	// whatever it claims, and no texture we draw comes near this.
	constexpr std::uint64_t MaxImageBytes = std::uint64_t{8192} * 8192 * 4;

	// Reads a PNG file of the bundle (path with its ".png") into 8-bit pixels:
	// palettes become RGB, transparency chunks and grey with alpha become RGBA,
	// samples of fewer than 8 bits are widened and 16-bit ones cut to 8. Grey
	// without transparency stays one channel.
	//
	// On failure returns false with an ERROR logged and leaves buffer and info
	// as they were: "Could not open texture as png " + path for a file that is
	// missing, empty, shorter than 8 bytes or without the PNG signature; "Error
	// while loading png " + path for anything the decoder refuses (damaged or
	// cut-short data, a picture beyond MaxImageBytes).
	//
	// Keeps no state between calls: any thread may read.
	bool ReadPng(const std::string& path, SharedByteArray& buffer, ImageInfo& info);

	// The same from bytes in memory; path is only used in the messages.
	bool DecodePng(const unsigned char* data, std::size_t size, const std::string& path, SharedByteArray& buffer,
		ImageInfo& info);
}
