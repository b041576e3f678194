/*
 * Checks how menu settings are read from XML, how the sell screen divides its stacks into rows,
 * and what a table returns when its default entry is missing. The reading tests go through one
 * helper that parses over a start record, so built-in defaults and inherited values take the same
 * path. The row layout is computed on settings filled in by hand, and the last test loads a file
 * from a temporary folder into a table of its own.
 */
#include "Game/Definitions/MenuDefinition.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Wraps the given child elements in a menu element. With the default start, whatever the
		// content leaves out shows the built-in value; with another start it shows the inherited
		// one.
		MenuDefinition ReadMenu(const std::string& content, const MenuDefinition& start = {})
		{
			return test::ParseDefinitionOver(start,
				"<MenuDefinition Name=\"default\">" + content + "</MenuDefinition>");
		}

		TEST(MenuDefinition, AnEmptyElementHasEveryDefault)
		{
			// Changing one of these defaults changes the result for a menu that leaves the element
			// out.
			const MenuDefinition menu = ReadMenu("");
			EXPECT_TRUE(menu.tapOnTalkUIToContinue);
			EXPECT_FALSE(menu.indicatorBarsForceBorders);
			EXPECT_FALSE(menu.showSmallIndicatorButtons);
			EXPECT_FALSE(menu.mainMenuExit);
			EXPECT_TRUE(menu.inputOptions);
			EXPECT_EQ(menu.indicatorBarButtonSize, 70);
			EXPECT_EQ(menu.indicatorBarButtonSizeSmallScreen, 105);
			EXPECT_EQ(menu.indicatorBarButtonColorActive, Color4::White());
			EXPECT_EQ(menu.indicatorBarButtonColorInactive, Color4::White());
			EXPECT_EQ(menu.buttonsUIColor, Color4::White());
			EXPECT_TRUE(menu.buttonsUIFont.empty());
			EXPECT_TRUE(menu.mainMenuLogo.empty());
			EXPECT_TRUE(menu.mainMenuCutscene.Equals("MainMenu"));
			EXPECT_TRUE(menu.mainMenuCutsceneEnd.Equals("EndGame"));
			EXPECT_EQ(menu.gameMenuScreenFillerSlots, 12);
			EXPECT_EQ(menu.healthBarSpacing, 40.0f);
			EXPECT_EQ(menu.attributeBarSpacing, 80.0f);
			EXPECT_TRUE(menu.defaultMenuSounds.activate.empty());
			EXPECT_TRUE(menu.defaultMenuSounds.cancel.empty());
			EXPECT_TRUE(menu.defaultMenuSounds.select.empty());
			const SellResourcesSettings& sell = menu.sellResources;
			EXPECT_EQ(sell.maxResourceSpacing, 60.0f);
			EXPECT_EQ(sell.mineralLineupInterval, 0.16f);
			EXPECT_EQ(sell.stackCountdownInterval, 0.04f);
			EXPECT_EQ(sell.tallySequenceFinalDelay, 0.75f);
			EXPECT_EQ(sell.rowSpacing, 75.0f);
			EXPECT_EQ(sell.stackMoneyEffectMaxTime, 0.1f);
			EXPECT_EQ(sell.mineralsPerRow, 6);
			EXPECT_EQ(sell.maxRows, 2);
			EXPECT_TRUE(sell.allDoneSound.empty());
		}

		TEST(MenuDefinition, ReadsOnlyWhatIsThere)
		{
			const MenuDefinition menu = ReadMenu(R"(<IndicatorBarButton Size="60"/><ButtonsUI Color="1 0 0 1"/>
				<TapOnTalkUIToContinue>0</TapOnTalkUIToContinue><MainMenuCutscene>intro</MainMenuCutscene>
				<DefaultMenuSounds ActivateSound="ui_ok"/>
				<SellResourcesUI><MaxRows>3</MaxRows><AllDoneSound>kaching</AllDoneSound></SellResourcesUI>)");
			// Attributes of one element are read independently: Size alone sets 60 and leaves the
			// small-screen size at 105 and the colours white. The sounds below behave the same
			// way.
			EXPECT_EQ(menu.indicatorBarButtonSize, 60);
			EXPECT_EQ(menu.indicatorBarButtonSizeSmallScreen, 105);
			EXPECT_EQ(menu.indicatorBarButtonColorActive, Color4::White());
			EXPECT_EQ(menu.buttonsUIColor, (Color4{1.0f, 0.0f, 0.0f, 1.0f}));
			EXPECT_FALSE(menu.tapOnTalkUIToContinue);
			EXPECT_TRUE(menu.mainMenuCutscene.Equals("intro"));
			EXPECT_TRUE(menu.mainMenuCutsceneEnd.Equals("EndGame"));
			EXPECT_TRUE(menu.defaultMenuSounds.activate.Equals("ui_ok"));
			EXPECT_TRUE(menu.defaultMenuSounds.cancel.empty());
			EXPECT_TRUE(menu.defaultMenuSounds.select.empty());
			EXPECT_EQ(menu.sellResources.maxRows, 3);
			EXPECT_EQ(menu.sellResources.mineralsPerRow, 6);
			EXPECT_TRUE(menu.sellResources.allDoneSound.Equals("kaching"));

			// An empty text is false too; over a template the rest stays its.
			const MenuDefinition derived = ReadMenu(
				R"(<TapOnTalkUIToContinue/><InputOptions>f</InputOptions><DefaultMenuSounds CancelSound="ui_back"/>)",
				ReadMenu("<TapOnTalkUIToContinue>1</TapOnTalkUIToContinue>", menu));
			// The inner ReadMenu sets this to true over a menu that had it false, and the outer
			// empty element turns it false again, so the result can't be a value merely inherited
			// from the first menu.
			EXPECT_FALSE(derived.tapOnTalkUIToContinue);
			EXPECT_FALSE(derived.inputOptions);
			EXPECT_TRUE(derived.defaultMenuSounds.activate.Equals("ui_ok"));
			EXPECT_TRUE(derived.defaultMenuSounds.cancel.Equals("ui_back"));
			EXPECT_EQ(derived.sellResources.maxRows, 3);
			EXPECT_EQ(derived.indicatorBarButtonSize, 60);
		}

		// The rows needed are the stacks divided by mineralsPerRow, rounded up and held at
		// maxRows. When the stacks need more than one row, or don't fit, they are spread evenly: 7
		// stacks at 6 per row need 2 rows, and 7 / 2 rounded up gives 4 per row. A single row that
		// isn't full keeps the set width of 6, and with no stacks, or a negative count, there are
		// 0 rows.
		TEST(MenuDefinition, SellScreenSpreadsStacksOverItsRows)
		{
			struct Case
			{
				int32_t mineralsPerRow;
				int32_t maxRows;
				int32_t stacks;
				// The expected results; the three fields above are the input.
				int32_t perRow;
				int32_t rows;
			} cases[] = {
				{6, 2, 7, 4, 2},
				{6, 2, 6, 6, 1},
				{6, 2, 1, 6, 1},
				{6, 2, 0, 6, 0},
				{6, 2, -3, 6, 0},
				{6, 2, 13, 7, 2},
				{6, 3, 20, 7, 3},
				// Values below 1 from the file count as 1, never a division by zero.
				{6, 0, 7, 7, 1},
				{6, -2, 7, 7, 1},
				{0, 2, 1, 1, 1},
				{0, 2, 3, 2, 2},
				{-1, 0, 2, 2, 1},
				{6, 2, INT_MAX, INT_MAX / 2 + 1, 2},
			};
			for (const Case& c : cases)
			{
				SellResourcesSettings sell;
				sell.mineralsPerRow = c.mineralsPerRow;
				sell.maxRows = c.maxRows;
				// maxRows is the hard limit and the width gives way: 20 stacks at 6 per row would
				// need 4 rows, but with 3 allowed each holds 7. The INT_MAX case demands a
				// rounding up that doesn't overflow, as adding to the stack count before dividing
				// would.
				const SellResourcesSettings::RowLayout layout = sell.GetRowLayout(c.stacks);
				EXPECT_EQ(layout.perRow, c.perRow)
					<< c.stacks << " stacks, " << c.mineralsPerRow << " per row, " << c.maxRows << " rows";
				EXPECT_EQ(layout.rows, c.rows)
					<< c.stacks << " stacks, " << c.mineralsPerRow << " per row, " << c.maxRows << " rows";
			}
		}

		TEST(MenuDefinition, WithoutADefaultEveryLookupLogsAndGivesTheDefaults)
		{
			const test::TempFolder root;
			// The entry is named Default with a capital, while the lookup wants default. Names are
			// case-sensitive, so this table has an entry and still no default.
			root.Write("Bundle/Definitions/menus.xml", R"(<MenuDefinitions>
				<MenuDefinition Name="Default"><GameMenuScreenFillerSlots>3</GameMenuScreenFillerSlots></MenuDefinition>
				</MenuDefinitions>)");
			test::LogCapture log;
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			DefinitionTable<MenuDefinition> table("MenuDefinitions", "MenuDefinition", "@Name", "Definitions/menus.xml",
				0);
			table.Load(table.GetFileName());
			// Stops the test if the file wasn't loaded; the lookups below would otherwise pass on
			// an empty table without testing the name.
			ASSERT_EQ(table.Size(), 1u);

			const MenuDefinition& first = table.GetDefault();
			const MenuDefinition& second = table.GetDefault();
			// Both calls return the same fallback object, not a new one each time.
			EXPECT_EQ(&first, &second);
			// 12 is the built-in value; the 3 from the file would mean that the wrongly named
			// entry had been used.
			EXPECT_EQ(first.gameMenuScreenFillerSlots, 12);
			EXPECT_TRUE(first.mainMenuCutscene.Equals("MainMenu"));
			// The error is logged again on each lookup, so two calls leave two equal lines and
			// nothing else.
			EXPECT_EQ(log.Problems(), (std::vector<std::string>(2, "ERROR: MenuDefinitions 'default' not found.\n")));
		}
	}
}
