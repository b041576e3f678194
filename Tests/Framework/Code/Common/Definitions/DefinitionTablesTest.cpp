/*
 * Writes a small bundle to a temporary folder, registers the framework's definition tables, loads
 * group 0 and then looks into the shared table instances for what arrived. FileHandler has to
 * point at that folder before LoadAll runs. Registrations outlive a test, so they are cleared both
 * before and after. Of the files written, only the achievements file is scrambled, and two tables
 * read it.
 */
#include "Common/Definitions/DefinitionTables.h"

#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Definitions/AssetSetDefinition.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Definitions/RumbleDefinition.h"
#include "Common/Definitions/TextFormatDefinition.h"
#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Definitions/TextSettingsDefinition.h"
#include "Common/Shared/Scramble.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		// Takes the text by value so that it can be scrambled in place. The key is derived from
		// the path, so this must be the path inside the bundle, "Definitions/achievements.dat",
		// without the "Bundle/" used for writing.
		std::string Scrambled(std::string text, const std::string& path)
		{
			ScrambleBytes(text.data(), text.size(), GetDefinitionFileKey(path));
			return text;
		}

		template<class T>
		bool Holds(const char* name)
		{
			return DefinitionTable<T>::Instance().Find(InternString(name)) != nullptr;
		}

		// The tables are the program's own, so one test loads them: a second
		// load in the same process would report every record as a duplicate.
		TEST(FrameworkDefinitionTables, StartUpGroupLoadsFromTheBundle)
		{
			test::LogCapture log;
			test::TempFolder root;
			// The counters stand on both sides of the achievement, so each of the two tables has
			// to pick out its own items by element name.
			root.Write("Bundle/Definitions/achievements.dat",
				Scrambled(R"(<AchievementDefinitions>
					<Counter Name="tiles_dug"/>
					<Achievement Name="dig_deep"/>
					<Counter Name="enemies_beaten"/>
				</AchievementDefinitions>)",
					"Definitions/achievements.dat"));
			root.Write("Bundle/Definitions/framework_constants.xml",
				R"(<FrameworkConstants><Settings Name="default"/></FrameworkConstants>)");
			// A language has no Name attribute. Its File child is its key, hence the lookup of
			// "english" below.
			root.Write("Bundle/Definitions/languages.xml",
				R"(<LanguageDefinitions><Language><File>english</File></Language></LanguageDefinitions>)");
			root.Write("Bundle/Definitions/rumbles.xml", R"(<RumbleDefinitions><Rumble Name="hit"/></RumbleDefinitions>)");
			root.Write("Bundle/Definitions/textformats.xml",
				R"(<TextFormatDefinitions><TextFormat Name="title"/></TextFormatDefinitions>)");
			root.Write("Bundle/Definitions/textitems.xml",
				R"(<TextItemDefinitions><TextItem Name="price"/></TextItemDefinitions>)");
			root.Write("Bundle/Definitions/textsettings.xml",
				R"(<TextSettingsDefinitions><TextSettings Name="default"/></TextSettingsDefinitions>)");
			root.Write("Bundle/Definitions/assetsets.xml", R"(<AssetSets><AssetSet Name="menus"/></AssetSets>)");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");

			DefinitionTableBase::ClearRegistrations();
			RegisterFrameworkDefinitionTables();
			// Counts records, not tables: two counters, one achievement and one record from each
			// of the seven other files make 10.
			EXPECT_EQ(DefinitionTableBase::LoadAll(0), 10);

			// One scrambled file, read by two tables for their own items.
			EXPECT_EQ(DefinitionTable<AchievementCounterDefinition>::Instance().Size(), 2u);
			EXPECT_TRUE(Holds<AchievementCounterDefinition>("enemies_beaten"));
			EXPECT_EQ(DefinitionTable<AchievementDefinition>::Instance().Size(), 1u);
			EXPECT_TRUE(Holds<AchievementDefinition>("dig_deep"));
			EXPECT_TRUE(Holds<LanguageDefinition>("english"));
			EXPECT_TRUE(Holds<RumbleDefinition>("hit"));
			EXPECT_TRUE(Holds<TextFormatDefinition>("title"));
			EXPECT_TRUE(Holds<TextItemDefinition>("price"));
			EXPECT_TRUE(Holds<AssetSetDefinition>("menus"));
			EXPECT_EQ(DefinitionTable<FrameworkConstants>::Instance().GetDefault().name, DefaultName());
			EXPECT_EQ(DefinitionTable<TextSettingsDefinition>::Instance().GetDefault().name, DefaultName());
			// The entity definitions wait for the in-game groups.
			EXPECT_EQ(DefinitionTable<EntityDefinition>::Instance().Size(), 0u);

			// One line per table, not per file: eight files give nine lines, because the
			// achievements file is loaded once for each of its two tables.
			EXPECT_EQ(log.CountContaining("INFO: Loaded "), 9u) << ::testing::PrintToString(log.Lines());
			EXPECT_TRUE(log.Contains("INFO: Loaded 2 (+ 0) AchievementDefinitions from 1 files in "));
			EXPECT_FALSE(log.Contains("WARNING") || log.Contains("ERROR"));
			DefinitionTableBase::ClearRegistrations();
		}
	}
}
