#include "Code/Game/Menus/Screens/ToolsScreenFixture.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/UserInterface/Indicator.h"
#include "Game/Menus/Screens/SystemMenuScreen.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using ToolsScreenBundleTest = ToolsScreenFixture;

		// The tools screen of the game menus' layout in the bundle the build
		// assembles: every child the screen, its rows and its slots look for,
		// and every label they show, at the workbench on both tabs.
		TEST_F(ToolsScreenBundleTest, TheBundlesLayoutCarriesEveryChildAndLabel)
		{
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, root_.String() + "/Save");
			AssetHandler bundleCache;
			RegisterSpriteManagerAssetType(bundleCache);
			SystemComponents system;
			system.assetHandler = &bundleCache;
			system.soundPlayer = sounds_;
			GameComponents bundleComponents(
				system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), *game.world, *game.collection);
			log_.Sink().Clear();
			Own({{"tt_drill", 2}, {"tt_lamp", 1}, {"tt_cog_two", 1}});
			State().money = 1000;
			State().cogs = 3;
			{
				GameMenusUI bundleMenus(bundleComponents);
				ToolsScreen& screen = *bundleMenus.toolsScreen;
				for (const void* child : {static_cast<const void*>(screen.rowsArea), static_cast<const void*>(screen.contentsArea),
						 static_cast<const void*>(screen.headerLabel), static_cast<const void*>(screen.descHeaderLabel),
						 static_cast<const void*>(screen.descriptionLabel), static_cast<const void*>(screen.priceLabel),
						 static_cast<const void*>(screen.tierLabel), static_cast<const void*>(screen.upgradeLabel),
						 static_cast<const void*>(screen.flavorLabel)})
					EXPECT_NE(child, nullptr);
				ASSERT_FALSE(screen.allRows.empty());
				const ToolsRowButton& row = *screen.allRows.front();
				EXPECT_NE(row.icon, nullptr);
				EXPECT_NE(row.panel, nullptr);
				EXPECT_NE(row.nameLabel, nullptr);
				EXPECT_NE(row.tierLabel, nullptr);
				EXPECT_NE(row.priceLabel, nullptr);
				EXPECT_NE(row.noCogModsLabel, nullptr);
				EXPECT_NE(row.indicatorButton, nullptr);
				EXPECT_NE(screen.rowMarkers->GetSprite(EdgeMarkerSet::Inside), nullptr);
				EXPECT_NE(screen.rowMarkers->GetSprite(EdgeMarkerSet::BottomEdge), nullptr);

				UpdateContext step{0.1f, 0.0};
				for (int mode : {GameMenus::WorkbenchTools, GameMenus::WorkbenchCogs})
				{
					bundleMenus.Open(mode);
					bundleMenus.ShowScreen(GameMenus::Tools);
					for (std::size_t r = 0; r < screen.rows.size(); ++r)
					{
						screen.Select(0, static_cast<int32_t>(r));
						bundleMenus.Update(step);
						for (std::size_t s = 0; s < screen.cogSlots[r].size(); ++s)
						{
							screen.Select(static_cast<int32_t>(s) + 1, static_cast<int32_t>(r));
							bundleMenus.Update(step);
						}
					}
					bundleMenus.Close();
				}
				EXPECT_EQ(screen.cogSlots[0].size(), 3u);
			}
			// The prompt bar remembers which glyph sets the real bundle holds;
			// the suites after this one read their own.
			Indicator::ForgetButtonSpriteSets();
			std::vector<std::string> problems = log_.Problems();
			std::erase_if(problems, [](const std::string& line) {
				// The test's own lines, textures and text settings are not the bundle's.
				return line.find("Missing line") != std::string::npos || line.find("LINE") != std::string::npos ||
					line.find("Bad format") != std::string::npos || line.find("exture") != std::string::npos ||
					line.find("ExperienceDefinitions") != std::string::npos ||
					line.find("TextSettingsDefinitions") != std::string::npos;
			});
			EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
		}
	}
}
