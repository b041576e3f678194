#include "BuiltBundleFixture.h"

#include "Common/Graphics/TextureHandler.h"
#include "Desktop/Graphics/PhysicalTexture.h"

#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The bundle the build assembles, with the pictures our generator drew.
		using BundleTexturesTest = test::BuiltBundleFixture;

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
					// The pages of the button glyph sets, of the HUD's sheet, of the
					// game menus, of the sell screen, of the minimap frame and of
					// the talk box lie loose below UI/Buttons, UI/ui,
					// UI/game_menus, UI/sell, UI/ui_minimap and UI/ui_talk; the
					// town notice's card is a picture of its own.
					const std::string& physical = entry.second.physical->name;
					if (physical.rfind("UI/Buttons/", 0) == 0 || physical.rfind("UI/ui/", 0) == 0 ||
						physical.rfind("UI/game_menus/", 0) == 0 || physical.rfind("UI/sell/", 0) == 0 ||
						physical.rfind("UI/ui_minimap/", 0) == 0 || physical.rfind("UI/ui_talk/", 0) == 0 ||
						physical == "UI/notice_town")
						continue;
					keys.insert(entry.first);
					EXPECT_EQ(entry.second.physical, cursor.physical);
				}
				EXPECT_EQ(keys, (std::set<std::string>{"button_frame", "panel", "cursor"}));
				EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
			}
		}
	}
}
