/*
 * Loads, draws and releases textures in a live OpenGL context and checks them by reading state and
 * pixels back. A picture is encoded, written to a temporary bundle and loaded by its path without
 * extension. On the main thread the upload happens within the load; on a worker the texture keeps
 * the name 0 until the main thread pumps its queue, and deletion is split the same way. The queues
 * must therefore exist before a worker loads or releases anything. The uploaded hook is static and
 * outlives a test unless it is cleared.
 */
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Desktop/Graphics/Texture.h"

#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/GLTestContext.h"
#include "Support/PngWriter.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		using test::PngColor;
		using test::PngImage;
		using test::Rgba;

		// As maxLod this means no limit: the cases that use it expect OpenGL's default of 1000.
		constexpr float Infinity = std::numeric_limits<float>::infinity();

		// Asks about whatever texture is bound to GL_TEXTURE_2D, so the caller has to bind the one
		// it means first. The same goes for the float form below.
		GLint TextureParameter(GLenum parameter)
		{
			GLint value = 0;
			glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
			return value;
		}

		GLfloat TextureParameterFloat(GLenum parameter)
		{
			GLfloat value = 0.0f;
			glGetTexParameterfv(GL_TEXTURE_2D, parameter, &value);
			return value;
		}

		// Gives 0 for a level that has no image, which is how the mipmap test tells whether levels
		// were generated. The texture stays bound afterwards.
		GLint LevelWidth(GLuint texture, GLint level)
		{
			GLint width = 0;
			glBindTexture(GL_TEXTURE_2D, texture);
			glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
			return width;
		}

		GLint InternalFormat(GLuint texture)
		{
			GLint format = 0;
			glBindTexture(GL_TEXTURE_2D, texture);
			glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
			return format;
		}

		// RGBA bytes as pixels.
		std::vector<Rgba> Pixels(const std::vector<std::uint8_t>& bytes)
		{
			std::vector<Rgba> pixels;
			// The test on i + 3 drops an incomplete last pixel and, unlike size() - 3, cannot wrap
			// around for an empty vector.
			for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
				pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
			return pixels;
		}

		// Every OpenGL test runs on the main thread of a program with its queues
		// and a bundle of its own.
		class PhysicalTextureGLTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				Thread::Init();
				// Needed before any worker loads or releases a texture, since both leave a job in
				// the main thread's queue.
				WorkQueues::Create();
				Mount();
			}

			void TearDown() override
			{
				// The test's local textures are gone by now, so this also catches errors raised
				// while they were deleted.
				EXPECT_EQ(test::GLTestContext::TakeError(), static_cast<std::uint32_t>(GL_NO_ERROR));
				// A test that failed half-way leaves no hook on its locals behind.
				PhysicalTexture::SetUploadedHook(nullptr);
				WorkQueues::Destroy();
			}

			void Mount() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }

			// Adds the extension itself, so a test gives the same path here and to Load.
			void WritePng(const std::string& path, const PngImage& image)
			{
				root_.Write("Bundle/" + path + ".png", test::EncodePng(image));
				Mount();
			}

			// Runs on the calling thread, which is the main one here. Tests that need a worker
			// call LoadFromFile from their own thread instead.
			std::shared_ptr<PhysicalTexture> Load(const std::string& path, const TextureSampling& sampling = Nearest(),
				std::int32_t flags = 0)
			{
				return PhysicalTexture::LoadFromFile(sampling, path, 1.0f, flags);
			}

			// With nearest filtering a drawn pixel shows one texel and no blend, so colours can be
			// compared almost exactly. The other settings keep their defaults.
			static TextureSampling Nearest()
			{
				TextureSampling sampling;
				sampling.filter = 0;
				return sampling;
			}

			// Runs what workers have queued. Call it on the main thread, where the OpenGL context
			// is.
			static void Pump() { WorkQueues::GetMainThreadQueue()->Pump(); }

			// Built before SetUp and destroyed after TearDown, so the error check there still has
			// its context.
			test::GLTestContext gl_;
			test::LogCapture log_;
			test::TempFolder root_;
		};

		// The same bytes are stored under two names. The plain one loads premultiplied, turning
		// 255, 128, 0 at alpha 127 into 127, 64, 0; the one with [nonpremul] keeps them as they
		// are.
		TEST_F(PhysicalTextureGLTest, MainThreadLoadUploadsAtOnceAndDrawsPremultiplied)
		{
			const std::vector<std::uint8_t> straight = {255, 0, 0, 255, 0, 255, 0, 127, 255, 128, 0, 127, 200, 100, 50, 0};
			const std::vector<std::uint8_t> premultiplied = {255, 0, 0, 255, 0, 127, 0, 127, 127, 64, 0, 127, 0, 0, 0, 0};
			WritePng("Textures/quad", PngImage::FromBytes(2, 2, PngColor::RGBA, straight));
			WritePng("Textures/quad[nonpremul]", PngImage::FromBytes(2, 2, PngColor::RGBA, straight));

			auto texture = Load("Textures/quad");
			ASSERT_NE(texture->glName, 0u);
			EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(texture->glName), Pixels(premultiplied), 0));
			auto straightTexture = Load("Textures/quad[nonpremul]");
			EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(straightTexture->glName), Pixels(straight), 0));

			// Drawn 8 times enlarged, nearest: every 8 by 8 block shows one texel,
			// the image's first row at the top.
			gl_.Clear({9, 9, 9, 9});
			gl_.DrawTexture(texture->glName, 0, 0, 16, 16);
			const std::vector<Rgba> expected = Pixels(premultiplied);
			// Steps of 5 visit 0, 5, 10 and 15, two places in each block. At x = 10, y = 5 the
			// index is 0 * 2 + 1, the second texel of the first row.
			for (int y = 0; y < 16; y += 5)
			{
				for (int x = 0; x < 16; x += 5)
				{
					EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(x, y), expected[static_cast<std::size_t>(y / 8 * 2 + x / 8)], 1))
						<< x << "," << y;
				}
			}
			// Outside the 16 by 16 square the clear colour must be left alone.
			EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(20, 20), {9, 9, 9, 9}, 0));
		}

		TEST_F(PhysicalTextureGLTest, OneAndThreeChannelPicturesUploadAsLuminanceAndRGB)
		{
			WritePng("Textures/grey", PngImage::FromBytes(2, 1, PngColor::Grey, {0, 200}));
			WritePng("Textures/rgb", PngImage::FromBytes(2, 1, PngColor::RGB, {10, 20, 30, 40, 50, 60}));
			auto grey = Load("Textures/grey");
			auto rgb = Load("Textures/rgb", Nearest(), TextureFlagSRGB);

			EXPECT_EQ(grey->format, TextureFormat::Luminance8);
			// A driver may report the format by its sized or its unsized name, so both pass.
			const GLint greyFormat = InternalFormat(grey->glName);
			EXPECT_TRUE(greyFormat == GL_LUMINANCE || greyFormat == GL_LUMINANCE8) << greyFormat;
			// Read back as RGBA, luminance arrives in red alone with green and blue at 0. Only
			// when it is drawn does it spread to all three colours, as the next check shows.
			EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(grey->glName),
				{{0, 0, 0, 255}, {200, 0, 0, 255}}, 0));
			gl_.Clear({0, 0, 0, 0});
			gl_.DrawTexture(grey->glName, 0, 0, 2, 1);
			EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(1, 0), {200, 200, 200, 255}, 1));

			// The sRGB flag picks the sRGB form of the format.
			EXPECT_EQ(InternalFormat(rgb->glName), GL_SRGB8);
			// Reading back returns the stored bytes without any sRGB conversion, hence the
			// tolerance of 0.
			EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(rgb->glName),
				{{10, 20, 30, 255}, {40, 50, 60, 255}}, 0));
		}

		// OpenGL takes each row to start at a multiple of the alignment. With 4, rows of 15 bytes
		// would be read 16 apart and each row after the first would be shifted. Twelve bytes (4
		// RGB pixels) fill whole words, so 4 will do.
		TEST_F(PhysicalTextureGLTest, UnpackAlignmentIsOneWhenARowDoesNotFillWholeWords)
		{
			struct Case
			{
				PngColor color;
				std::uint32_t width;
				GLint alignment;
			};
			const Case cases[] = {
				{PngColor::RGB, 5, 1},  // 15 bytes a row
				{PngColor::RGB, 4, 4},
				{PngColor::Grey, 3, 1},
				{PngColor::Grey, 8, 4},
				{PngColor::RGBA, 3, 4},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::to_string(static_cast<int>(c.color)) + " x " + std::to_string(c.width));
				const std::uint32_t height = 3;
				const int channels = test::PngSamplesPerPixel(c.color);
				std::vector<std::uint8_t> bytes;
				// No case has more than 45 bytes, and within that count the values are all
				// different, so any shift shows up.
				for (std::uint32_t i = 0; i < c.width * height * static_cast<std::uint32_t>(channels); ++i)
					bytes.push_back(static_cast<std::uint8_t>(i * 7 + 1));
				// Marked nonpremul so that the RGBA case comes back with the bytes that were
				// written.
				WritePng("Textures/rows[nonpremul]", PngImage::FromBytes(c.width, height, c.color, bytes));
				// The opposite of what the upload must choose, so that it has to set it.
				glPixelStorei(GL_UNPACK_ALIGNMENT, c.alignment == 1 ? 4 : 1);

				auto texture = Load("Textures/rows[nonpremul]");
				GLint alignment = 0;
				// The alignment is state of the context, not of the texture, so the value the
				// upload chose can still be read after the load.
				glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
				EXPECT_EQ(alignment, c.alignment);

				std::vector<Rgba> expected;
				for (std::size_t p = 0; p < bytes.size(); p += static_cast<std::size_t>(channels))
				{
					if (channels == 1)
						expected.push_back({bytes[p], 0, 0, 255});
					else if (channels == 3)
						expected.push_back({bytes[p], bytes[p + 1], bytes[p + 2], 255});
					else
						expected.push_back({bytes[p], bytes[p + 1], bytes[p + 2], bytes[p + 3]});
				}
				EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(texture->glName), expected, 0));
			}
		}

		TEST_F(PhysicalTextureGLTest, MipmapParametersAreSetOnlyWhenMipmapsAreAskedFor)
		{
			WritePng("Textures/mip", PngImage::FromBytes(8, 4, PngColor::RGBA, std::vector<std::uint8_t>(8 * 4 * 4, 200)));
			struct Case
			{
				const char* what;
				TextureSampling sampling;
				GLint minFilter;
				GLint magFilter;
				bool generated;
				GLfloat lodBias;
				GLfloat maxLod;
			};
			// OpenGL's own defaults: bias 0, highest level of detail 1000.
			const Case cases[] = {
				{"no mipmaps", {1, 0, 0, 0, -0.5f, 1.0f}, GL_LINEAR, GL_LINEAR, false, 0.0f, 1000.0f},
				{"no mipmaps, nearest", {0, 0, 1, 0, 0.0f, Infinity}, GL_NEAREST, GL_NEAREST, false, 0.0f, 1000.0f},
				{"linear between levels", {1, 2, 0, 0, -0.5f, 1.0f}, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true, -0.5f, 1.0f},
				{"nearest level, defaults kept", {1, 1, 0, 0, 0.0f, Infinity}, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true,
					0.0f, 1000.0f},
				{"nearest filter between levels", {0, 2, 0, 1, 0.25f, 2.0f}, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, true,
					0.25f, 2.0f},
				{"unknown mipmap mode", {1, 3, 0, 0, 0.0f, Infinity}, GL_NEAREST, GL_LINEAR, true, 0.0f, 1000.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				auto texture = Load("Textures/mip", c.sampling);
				// The parameter helpers look at the bound texture, so it is bound here and not
				// left to whatever the load did.
				glBindTexture(GL_TEXTURE_2D, texture->glName);
				EXPECT_EQ(TextureParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
				EXPECT_EQ(TextureParameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
				EXPECT_EQ(TextureParameter(GL_GENERATE_MIPMAP), c.generated ? GL_TRUE : GL_FALSE);
				EXPECT_EQ(TextureParameterFloat(GL_TEXTURE_LOD_BIAS), c.lodBias);
				EXPECT_EQ(TextureParameterFloat(GL_TEXTURE_MAX_LOD), c.maxLod);
				EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_S), c.sampling.repeatU ? GL_REPEAT : GL_CLAMP_TO_EDGE);
				EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_T), c.sampling.repeatV ? GL_REPEAT : GL_CLAMP_TO_EDGE);
				// The smaller levels exist only when they were generated.
				EXPECT_EQ(LevelWidth(texture->glName, 1), c.generated ? 4 : 0);
			}
		}

		// The load returns a complete texture, with a size of 1 by 2 pixels times the scale of 2,
		// before OpenGL knows of it. Joining the worker first makes its write to the shared
		// pointer visible here.
		TEST_F(PhysicalTextureGLTest, WorkerThreadLoadIsUploadedByTheMainQueuePump)
		{
			WritePng("Textures/late", PngImage::FromBytes(1, 2, PngColor::RGBA, {255, 128, 0, 127, 1, 2, 3, 255}));
			std::shared_ptr<PhysicalTexture> texture;
			std::thread worker([&texture] { texture = PhysicalTexture::LoadFromFile(Nearest(), "Textures/late", 2.0f, 0); });
			worker.join();

			ASSERT_TRUE(texture);
			EXPECT_EQ(texture->glName, 0u);
			EXPECT_EQ(texture->size, (fpVector2{2.0f, 4.0f}));
			EXPECT_TRUE(WorkQueues::GetMainThreadQueue()->HasPendingWork());
			// The queued job holds the texture until it has run.
			EXPECT_EQ(texture.use_count(), 2);

			Pump();
			ASSERT_NE(texture->glName, 0u);
			// The job has let go of its reference, so the test is again the only owner.
			EXPECT_EQ(texture.use_count(), 1);
			EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(texture->glName),
				{{127, 64, 0, 127}, {1, 2, 3, 255}}, 0));
		}

		TEST_F(PhysicalTextureGLTest, UploadedHookFollowsEveryUploadWhereverTheLoadRan)
		{
			WritePng("Textures/hooked", PngImage::FromBytes(1, 1, PngColor::RGBA, {1, 2, 3, 255}));
			// The hook runs on the main thread only, so plain members will do.
			std::vector<std::shared_ptr<PhysicalTexture>> seen;
			// Names are noted at the time of the call. Looking at glName later would not show
			// whether it was already set when the hook ran.
			std::vector<GLuint> names;
			PhysicalTexture::SetUploadedHook([&](const std::shared_ptr<PhysicalTexture>& texture) {
				EXPECT_TRUE(Thread::IsMainThread());
				seen.push_back(texture);
				names.push_back(texture->glName);
			});

			auto here = Load("Textures/hooked");
			ASSERT_EQ(seen.size(), 1u);
			EXPECT_EQ(seen[0], here);
			EXPECT_EQ(names[0], here->glName) << "called once the texture has its name";
			EXPECT_NE(names[0], 0u);

			std::shared_ptr<PhysicalTexture> late;
			std::thread worker([&late] { late = PhysicalTexture::LoadFromFile(Nearest(), "Textures/hooked", 1.0f, 0); });
			worker.join();
			EXPECT_EQ(seen.size(), 1u) << "nothing before the main thread uploads";
			Pump();
			ASSERT_EQ(seen.size(), 2u);
			// The hook is given the very texture that the loader returned, not a copy.
			EXPECT_EQ(seen[1], late);
			EXPECT_NE(names[1], 0u);

			// Cleared while the vectors it refers to still exist.
			PhysicalTexture::SetUploadedHook(nullptr);
			Load("Textures/hooked");
			EXPECT_EQ(seen.size(), 2u) << "cleared";
		}

		// Two textures are released on the worker, but only one has an OpenGL name. That is the
		// one that warns and has to be deleted.
		TEST_F(PhysicalTextureGLTest, ReleaseOnAWorkerWarnsOnceAndDeletesOnTheNextPump)
		{
			WritePng("Textures/gone", PngImage::FromBytes(1, 1, PngColor::RGBA, {1, 2, 3, 4}));
			auto texture = Load("Textures/gone");
			const GLuint name = texture->glName;
			ASSERT_NE(name, 0u);
			// Never uploaded: nothing to delete, nothing to warn about.
			SharedByteArray pixels;
			// Reads the pixels without uploading, so this texture's name stays 0.
			auto pending = PhysicalTexture::ReadFromFile(Nearest(), "Textures/gone", 1.0f, 0, pixels);

			// Both pointers are moved in, so the worker drops the last references. A copy kept
			// here would put the deletion on the main thread.
			std::thread worker([texture = std::move(texture), pending = std::move(pending)]() mutable {
				texture.reset();
				pending.reset();
			});
			worker.join();

			EXPECT_EQ(log_.CountContaining("WARNING: Deleting texture on worker thread.\n"), 1u);
			// The worker only queued the deletion; the texture exists until the pump runs it.
			EXPECT_EQ(glIsTexture(name), GL_TRUE);
			Pump();
			EXPECT_EQ(glIsTexture(name), GL_FALSE);
			// The deletion on the main thread adds no second warning.
			EXPECT_EQ(log_.CountContaining("Deleting texture"), 1u);
		}

		TEST_F(PhysicalTextureGLTest, ReleaseOnTheMainThreadDeletesAtOnce)
		{
			WritePng("Textures/here", PngImage::FromBytes(1, 1, PngColor::RGBA, {1, 2, 3, 4}));
			auto texture = Load("Textures/here");
			const GLuint name = texture->glName;
			texture.reset();
			EXPECT_EQ(glIsTexture(name), GL_FALSE);
			// Nothing was queued, which shows that the deletion did not wait for a pump.
			EXPECT_FALSE(WorkQueues::GetMainThreadQueue()->HasPendingWork());
			EXPECT_FALSE(log_.Contains("Deleting texture"));
		}

		TEST_F(PhysicalTextureGLTest, MissingFileUploadsATransparentSixteenPixelSquare)
		{
			auto texture = Load("Textures/none");
			ASSERT_NE(texture->glName, 0u);
			// 256 pixels are 16 times 16.
			EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(texture->glName),
				std::vector<Rgba>(256, Rgba{0, 0, 0, 0}), 0));
			EXPECT_TRUE(log_.Contains("ERROR: Could not open texture as png Textures/none.png"));
		}

		// Dynamic textures take their bytes as given, without premultiplying: 1, 2, 3 at alpha 4
		// comes back unchanged. The second set is the first reversed, which changes every byte.
		TEST_F(PhysicalTextureGLTest, DynamicTextureTakesItsPixelsAndNewOnesLater)
		{
			const std::vector<std::uint8_t> first = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
			const std::vector<std::uint8_t> second = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
			auto texture = PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {2, 2}, Nearest(), 0, first.data());
			ASSERT_NE(texture->glName, 0u);
			EXPECT_EQ(texture->name, "$dynamic");
			EXPECT_EQ(texture->size, (fpVector2{2.0f, 2.0f}));
			// One divided by the size: 1 / 2 = 0.5.
			EXPECT_EQ(texture->texelScale, (fpVector2{0.5f, 0.5f}));
			EXPECT_EQ(texture->channels, 4);
			EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(texture->glName), Pixels(first), 0));
			// Only a bare pointer is passed, so the array must hold the whole picture in the
			// texture's format, here 2 * 2 * 4 = 16 bytes.
			texture->SetPixels(second.data());
			EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(texture->glName), Pixels(second), 0));

			// A render target's texture: no contents yet, sampled as asked.
			TextureSampling repeat;
			repeat.repeatU = 1;
			// A null pointer gives the texture its storage but no defined contents, so only size
			// and wrapping are checked.
			auto target = PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {32, 16}, repeat, 0, nullptr);
			glBindTexture(GL_TEXTURE_2D, target->glName);
			EXPECT_EQ(TextureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
			EXPECT_EQ(LevelWidth(target->glName, 0), 32);
			EXPECT_EQ(Texture(target).region, (fpRect{0.0f, 0.0f, 32.0f, 16.0f}));

			const std::vector<std::uint8_t> grey = {0, 50, 100, 250};
			auto luminance = PhysicalTexture::CreateDynamic(TextureFormat::Luminance8, {4, 1}, Nearest(), 0, grey.data());
			EXPECT_EQ(luminance->channels, 1);
			EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(luminance->glName),
				{{0, 0, 0, 255}, {50, 0, 0, 255}, {100, 0, 0, 255}, {250, 0, 0, 255}}, 0));
		}
	}
}
