#include "Common/Graphics/TextureAtlas.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/GLTestContext.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The bundle the build assembles, with the pictures our generator drew.
		class BundleTexturesTest : public ::testing::Test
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
				UseBackupAtlases = false;
				EXPECT_EQ(test::GLTestContext::TakeError(), static_cast<std::uint32_t>(GL_NO_ERROR));
			}

			test::GLTestContext gl_;
			test::LogCapture log_;
			test::TempFolder save_;
		};

		TEST_F(BundleTexturesTest, ErrorTextureIsAMagentaAndBlackChecker)
		{
			TextureHandler handler;
			const Texture error = handler.GetErrorTexture();
			ASSERT_FLOAT_EQ(error.region.width, 32.0f);
			const std::vector<test::Rgba> pixels = test::GLTestContext::ReadTexture(error.physical->glName);
			ASSERT_EQ(pixels.size(), 32u * 32u);
			EXPECT_EQ(pixels[0], (test::Rgba{255, 0, 255, 255}));
			EXPECT_EQ(pixels[8], (test::Rgba{0, 0, 0, 255}));
			EXPECT_EQ(pixels[8 * 32 + 8], (test::Rgba{255, 0, 255, 255}));
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}

		TEST_F(BundleTexturesTest, UiPiecesComeFromTheirPageInEitherAtlasFolder)
		{
			for (const bool backup : {false, true})
			{
				SCOPED_TRACE(backup);
				UseBackupAtlases = backup;
				TextureHandler handler;
				const std::string page = std::string(backup ? "Atlases/Backup/" : "Atlases/") + "UI/ui_0";

				const Texture cursor = handler.LoadTexture("UI/cursor");
				ASSERT_EQ(cursor.physical->name, page);
				EXPECT_FLOAT_EQ(cursor.region.y, 32.0f);
				EXPECT_FLOAT_EQ(cursor.region.width, 16.0f);
				EXPECT_EQ(cursor.physical->sampling.filter, 0);

				std::set<std::string> keys;
				for (const auto& entry : handler.LoadFolder("UI", 0))
				{
					keys.insert(entry.first);
					EXPECT_EQ(entry.second.physical, cursor.physical);
				}
				EXPECT_EQ(keys, (std::set<std::string>{"button_frame", "panel", "cursor"}));
				EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
			}
		}
	}
}
