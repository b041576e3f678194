/*
 * Loads the three text definition files from the real bundle folder, each into a fresh local
 * table, and checks that each one holds a default entry and that no load logs a problem.
 */
#include "Common/Definitions/TextFormatDefinition.h"
#include "Common/Definitions/TextItemDefinition.h"
#include "Common/Definitions/TextSettingsDefinition.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		template<class T>
		std::size_t LoadBundleFile(const char* root, const char* item, const char* file)
		{
			// The table is local, so nothing stays behind in the program-wide tables. Records are
			// keyed by their Name attribute.
			DefinitionTable<T> table(root, item, "@Name", file, 0);
			table.Load(file);
			EXPECT_NE(table.Find(DefaultName()), nullptr) << file;
			return table.Size();
		}

		TEST(BundleTextDefinitions, LoadWithADefaultEntryAndNoProblems)
		{
			test::LogCapture log;
			test::TempFolder save;
			// Must come before the loads, which find their relative paths through it.
			FileHandler::Initialize(VEK_BUNDLE_DIR, save.String());
			EXPECT_GT(LoadBundleFile<TextFormatDefinition>("TextFormatDefinitions", "TextFormat", "Definitions/textformats.xml"), 0u);
			EXPECT_GT(LoadBundleFile<TextItemDefinition>("TextItemDefinitions", "TextItem", "Definitions/textitems.xml"), 0u);
			EXPECT_GT(LoadBundleFile<TextSettingsDefinition>("TextSettingsDefinitions", "TextSettings", "Definitions/textsettings.xml"), 0u);
			EXPECT_TRUE(log.Problems().empty()) << ::testing::PrintToString(log.Problems());
		}
	}
}
