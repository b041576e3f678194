#pragma once

#include "Common/Engine/ZipFileSource.h"
#include "Common/Shared/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace vek
{
	class DynamicTexture;

	// How a texture is filtered and wrapped. The defaults are what a texture
	// without a rule of its own gets.
	struct TextureSampling
	{
		std::int32_t filter = 1;   // 0 nearest, 1 linear
		std::int32_t mipmaps = 0;  // 0 none, 1 nearest level, 2 linear between levels
		std::int32_t repeatU = 0;  // 0 clamp to edge, any other value repeats
		std::int32_t repeatV = 0;
		float lodBias = 0.0f;      // 0 leaves OpenGL's default
		float maxLod = std::numeric_limits<float>::infinity();  // +infinity leaves OpenGL's default
	};

	// The internal format asked of OpenGL. Stored as a plain number: a value
	// outside the names still uploads (as GL_RGBA).
	enum class TextureFormat : std::int32_t
	{
		RGBA8 = 0,
		RGB8 = 1,
		RGBA4 = 2,
		RGB5A1 = 3,
		RGB565 = 4,
		Intensity8 = 5,
		// 6 to 8 ask for OpenGL's unsized RGBA, 12 for RGBA8 again; they are
		// kept so that numbers in data keep their meaning.
		UnsizedRGBA6 = 6,
		UnsizedRGBA7 = 7,
		UnsizedRGBA8 = 8,
		RGBA16 = 9,
		Luminance8 = 10,
		RGBA16F = 11,
		RGBA8Alternate = 12,
	};

	// The one bit of a texture's flags that the upload reads: the sRGB internal
	// formats. The other bits belong to the texture rules and travel unread.
	inline constexpr std::int32_t TextureFlagSRGB = 0x400;

	// Multiplies the load scale of every texture the texture handler loads and
	// the page metrics of fonts. 1 unless a platform asks for other art.
	extern float TextureResolutionScale;
	// Put between a texture path and its ".png" (and before the extension of a
	// font file) when pictures of another resolution are used; empty: paths
	// stay as they are. Both are set before any texture loads, then only read.
	extern std::string ResolutionSuffix;

	// What the load options in brackets at the end of a path ask for:
	// "Title/logo[nonpremul]" keeps straight alpha.
	struct TextureLoadOptions
	{
		bool premultiply = true;
	};

	// The options of the text between the last '[' and a later last ']', split
	// at ',' and trimmed: "nonpremul" (exactly, case-sensitive) turns
	// premultiplication off; other words are ignored.
	TextureLoadOptions ParseTextureLoadOptions(const std::string& path);

	// RGBA pixels to premultiplied alpha: a pixel of alpha 0 becomes all zero,
	// every other colour byte c becomes c * (alpha + 1) >> 8.
	void PremultiplyAlpha(unsigned char* pixels, std::size_t pixelCount);

	// What the texture fields become in OpenGL (GLenum values).
	std::uint32_t GetInternalFormat(TextureFormat format, std::int32_t flags);
	std::uint32_t GetMinFilter(const TextureSampling& sampling);
	// Sets the filters and both wrap modes of the texture bound to
	// GL_TEXTURE_2D (the mipmap parameters are the upload's); render targets
	// use it too.
	void ApplyTextureSampling(const TextureSampling& sampling);
	// 1 channel GL_LUMINANCE, 3 GL_RGB, any other count GL_RGBA.
	std::uint32_t GetPixelFormat(std::int32_t channels);
	// 4 when a row of pixels fills whole 4-byte words, else 1.
	std::int32_t GetUnpackAlignment(std::int32_t channels, std::int32_t width);
	// What a dynamic texture of the format takes as source pixels.
	std::int32_t GetDynamicChannels(TextureFormat format);
	std::uint32_t GetDynamicDataType(TextureFormat format);

	// The OpenGL texture behind every Texture: either a PNG file, converted to
	// 8-bit and premultiplied on the thread that loads it and uploaded on the
	// main thread, or a DynamicTexture made from pixels in memory.
	//
	// Always held by std::shared_ptr. Its fields are written before it is handed
	// to another thread and not changed afterwards, except glName, which only the
	// main thread sets and reads. Every OpenGL call runs on the main thread: a
	// load elsewhere queues its upload on the main-thread queue, and releasing
	// the last reference elsewhere queues the delete.
	class PhysicalTexture : public std::enable_shared_from_this<PhysicalTexture>
	{
	public:
		PhysicalTexture() = default;
		// Deletes the OpenGL texture: at once on the main thread; from any other
		// thread logs WARNING "Deleting texture on worker thread." and queues the
		// delete on the main-thread queue.
		virtual ~PhysicalTexture();
		PhysicalTexture(const PhysicalTexture&) = delete;
		PhysicalTexture& operator=(const PhysicalTexture&) = delete;

		// Loads path + ResolutionSuffix + ".png" (path without extension, options
		// in brackets at its end). Never empty: a file that cannot be read gives
		// a 16 by 16 fully transparent texture, the reader having logged why. On
		// the main thread the texture is uploaded before this returns; on any
		// other thread the upload is queued on the main-thread queue and glName
		// stays 0 until the main thread pumps it.
		static std::shared_ptr<PhysicalTexture> LoadFromFile(const TextureSampling& sampling, const std::string& path,
			float scale, std::int32_t flags);

		// The part of LoadFromFile that never touches OpenGL: the texture with its
		// final fields and, in pixels, what its upload is given.
		static std::shared_ptr<PhysicalTexture> ReadFromFile(const TextureSampling& sampling, const std::string& path,
			float scale, std::int32_t flags, SharedByteArray& pixels);

		// Main thread only: makes the OpenGL texture (on the first call) and gives
		// it the pixels, pixelSize and channels of this texture, top row first,
		// rows packed tightly. Then calls the uploaded hook, when one is set and
		// the texture has a GL name and is held by a shared pointer.
		void Upload(const SharedByteArray& pixels, const TextureSampling& sampling);

		// What runs at the end of every upload, with the uploaded texture: the
		// layer above queues its residency check here, which this layer cannot
		// name. Set and cleared (an empty function) on the main thread, where
		// the uploads and so the hook run.
		using UploadedHook = std::function<void(const std::shared_ptr<PhysicalTexture>&)>;
		static void SetUploadedHook(UploadedHook hook);

		// Main thread only: a texture of the size with the pixels (in the
		// format's own layout, see GetDynamicChannels and GetDynamicDataType), or
		// undefined contents when pixels is null, uploaded at once.
		static std::shared_ptr<DynamicTexture> CreateDynamic(TextureFormat format, iVector2 size,
			const TextureSampling& sampling, std::int32_t flags, const void* pixels);

		// The file path without ".png", or "$dynamic". Texture values refer to
		// its characters, so it never changes once the texture is handed out.
		std::string name;
		fpVector2 size;        // logical size: pixelSize * the load scale
		iVector2 pixelSize;    // of the OpenGL image
		fpVector2 texelScale;  // texture coordinate per logical unit
		std::uint32_t glName = 0;  // 0 until the upload ran
		std::int32_t channels = 0;
		std::int32_t flags = 0;
		TextureFormat format = TextureFormat::RGBA8;
		TextureSampling sampling;
	};

	// A texture made from pixels in memory (render targets, generated
	// pictures), which can be given new pixels later.
	class DynamicTexture : public PhysicalTexture
	{
	public:
		// Main thread only: specifies the whole image again from pixels of the
		// texture's own format and size. The unpack alignment is left as it is.
		void SetPixels(const void* pixels);
	};
}
