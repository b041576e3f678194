/*
 * Indicators are built from the button sets of the built bundle, and the test checks their glyphs,
 * their sizes and the borders of the key cap. The fixture points its components at an asset
 * handler with a real TextureHandler, and puts its own cache back before that handler goes. One
 * row of controls is then built twice, for a gamepad and for mouse and keyboard.
 */
#include "IndicatorTestSupport.h"

#include "Common/Graphics/Frame.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"

#include "Support/GLTestContext.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek
{
	namespace
	{
		// The button glyph sets and the key cap frame of the bundle the build
		// assembles, drawn by our generators, through a texture handler.
		class BundleIndicatorsTest : public test::IndicatorFixture
		{
		protected:
			void SetUp() override
			{
				IndicatorFixture::SetUp();
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, root_.String() + "/Save");
				assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
				RegisterSpriteManagerAssetType(*assets_);
				components_->assetHandler = assets_.get();
				input_.Controls().Bind("jump", "Key.Space");
				input_.Controls().Bind("jump", "Gamepad.A");
				input_.Controls().Bind("fire", "Mouse.Left");
				input_.Controls().Bind("fire", "Gamepad.RightTrigger");
				// Of the four bindings only the space bar is expected as a key cap, so only it
				// needs a name to print.
				input_.displayNames = {{"Key.Space", "Space"}};
				log_.Sink().Clear();
			}

			void TearDown() override
			{
				// The components hold a plain pointer, so it must leave assets_ before the reset
				// below destroys it.
				components_->assetHandler = &cache_;
				assets_.reset();
				TextureDefinitions::Clear();
				EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
				IndicatorFixture::TearDown();
			}

			// Declared before assets_, so that the context is destroyed after it.
			test::GLTestContext gl_;
			std::unique_ptr<AssetHandler> assets_;
		};

		TEST_F(BundleIndicatorsTest, GlyphsAndKeyCapsComeFromTheBundle)
		{
			struct Case
			{
				InputFlavor flavor;
				std::vector<std::string> glyphs;
			} cases[] = {
				{InputFlavor_GamepadXbox, {"Gamepad.A", "plus", "Gamepad.RightTrigger"}},
				{InputFlavor_MouseAndKeyboard, {"cap:Space", "plus", "Mouse.Left"}},
			};
			for (const Case& c : cases)
			{
				input_.flavor = c.flavor;
				const Indicator indicator(*components_, "jump+fire", "", Indicator::AlignCentre, 0);
				ASSERT_EQ(Glyphs(indicator), c.glyphs) << c.flavor;
				for (const IndicatorPart& part : indicator.parts)
				{
					if (part.sprite)
					{
						// The pictures are 32 pixels square; "plus" is shown half as big again.
						const float side = part.sprite->GetName() == "plus" ? 48.0f : 32.0f;
						EXPECT_EQ(part.size, (fpVector2{side, side})) << part.sprite->GetName();
					}
					else
					{
						// The corners of the cap are 6 pixels square.
						EXPECT_EQ(part.framePadding, (fpVector2{12.0f, 12.0f}));
						// Two corners make 6 + 6 = 12 along each axis; a wider cap has room for
						// the name between them.
						EXPECT_GT(part.size.x, 12.0f);
					}
				}
			}
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}
	}
}
