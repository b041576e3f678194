#include "Desktop/Graphics/PhysicalTexture.h"
#include "Desktop/Graphics/Texture.h"

#include "Posix/Engine/FileHandler.h"

#include "Support/PngWriter.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::PngColor;
		using test::PngImage;
		using Pixel = std::array<std::uint8_t, 4>;

		// Works on its own copy, so the caller's pixel stays straight. The 1 is a count of pixels,
		// not bytes.
		Pixel Premultiplied(Pixel pixel)
		{
			PremultiplyAlpha(pixel.data(), 1);
			return pixel;
		}

		// Uses pixelSize, since size includes the load scale: a picture 256 wide read at 0.5 has a
		// size of 128 but still 256 pixels a row.
		std::vector<std::uint8_t> Bytes(const SharedByteArray& pixels, const PhysicalTexture& texture)
		{
			const std::size_t count = static_cast<std::size_t>(texture.pixelSize.x) *
				static_cast<std::size_t>(texture.pixelSize.y) * static_cast<std::size_t>(texture.channels);
			return std::vector<std::uint8_t>(pixels.get(), pixels.get() + count);
		}

		class PhysicalTextureTest : public ::testing::Test
		{
		protected:
			void SetUp() override { Mount(); }
			void TearDown() override { ResolutionSuffix.clear(); }

			void Mount() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }

			// The path includes the extension here, unlike the one given to Read, so a test can
			// write a file name that differs from the name it loads.
			void WritePng(const std::string& path, const PngImage& image)
			{
				root_.Write("Bundle/" + path, test::EncodePng(image));
				Mount();
			}

			std::shared_ptr<PhysicalTexture> Read(const std::string& path, float scale, SharedByteArray& pixels,
				std::int32_t flags = 0, const TextureSampling& sampling = {})
			{
				return PhysicalTexture::ReadFromFile(sampling, path, scale, flags, pixels);
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		// Each colour byte becomes byte * (alpha + 1) / 256, cut and not rounded: 255 at alpha 128
		// is 128.49 and gives 128, 200 at alpha 1 is 1.56 and gives 1. Alpha 255 changes nothing,
		// and alpha itself is kept.
		TEST(PremultiplyAlphaTest, ColourBytesScaleByAlphaPlusOneAndClearAtZeroAlpha)
		{
			struct Case
			{
				Pixel straight;
				Pixel premultiplied;
			};
			const Case cases[] = {
				{{200, 100, 50, 0}, {0, 0, 0, 0}},
				{{255, 255, 255, 255}, {255, 255, 255, 255}},
				{{255, 128, 0, 127}, {127, 64, 0, 127}},
				{{255, 255, 255, 128}, {128, 128, 128, 128}},
				{{10, 200, 255, 1}, {0, 1, 1, 1}},
			};
			for (const Case& c : cases)
				EXPECT_EQ(Premultiplied(c.straight), c.premultiplied) << int{c.straight[3]};
		}

		TEST(TextureHandleTest, CoversTheWholePhysicalTextureAndSharesIt)
		{
			auto physical = std::make_shared<PhysicalTexture>();
			physical->name = "Menus/logo";
			physical->size = {64.0f, 32.0f};
			const Texture texture(physical);
			EXPECT_EQ(texture.region, (fpRect{0.0f, 0.0f, 64.0f, 32.0f}));
			// The same address: the handle's name points into the physical texture's string and is
			// valid only while that texture lives.
			EXPECT_EQ(texture.name.data(), physical->name.data());
			EXPECT_EQ(texture.name.ToStdString(), "Menus/logo");

			const Texture copy = texture;
			EXPECT_EQ(copy.physical, physical);
			// The local pointer and the two handles each hold a reference.
			EXPECT_EQ(physical.use_count(), 3);

			// Braces are needed, as with round brackets this line would declare a function.
			const Texture none{std::shared_ptr<PhysicalTexture>()};
			EXPECT_TRUE(none.IsEmpty());
			EXPECT_TRUE(none.region.IsZero());
			EXPECT_TRUE(none.name.empty());
		}

		TEST(TextureSamplingTest, NewTexturesSampleLinearWithoutMipmapsClampedAtDefaultLevels)
		{
			const PhysicalTexture texture;
			EXPECT_EQ(texture.sampling.filter, 1);
			EXPECT_EQ(texture.sampling.mipmaps, 0);
			EXPECT_EQ(texture.sampling.repeatU, 0);
			EXPECT_EQ(texture.sampling.repeatV, 0);
			EXPECT_EQ(texture.sampling.lodBias, 0.0f);
			EXPECT_EQ(texture.sampling.maxLod, std::numeric_limits<float>::infinity());
			EXPECT_EQ(texture.glName, 0u);
			EXPECT_EQ(texture.channels, 0);
		}

		TEST_F(PhysicalTextureTest, OnlyFourChannelPicturesArePremultiplied)
		{
			struct Case
			{
				PngColor color;
				std::vector<std::uint8_t> file;
				std::vector<std::uint8_t> loaded;
				TextureFormat format;
			};
			// At alpha 127, grey 255 becomes 255 * 128 / 256 = 127 in all three colours. Pictures
			// without alpha keep 255 as it is.
			const Case cases[] = {
				{PngColor::RGBA, {255, 128, 0, 127, 200, 100, 50, 0}, {127, 64, 0, 127, 0, 0, 0, 0}, TextureFormat::RGBA8},
				{PngColor::RGB, {255, 128, 0, 200, 100, 50}, {255, 128, 0, 200, 100, 50}, TextureFormat::RGB8},
				{PngColor::Grey, {255, 7}, {255, 7}, TextureFormat::Luminance8},
				// Grey with alpha loads as RGBA, and is premultiplied as such.
				{PngColor::GreyAlpha, {255, 127, 90, 0}, {127, 127, 127, 127, 0, 0, 0, 0}, TextureFormat::RGBA8},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(static_cast<int>(c.color));
				WritePng("Textures/a.png", PngImage::FromBytes(2, 1, c.color, c.file));
				SharedByteArray pixels;
				auto texture = Read("Textures/a", 1.0f, pixels);
				EXPECT_EQ(texture->format, c.format);
				EXPECT_EQ(Bytes(pixels, *texture), c.loaded);
			}
		}

		// What counts is the text between the last '[' and a ']' after it, split at commas. Spaces
		// and tabs around a word are dropped, and the word must match whole and in lower case.
		TEST_F(PhysicalTextureTest, NonpremulInBracketsKeepsStraightAlphaAndNamesTheFile)
		{
			struct Case
			{
				const char* path;
				bool premultiplied;
			};
			const Case cases[] = {
				{"Textures/a[nonpremul]", false},
				{"Textures/a[ nonpremul\t]", false},
				{"Textures/a[mip, nonpremul ,x]", false},
				{"Textures/a[x][nonpremul]", false},
				{"Textures/a[nonpremulX]", true},
				{"Textures/a[NonPremul]", true},
				{"Textures/a[non premul]", true},
				{"Textures/a[]", true},
				{"Textures/a", true},
				// The last '[' has no ']' after it.
				{"Textures/a[nonpremul][", true},
				{"Textures/a]nonpremul[", true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.path);
				// The brackets belong to the file name, so the file is written with them.
				WritePng(std::string(c.path) + ".png", PngImage::FromBytes(1, 1, PngColor::RGBA, {255, 128, 0, 127}));
				SharedByteArray pixels;
				auto texture = Read(c.path, 1.0f, pixels);
				EXPECT_EQ(texture->name, c.path);
				const std::vector<std::uint8_t> expected =
					c.premultiplied ? std::vector<std::uint8_t>{127, 64, 0, 127} : std::vector<std::uint8_t>{255, 128, 0, 127};
				EXPECT_EQ(Bytes(pixels, *texture), expected);
			}
			// The log spans all cases, so each file was found under its full name.
			EXPECT_TRUE(log_.Problems().empty());
		}

		TEST_F(PhysicalTextureTest, MissingFileGivesASixteenPixelTransparentTextureAtTheLoadScale)
		{
			TextureSampling sampling;
			sampling.filter = 0;
			sampling.repeatV = 1;
			SharedByteArray pixels;
			auto texture = Read("Textures/none", 0.75f, pixels, 0x408, sampling);
			EXPECT_EQ(texture->name, "Textures/none");
			EXPECT_EQ(texture->pixelSize, (iVector2{16, 16}));
			EXPECT_EQ(texture->size, (fpVector2{12.0f, 12.0f}));
			EXPECT_EQ(texture->channels, 4);
			EXPECT_EQ(texture->format, TextureFormat::RGBA8);
			EXPECT_EQ(texture->flags, 0x408);
			EXPECT_EQ(texture->sampling.filter, 0);
			EXPECT_EQ(texture->sampling.repeatV, 1);
			EXPECT_EQ(texture->glName, 0u);
			// 16 * 16 pixels of 4 bytes are 1024, all zero.
			EXPECT_EQ(Bytes(pixels, *texture), std::vector<std::uint8_t>(1024, 0));
			EXPECT_EQ(Texture(texture).region, (fpRect{0.0f, 0.0f, 12.0f, 12.0f}));
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"ERROR: Could not open texture as png Textures/none.png\n"});
		}

		TEST_F(PhysicalTextureTest, LoadScaleChangesTheLogicalSizeNotThePixels)
		{
			WritePng("Textures/wide.png",
				PngImage::FromBytes(256, 128, PngColor::RGB, std::vector<std::uint8_t>(256 * 128 * 3, 9)));
			SharedByteArray pixels;
			auto texture = Read("Textures/wide", 0.5f, pixels);
			EXPECT_EQ(texture->size, (fpVector2{128.0f, 64.0f}));
			EXPECT_EQ(texture->pixelSize, (iVector2{256, 128}));
			// Derived from the logical size, so it is 1 / 128 and not 1 / 256.
			EXPECT_EQ(texture->texelScale, (fpVector2{1.0f / 128.0f, 1.0f / 64.0f}));
			EXPECT_EQ(Texture(texture).region, (fpRect{0.0f, 0.0f, 128.0f, 64.0f}));
		}

		// Only the file with the suffix is written, so matching pixels prove that it was the one
		// opened. The texture's name stays without the suffix.
		TEST_F(PhysicalTextureTest, ResolutionSuffixGoesBeforeTheExtensionOnly)
		{
			WritePng("Textures/a@2x.png", PngImage::FromBytes(2, 2, PngColor::Grey, {1, 2, 3, 4}));
			ResolutionSuffix = "@2x";
			SharedByteArray pixels;
			auto texture = Read("Textures/a", 1.0f, pixels);
			EXPECT_EQ(texture->name, "Textures/a");
			EXPECT_EQ(texture->pixelSize, (iVector2{2, 2}));
			EXPECT_EQ(Bytes(pixels, *texture), (std::vector<std::uint8_t>{1, 2, 3, 4}));
		}
	}
}
