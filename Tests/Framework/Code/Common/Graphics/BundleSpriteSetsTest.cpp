/*
 * Loads the common menu's sprite set from the built bundle, makes a button sprite from it and
 * checks both what the sprite draws and the shape it reports. The drawing goes to a recording
 * batch, so the vertices can be read back as numbers.
 */
#include "BuiltBundleFixture.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextureHandler.h"

#include "Support/RecordingTextureBatch.h"

#include <memory>

namespace vek
{
	namespace
	{
		// The sprite sets of the bundle the build assembles, written by our tool
		// with the page our texture generator drew.
		using BundleSpriteSetsTest = test::BuiltBundleFixture;

		TEST_F(BundleSpriteSetsTest, CommonMenuSetDrawsItsButtonAndKnowsItsLabels)
		{
			AssetHandler cache(std::make_unique<TextureHandler>());
			RegisterSpriteManagerAssetType(cache);
			const std::shared_ptr<SpriteManager> manager = cache.Get<SpriteManager>(InternString("Menus/Common"));
			EXPECT_EQ(manager->GetSet()->GetAtlasTextures().size(), 3u);
			EXPECT_TRUE(manager->HasLabel("button", InternString("select")));

			boost::intrusive_ptr<Sprite> button = manager->CreateSpriteAt("button", {100.0f, 50.0f});
			ASSERT_TRUE(button);
			button->Update(0.0f, false, true);
			test::RecordingTextureBatch batch;
			button->Draw(batch);
			ASSERT_EQ(batch.DrawCount(), 1u);
			EXPECT_FLOAT_EQ(batch.GetDraw(0).quad.vertices[0].x, 76.0f);

			fpRect bounds;
			EXPECT_TRUE(button->GetShapeBounds("bounds", bounds));
			// The button is centred on the point it was created at: 76 + 48 / 2 = 100 and 38 + 24
			// / 2 = 50.
			EXPECT_EQ(bounds, (fpRect{76.0f, 38.0f, 48.0f, 24.0f}));
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
			button.reset();
		}
	}
}
