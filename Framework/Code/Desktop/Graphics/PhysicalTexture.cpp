/*
 * Turns picture files and pixels from memory into OpenGL textures. For a file, ReadFromFile
 * decodes and describes the picture on the calling thread, and LoadFromFile has Upload make the GL
 * calls on the main thread, directly or through its work queue. Dynamic textures skip both:
 * CreateDynamic makes the GL name at once, and SetPixels gives or replaces the image. Both ways
 * share the functions that map formats and sampling to GL constants. One hook, shared by all
 * textures, runs at the end of Upload but not for dynamic textures.
 */
#include "Desktop/Graphics/PhysicalTexture.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/StringTools.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Desktop/Graphics/ImageFileHelper.h"

#include <GL/glew.h>

#include <limits>
#include <utility>

namespace vek
{
	float TextureResolutionScale = 1.0f;
	// ReadFromFile puts this between the path and ".png".
	std::string ResolutionSuffix;

	namespace
	{
		// The picture of a file that cannot be read: 16 by 16 RGBA, all zero.
		constexpr std::int32_t MissingSide = 16;
		constexpr std::size_t MissingBytes = MissingSide * MissingSide * 4;

		// Main thread only, as the uploads that call it.
		PhysicalTexture::UploadedHook uploadedHook;

		GLuint MakeTextureName()
		{
			// Stays 0 if GL hands out no name; Upload checks for that before it calls the hook.
			GLuint name = 0;
			glGenTextures(1, &name);
			return name;
		}
	}

	TextureLoadOptions ParseTextureLoadOptions(const std::string& path)
	{
		TextureLoadOptions options;
		// The last bracket of each kind counts, so "a[1]/b[nonpremul]" yields only "nonpremul".
		// Missing or reversed brackets leave the defaults, and unknown pieces are ignored.
		const std::size_t open = path.rfind('[');
		const std::size_t close = path.rfind(']');
		if (open == std::string::npos || close == std::string::npos || close < open)
			return options;
		for (const std::string& piece : SplitString(path.substr(open + 1, close - open - 1), ","))
		{
			if (TrimString(piece) == "nonpremul")
				options.premultiply = false;
		}
		return options;
	}

	// Works in place on four-byte pixels with alpha last, and must run only once per picture, as a
	// second pass would darken it again. Multiplying by alpha + 1 lets a shift replace the
	// division by 255 and keeps opaque pixels exact: 200 at alpha 255 stays 200, at alpha 128 it
	// becomes 200 * 129 >> 8 = 100.
	void PremultiplyAlpha(unsigned char* pixels, std::size_t pixelCount)
	{
		for (unsigned char* pixel = pixels; pixel != pixels + pixelCount * 4; pixel += 4)
		{
			const unsigned alpha = pixel[3];
			if (alpha == 0)
			{
				pixel[0] = pixel[1] = pixel[2] = 0;
				continue;
			}
			for (int c = 0; c < 3; ++c)
				pixel[c] = static_cast<unsigned char>((pixel[c] * (alpha + 1)) >> 8);
		}
	}

	std::uint32_t GetInternalFormat(TextureFormat format, std::int32_t flags)
	{
		// Only the two 8-bit colour layouts have a sized sRGB format of their own here; the others
		// share GL_SRGB_ALPHA.
		const bool srgb = (flags & TextureFlagSRGB) != 0;
		switch (format)
		{
		case TextureFormat::RGBA8:
		case TextureFormat::RGBA8Alternate:
			return srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
		case TextureFormat::RGB8:
			return srgb ? GL_SRGB8 : GL_RGB8;
		case TextureFormat::RGBA4:
			return srgb ? GL_SRGB_ALPHA : GL_RGBA4;
		case TextureFormat::RGB5A1:
			return srgb ? GL_SRGB_ALPHA : GL_RGB5_A1;
		case TextureFormat::RGB565:
			return srgb ? GL_SRGB_ALPHA : GL_RGB;
		case TextureFormat::Intensity8:
			return srgb ? GL_SRGB_ALPHA : GL_INTENSITY;
		case TextureFormat::RGBA16:
			return srgb ? GL_SRGB_ALPHA : GL_RGBA16;
		case TextureFormat::Luminance8:
			return srgb ? GL_SRGB_ALPHA : GL_LUMINANCE;
		case TextureFormat::RGBA16F:
			if (srgb)
				return GL_SRGB_ALPHA;
			// Float storage needs OpenGL 3.0; older contexts get plain RGBA.
			return GLEW_VERSION_3_0 ? GL_RGBA16F : GL_RGBA;
		default:
			return srgb ? GL_SRGB_ALPHA : GL_RGBA;
		}
	}

	std::uint32_t GetMinFilter(const TextureSampling& sampling)
	{
		// filter is 0 for nearest and 1 for linear. Any other filter or mipmap mode falls back to
		// GL_NEAREST, which reads the base level only and so works without mipmaps.
		if (sampling.filter != 0 && sampling.filter != 1)
			return GL_NEAREST;
		const bool linear = sampling.filter == 1;
		switch (sampling.mipmaps)
		{
		case 0:
			return linear ? GL_LINEAR : GL_NEAREST;
		case 1:
			return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
		case 2:
			return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
		default:
			return GL_NEAREST;
		}
	}

	// Acts on whichever texture is bound to GL_TEXTURE_2D, so the caller binds its own first.
	void ApplyTextureSampling(const TextureSampling& sampling)
	{
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GetMinFilter(sampling)));
		// Magnification never uses mipmaps, so the filter alone decides.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling.filter == 1 ? GL_LINEAR : GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampling.repeatU != 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampling.repeatV != 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
	}

	std::uint32_t GetPixelFormat(std::int32_t channels)
	{
		if (channels == 1)
			return GL_LUMINANCE;
		if (channels == 3)
			return GL_RGB;
		return GL_RGBA;
	}

	std::int32_t GetUnpackAlignment(std::int32_t channels, std::int32_t width)
	{
		// GL rounds each row up to the alignment. Three channels at width 5 make 15 bytes, which
		// an alignment of 4 would read as 16, skewing every later row; at width 4 the 12 bytes
		// fit. The product is 64-bit so that it cannot overflow.
		return (std::int64_t{channels} * width) % 4 == 0 ? 4 : 1;
	}

	std::int32_t GetDynamicChannels(TextureFormat format)
	{
		switch (format)
		{
		case TextureFormat::RGB565:
			return 3;
		case TextureFormat::Intensity8:
		case TextureFormat::Luminance8:
			return 1;
		default:
			return 4;
		}
	}

	// Has to agree with GetDynamicChannels, since GL accepts a packed type only with a matching
	// pixel format: 5_6_5 needs the three channels of GL_RGB, 4_4_4_4 and 5_5_5_1 need four.
	std::uint32_t GetDynamicDataType(TextureFormat format)
	{
		switch (format)
		{
		case TextureFormat::RGBA4:
			return GL_UNSIGNED_SHORT_4_4_4_4;
		case TextureFormat::RGB5A1:
			return GL_UNSIGNED_SHORT_5_5_5_1;
		case TextureFormat::RGB565:
			return GL_UNSIGNED_SHORT_5_6_5;
		case TextureFormat::RGBA16:
			return GL_UNSIGNED_SHORT;
		case TextureFormat::RGBA16F:
			return GL_FLOAT;
		default:
			return GL_UNSIGNED_BYTE;
		}
	}

	PhysicalTexture::~PhysicalTexture()
	{
		if (glName == 0)
			return;
		// Copied because a queued deletion runs after this object is gone.
		const GLuint texture = glName;
		if (Thread::IsMainThread())
		{
			glDeleteTextures(1, &texture);
			return;
		}
		VEK_LOG_WARNING("Deleting texture on worker thread.");
		// Without the queue the program is past its main loop, and the context
		// goes with the window.
		if (PumpedWorkQueue* queue = WorkQueues::GetMainThreadQueue())
			queue->Enqueue([texture] { glDeleteTextures(1, &texture); });
	}

	std::shared_ptr<PhysicalTexture> PhysicalTexture::ReadFromFile(const TextureSampling& sampling,
		const std::string& path, float scale, std::int32_t flags, SharedByteArray& pixels)
	{
		auto texture = std::make_shared<PhysicalTexture>();
		texture->name = path;
		// Describes the missing picture first; a successful read overwrites what differs.
		texture->size = {static_cast<float>(MissingSide), static_cast<float>(MissingSide)};
		texture->pixelSize = {MissingSide, MissingSide};
		texture->channels = 4;
		texture->flags = flags;
		texture->format = TextureFormat::RGBA8;
		texture->sampling = sampling;

		SharedByteArray buffer;
		ImageInfo info;
		// Options in brackets remain part of the file name that is opened.
		if (ReadPng(path + ResolutionSuffix + ".png", buffer, info))
		{
			texture->size = {info.width, info.height};
			texture->pixelSize = {info.bufferWidth, info.bufferHeight};
			texture->channels = info.channels;
			if (info.channels == 3)
				texture->format = TextureFormat::RGB8;
			else if (info.channels == 1)
				texture->format = TextureFormat::Luminance8;
		}
		else
		{
			buffer = SharedByteArray(new unsigned char[MissingBytes]());
		}
		texture->texelScale = {1.0f / static_cast<float>(texture->pixelSize.x),
			1.0f / static_cast<float>(texture->pixelSize.y)};

		// The check on channels also guards PremultiplyAlpha, which steps four bytes per pixel and
		// would run past a smaller buffer.
		if (texture->channels == 4 && ParseTextureLoadOptions(path).premultiply)
		{
			PremultiplyAlpha(buffer.get(),
				static_cast<std::size_t>(texture->pixelSize.x) * static_cast<std::size_t>(texture->pixelSize.y));
		}

		// The two change in opposite directions, so their product stays 1: 64 pixels at scale 2
		// give a size of 128 and a texel scale of 1/128. The scale must not be zero.
		texture->size *= scale;
		texture->texelScale /= scale;
		pixels = buffer;
		return texture;
	}

	std::shared_ptr<PhysicalTexture> PhysicalTexture::LoadFromFile(const TextureSampling& sampling,
		const std::string& path, float scale, std::int32_t flags)
	{
		SharedByteArray pixels;
		std::shared_ptr<PhysicalTexture> texture = ReadFromFile(sampling, path, scale, flags, pixels);
		// On a worker the texture is returned without waiting for its upload, so glName may still
		// be 0 when the caller gets it.
		if (Thread::IsMainThread())
		{
			texture->Upload(pixels, sampling);
			return texture;
		}
		PumpedWorkQueue* queue = WorkQueues::GetMainThreadQueue();
		if (!queue)
		{
			VEK_LOG_ERROR("No main-thread queue to upload texture " << path);
			// The texture is described but has no GL name, and nothing will upload it later.
			return texture;
		}
		// The job keeps the texture and the pixels alive until the main thread
		// has uploaded them.
		queue->Enqueue([texture, pixels, sampling] { texture->Upload(pixels, sampling); });
		return texture;
	}

	void PhysicalTexture::Upload(const SharedByteArray& pixels, const TextureSampling& sampling)
	{
		// A repeated upload keeps the name and replaces the image behind it.
		if (glName == 0)
			glName = MakeTextureName();
		glBindTexture(GL_TEXTURE_2D, glName);
		ApplyTextureSampling(sampling);
		// Mipmap parameters have to be in place before the image is given, so
		// that the levels are generated from it.
		if (sampling.mipmaps != 0)
		{
			// Infinity stands for no limit, so GL's own setting is left alone.
			if (sampling.maxLod != std::numeric_limits<float>::infinity())
				glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, sampling.maxLod);
			if (sampling.lodBias != 0.0f)
				glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, sampling.lodBias);
			glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
		}
		glPixelStorei(GL_UNPACK_ALIGNMENT, GetUnpackAlignment(channels, pixelSize.x));
		// On a little-endian machine the reversed packed type reads the bytes as red, green, blue,
		// alpha, the order in which the decoder leaves them.
		glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GetInternalFormat(format, flags)), pixelSize.x, pixelSize.y, 0,
			GetPixelFormat(channels), channels == 4 ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE, pixels.get());

		// Without a GL name there is no texture to follow up on; without an
		// owner there is nothing a queued job could hold. The hook runs from a
		// copy, so it may replace itself.
		if (!uploadedHook || glName == 0)
			return;
		if (const std::shared_ptr<PhysicalTexture> self = weak_from_this().lock())
		{
			const UploadedHook hook = uploadedHook;
			hook(self);
		}
	}

	void PhysicalTexture::SetUploadedHook(UploadedHook hook)
	{
		uploadedHook = std::move(hook);
	}

	// Makes its GL calls on the calling thread, which must own the context. Both sides of size
	// must be above zero, because the texel scale divides by them. The pixels are taken as given,
	// without premultiplying.
	std::shared_ptr<DynamicTexture> PhysicalTexture::CreateDynamic(TextureFormat format, iVector2 size,
		const TextureSampling& sampling, std::int32_t flags, const void* pixels)
	{
		auto texture = std::make_shared<DynamicTexture>();
		texture->name = "$dynamic";
		texture->size = {static_cast<float>(size.x), static_cast<float>(size.y)};
		texture->pixelSize = size;
		texture->texelScale = {1.0f / static_cast<float>(size.x), 1.0f / static_cast<float>(size.y)};
		texture->channels = GetDynamicChannels(format);
		texture->flags = flags;
		texture->format = format;
		texture->sampling = sampling;

		texture->glName = MakeTextureName();
		glBindTexture(GL_TEXTURE_2D, texture->glName);
		ApplyTextureSampling(sampling);
		texture->SetPixels(pixels);
		return texture;
	}

	void DynamicTexture::SetPixels(const void* pixels)
	{
		// Binds again because another texture may have been bound since creation. The whole image
		// is specified anew, so pixels must cover all of pixelSize in the layout of format.
		glBindTexture(GL_TEXTURE_2D, glName);
		glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GetInternalFormat(format, flags)), pixelSize.x, pixelSize.y, 0,
			GetPixelFormat(channels), GetDynamicDataType(format), pixels);
	}
}
