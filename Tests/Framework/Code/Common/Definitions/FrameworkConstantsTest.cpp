/*
 * Checks how FrameworkConstants records are read: which values hold when nothing is given, how a
 * record builds on its template, and what a lookup gives when the default record is absent. Each
 * test passes record XML to the fixture's Load, which writes it as a bundle file and fills the
 * fixture's own table, then compares fields and the captured log. The last test reads the real
 * bundle file instead.
 */
#include "Common/Definitions/FrameworkConstants.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	namespace
	{
		// A table of its own per test, shaped as the program's, so that tests do
		// not share the program-wide one.
		class FrameworkConstantsTest : public ::testing::Test
		{
		protected:
			// Wraps the records in the root element, writes them and loads the table from that
			// file. FileHandler is set between the two steps, since the table is given only a path
			// relative to the bundle. The returned reference is to the fixture's table and ends
			// with the test.
			const DefinitionTable<FrameworkConstants>& Load(const std::string& records)
			{
				root_.Write("Bundle/Definitions/framework_constants.xml",
					"<FrameworkConstants>" + records + "</FrameworkConstants>");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				table_.Load("Definitions/framework_constants.xml");
				return table_;
			}

			// Declared first, so the capture starts before the table is built and ends after it is
			// gone.
			test::LogCapture log_;
			test::TempFolder root_;
			DefinitionTable<FrameworkConstants> table_{
				"FrameworkConstants", "Settings", "@Name", "Definitions/framework_constants.xml", 0};
		};

		// The values of a record that no XML has touched. A changed default has to be changed here
		// too, and the two tests that look at the template "alone" and at the bundle file repeat
		// the 10.
		void ExpectDefaults(const FrameworkConstants& constants)
		{
			EXPECT_EQ(constants.mouseTapMaximumDistance, 10);
			EXPECT_STREQ(constants.indicatorMainFont.c_str(), "debug_small");
			EXPECT_EQ(constants.indicatorMainColor, (Color4{1, 1, 1, 1}));
			EXPECT_STREQ(constants.indicatorTextFont.c_str(), "debug_small");
			EXPECT_EQ(constants.textItemsScale, 1.0f);
			EXPECT_FALSE(constants.allowLostFocusPause);
			EXPECT_FALSE(constants.disableScreenScaling);
			EXPECT_TRUE(constants.autoRefreshMenus);
			EXPECT_TRUE(constants.indicatorButtonOverrides.empty());
			EXPECT_TRUE(constants.fontsNoAlign.empty());
		}

		TEST_F(FrameworkConstantsTest, WithoutADefaultRecordEveryLookupGetsTheDefaultsAndAnError)
		{
			// The only record is not the default one, so its 3 must not turn up in the fallback,
			// which keeps 10.
			const auto& table = Load(R"(<Settings Name="other"><MouseTapMaximumDistance>3</MouseTapMaximumDistance></Settings>)");
			ExpectDefaults(table.GetDefault());
			ExpectDefaults(table.GetDefault());
			// Two lookups so far, two errors: the message is repeated each time. The count has to
			// be taken before the address check, which does more lookups.
			EXPECT_EQ(log_.CountContaining("ERROR: FrameworkConstants 'default' not found.\n"), 2u);
			EXPECT_EQ(&table.GetDefault(), &table.GetDefault()) << "one fallback record for the run";
		}

		TEST_F(FrameworkConstantsTest, EmptyRecordKeepsTheDefaults)
		{
			ExpectDefaults(Load(R"(<Settings Name="default"/>)").GetDefault());
			EXPECT_FALSE(log_.Contains("ERROR") || log_.Contains("WARNING"));
		}

		TEST_F(FrameworkConstantsTest, ChildrenReplaceFieldsAndListsFollowTheirBase)
		{
			// "default" and "alone" both build on "base". Numbers may have a leading space, as in
			// " 24", and a flag may be written as 0 instead of false.
			const auto& table = Load(R"(
				<Settings Name="base" Abstract="true">
					<IndicatorButtonOverrides>
						<Override From="Gamepad.A" To="Gamepad.B"/>
						<Override From="Key.Space" To="Key.Return"/>
					</IndicatorButtonOverrides>
					<FontsNoAlign><Font>title</Font><Font>body</Font></FontsNoAlign>
				</Settings>
				<Settings Name="default" Template="base">
					<MouseTapMaximumDistance> 24</MouseTapMaximumDistance>
					<IndicatorMainFont>large</IndicatorMainFont>
					<IndicatorMainColor>0.5;0.25;1;1</IndicatorMainColor>
					<TextItemsScale> 1.5</TextItemsScale>
					<AllowLostFocusPause>true</AllowLostFocusPause>
					<AutoRefreshMenus>0</AutoRefreshMenus>
					<IndicatorButtonOverrides>
						<Override From="Gamepad.A" To="Gamepad.X"/>
						<Override From="" To="Gamepad.Y"/>
						<Override From="Gamepad.Start"/>
						<Override To="Gamepad.Back"/>
					</IndicatorButtonOverrides>
					<FontsNoAlign><Font>small</Font></FontsNoAlign>
				</Settings>
				<Settings Name="alone" Template="base">
					<FontsNoAlign Inherit="false"><Font>small</Font></FontsNoAlign>
				</Settings>)");

			const FrameworkConstants& constants = table.GetDefault();
			EXPECT_EQ(constants.mouseTapMaximumDistance, 24);
			EXPECT_STREQ(constants.indicatorMainFont.c_str(), "large");
			EXPECT_STREQ(constants.indicatorTextFont.c_str(), "debug_small");
			EXPECT_EQ(constants.indicatorMainColor, (Color4{0.5f, 0.25f, 1, 1}));
			EXPECT_EQ(constants.textItemsScale, 1.5f);
			EXPECT_TRUE(constants.allowLostFocusPause);
			EXPECT_FALSE(constants.disableScreenScaling);
			EXPECT_FALSE(constants.autoRefreshMenus);
			// Entries with an empty side are ignored; the base's entries stay.
			EXPECT_EQ(constants.indicatorButtonOverrides,
				(std::unordered_map<std::string, std::string>{{"Gamepad.A", "Gamepad.X"}, {"Key.Space", "Key.Return"}}));
			// A list adds to its base: title and body come first, then the record's own small.
			EXPECT_EQ(constants.fontsNoAlign, (std::vector<std::string>{"title", "body", "small"}));

			// With Inherit="false" the base's two fonts are dropped and only small is left. The 10
			// and the true show that nothing leaks in from "default", which set 24 and 0.
			const FrameworkConstants& alone = table.Get(InternString("alone"));
			EXPECT_EQ(alone.fontsNoAlign, std::vector<std::string>{"small"});
			EXPECT_EQ(alone.mouseTapMaximumDistance, 10);
			EXPECT_TRUE(alone.autoRefreshMenus);
		}

		TEST_F(FrameworkConstantsTest, BundleFileHasTheDefaultRecord)
		{
			// Reads the real bundle, but saving still goes to the temporary folder.
			FileHandler::Initialize(VEK_BUNDLE_DIR, root_.String() + "/Save");
			table_.Load("Definitions/framework_constants.xml");
			EXPECT_NE(table_.Find(DefaultName()), nullptr);
			EXPECT_FALSE(log_.Contains("ERROR") || log_.Contains("WARNING")) << ::testing::PrintToString(log_.Lines());
			EXPECT_EQ(table_.GetDefault().mouseTapMaximumDistance, 10);
		}
	}
}
