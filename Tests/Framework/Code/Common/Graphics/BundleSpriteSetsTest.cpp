#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextureAtlas.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/GLTestContext.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vek
{
	namespace
	{
		// The sprite sets of the bundle the build assembles, written by our tool
		// with the page our texture generator drew.
		class BundleSpriteSetsTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				Thread::Init();
				WorkQueues::Create();
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save_.String());
			}

			void TearDown() override
			{
				WorkQueues::Destroy();
				TextureDefinitions::Clear();
				EXPECT_EQ(test::GLTestContext::TakeError(), static_cast<std::uint32_t>(GL_NO_ERROR));
			}

			test::GLTestContext gl_;
			test::LogCapture log_;
			test::TempFolder save_;
		};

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
			EXPECT_EQ(bounds, (fpRect{76.0f, 38.0f, 48.0f, 24.0f}));
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
			button.reset();
		}
	}
}
