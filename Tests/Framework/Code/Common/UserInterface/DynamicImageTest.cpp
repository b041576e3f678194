/*
 * Image and frame widgets are made from one 100 by 100 sprite, and the tests check how they scale,
 * place and find their pictures. The first fixture needs no real textures: it gives the item a
 * test texture and reads the recorded draws. The second writes small PNG files into the test's
 * bundle and goes through a real TextureHandler, so that lookups by name can be checked.
 */
#include "WidgetTestSupport.h"

#include "Common/Graphics/Frame.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/FrameMenuItem.h"

#include "Support/GLTestContext.h"
#include "Support/PngWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// A picture item 100 by 100 at (100, 100).
		constexpr const char* PictureSet = R"(
			<Definition Name="picture" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>100 100 200 100 200 200 100 200</Points></Shape>
			</Definition>)";

		class DynamicImageTest : public test::WidgetFixture
		{
		protected:
			void SetUp() override
			{
				WidgetFixture::SetUp();
				manager_ = Manager(PictureSet);
			}

			std::shared_ptr<DynamicImage> Make(const MenuProperties& properties)
			{
				return std::make_shared<DynamicImage>(
					*components_, nullptr, properties, SpriteRef(manager_->CreateSprite("picture")));
			}
		};

		TEST_F(DynamicImageTest, TheScaleModeFitsTheImageIntoTheItem)
		{
			struct Case
			{
				const char* mode;
				fpVector2 image;
				// The "fit" modes divide the item's 100 by the image's size: 50 by 25 gives 2 and
				// 4. The "aspect" modes use the smaller factor for both axes, so 200 by 100 gives
				// 0.5 twice. The "shrink" modes also stop at 1, so 200 by 50 gives 0.5 and 1, not
				// 2.
				fpVector2 scale;
			} cases[] = {
				{"fit_aspect", {200.0f, 100.0f}, {0.5f, 0.5f}},
				{"fit", {200.0f, 100.0f}, {0.5f, 1.0f}},
				{"fit", {50.0f, 25.0f}, {2.0f, 4.0f}},
				{"shrink_aspect", {50.0f, 50.0f}, {1.0f, 1.0f}},
				{"shrink_aspect", {400.0f, 100.0f}, {0.25f, 0.25f}},
				{"shrink", {200.0f, 50.0f}, {0.5f, 1.0f}},
				{"none", {200.0f, 100.0f}, {1.0f, 1.0f}},
				// Names are exact: anything else leaves the image unscaled.
				{"Fit", {200.0f, 100.0f}, {1.0f, 1.0f}},
				{"fit_aspect ", {200.0f, 100.0f}, {1.0f, 1.0f}},
			};
			for (const Case& c : cases)
			{
				const auto image = Make(Properties({{"imagescale", c.mode}}));
				EXPECT_EQ(image->GetModeScale(c.image), c.scale) << c.mode << " " << c.image.x;
			}
			EXPECT_EQ(Make(MenuProperties())->scaleMode, ImageScaleNone);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(DynamicImageTest, TheImageIsCentredScaledCroppedAndTintedUnderTheSprite)
		{
			const auto item = Make(Properties({{"imagescale", "fit_aspect"}}));
			test::RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			batch.Begin();
			item->Draw(context);
			EXPECT_EQ(batch.DrawCount(), 0u) << "no image yet";

			item->image = Texture(test::MakeTestPhysicalTexture(1, {200.0f, 100.0f}));
			item->sprite->worldColor = Color4{1.0f, 1.0f, 1.0f, 0.5f};
			item->Draw(context);
			ASSERT_EQ(batch.DrawCount(), 1u);
			const QuadDrawRecord& fitted = batch.GetDraw(0).record;
			// Elements 12 and 13 are the position and 0 is the scale in x. Halved, the image is
			// 100 by 50, so it starts at the item's left edge, 100, and at 100 + (100 - 50) / 2 =
			// 125 from the top.
			EXPECT_EQ(fitted.transform.Data()[12], 100.0f);
			EXPECT_EQ(fitted.transform.Data()[13], 125.0f);
			EXPECT_EQ(fitted.transform.Data()[0], 0.5f);
			EXPECT_EQ(fitted.region, (fpRect{0.0f, 0.0f, 200.0f, 100.0f}));
			// The alpha of 0.5 scales the colour channels as well as the alpha, and 127.5 is cut
			// to 127.
			EXPECT_EQ(fitted.colour, (Color32{127, 127, 127, 127}));

			// Unscaled, the right half of the image where it would stand whole.
			item->scaleMode = ImageScaleNone;
			// The crop is in fractions of the image: half of 200 makes the region start at 100 and
			// be 100 wide.
			item->crop = fpRect{0.5f, 0.0f, 0.5f, 1.0f};
			item->Draw(context);
			ASSERT_EQ(batch.DrawCount(), 2u);
			const QuadDrawRecord& cropped = batch.GetDraw(1).record;
			// Whole, the 200 wide image would be centred on 150 and start at 50; its right half
			// starts 100 further on.
			EXPECT_EQ(cropped.transform.Data()[12], 150.0f);
			EXPECT_EQ(cropped.transform.Data()[13], 100.0f);
			EXPECT_EQ(cropped.region, (fpRect{100.0f, 0.0f, 100.0f, 100.0f}));

			item->hidden = true;
			item->Draw(context);
			item->hidden = false;
			item->sprite->color.a = 0.0f;
			// This changes the sprite's own colour rather than the worldColor written above, so
			// the sprite is marked and updated before the draw.
			item->sprite->dirty = true;
			item->sprite->Update(0.0f, true, false);
			item->Draw(context);
			EXPECT_EQ(batch.DrawCount(), 2u) << "hidden, or invisible in the sprites";
			batch.End();
		}

		// The pictures come from a texture handler over the test's bundle.
		class TexturedWidgetTest : public test::WidgetFixture
		{
		protected:
			void SetUp() override
			{
				WidgetFixture::SetUp();
				// GetErrorTexture stands in for pictures that were not loaded, so the bundle gets
				// an error picture too.
				WritePng("Textures/error");
				WritePng("Textures/picture");
				for (int i = 1; i <= 9; ++i)
					WritePng("Textures/box" + std::to_string(i));
				root_.Write("Bundle/Definitions/textures.xml", "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>");
				manager_ = Manager(PictureSet);
				assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
				components_->assetHandler = assets_.get();
				log_.Sink().Clear();
			}

			void TearDown() override
			{
				components_->assetHandler = &cache_;
				assets_.reset();
				// A static call: what the definitions hold would otherwise outlive this fixture
				// and reach the next test.
				TextureDefinitions::Clear();
				EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
				WidgetFixture::TearDown();
			}

			void WritePng(const std::string& name)
			{
				// Two by two pixels of four bytes, all opaque white; the tests compare names and
				// textures, never the picture.
				const std::vector<std::uint8_t> pixels(2 * 2 * 4, 255);
				root_.Write("Bundle/" + name + ".png",
					test::EncodePng(test::PngImage::FromBytes(2, 2, test::PngColor::RGBA, pixels)));
			}

			// Valid only between SetUp and TearDown, while the components point at assets_.
			TextureHandler& Textures() { return *components_->GetTextureHandler(); }

			test::GLTestContext gl_;
			std::unique_ptr<AssetHandler> assets_;
		};

		TEST_F(TexturedWidgetTest, AnImageComesFromTheLoadedTexturesAndAMissingOneIsTheErrorTexture)
		{
			const auto item = std::make_shared<DynamicImage>(
				*components_, nullptr, MenuProperties(), SpriteRef(manager_->CreateSprite("picture")));
			// SetImage only looks among loaded textures, so the picture is loaded first. Box1
			// further down has a file in the bundle as well, but nobody loads it, and so it gives
			// the error texture.
			const Texture loaded = Textures().LoadTexture("Textures/picture");
			log_.Sink().Clear();
			item->SetImage("Textures/picture");
			EXPECT_EQ(item->image.physical, loaded.physical);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());

			// Never loaded here: the handler's warning and its error texture.
			item->SetImage("Textures/box1");
			EXPECT_EQ(item->image.physical, Textures().GetErrorTexture().physical);
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: Texture 'Textures/box1' not loaded.\n"});

			// An empty name takes the image away instead of bringing in the error texture.
			item->SetImage("");
			EXPECT_TRUE(item->image.IsEmpty());
		}

		TEST_F(TexturedWidgetTest, AFrameItemTakesItsPiecesByTheNameWithSlashesForUnderscores)
		{
			const auto item = std::make_shared<FrameMenuItem>(*components_, nullptr,
				Properties({{"frame", "Textures_box"}}), SpriteRef(manager_->CreateSprite("picture")));
			ASSERT_TRUE(item->frame);
			// The underscore of "Textures_box" becomes a slash and the pieces are numbered from 1,
			// so piece 0 is "Textures/box1" and piece 8 is "Textures/box9".
			for (int i = 0; i < 9; ++i)
				EXPECT_EQ(item->frame->pieces[i].name.ToStdString(), "Textures/box" + std::to_string(i + 1)) << i;
			// The frame takes its rectangle from the bounds shape of the item's sprite.
			EXPECT_EQ(item->frame->rect, (fpRect{100.0f, 100.0f, 100.0f, 100.0f}));
			EXPECT_EQ(item->creationFlags, MenuItem::NeverSelectable);
		}
	}
}
