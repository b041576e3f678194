#include "Common/Definitions/DefinitionTables.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;

		// The definition tables of the bundle the build assembles, loaded as the
		// program loads them: the component types numbered first, then every
		// group, the game's tables before the framework's. Tables are program-wide and load once, so this is the
		// only test of its executable.
		TEST(BundleDefinitions, EveryTableLoadsCleanWithAConcreteRecord)
		{
			test::LogCapture log;
			test::TempFolder save;
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save.String());
			ECComponentType::ResetRegistration();
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
			DefinitionTableBase::ClearRegistrations();
			RegisterGameDefinitionTables();
			RegisterFrameworkDefinitionTables();
			for (int32_t group = 0; group <= 4; ++group)
				DefinitionTableBase::LoadAll(group);

			EXPECT_THAT(log.Problems(), IsEmpty());
			const std::vector<std::string> lines = log.Lines();
			for (const DefinitionTableRegistration& registration : DefinitionTableBase::GetRegistrations())
			{
				const DefinitionTableBase& table = *registration.table;
				SCOPED_TRACE(table.GetRootElement() + " / " + table.GetItemElement());
				EXPECT_FALSE(table.GetRecords().empty());
				const std::regex loaded("Loaded " + std::to_string(table.GetRecords().size()) + " \\(\\+ " +
					std::to_string(table.GetAbstractCount()) + "\\) " +
					table.GetRootElement() + " from [1-9][0-9]* files in ");
				bool found = false;
				for (const std::string& line : lines)
					found = found || std::regex_search(line, loaded);
				EXPECT_TRUE(found);
			}
			ASSERT_NE(Constants::Current, nullptr);
			EXPECT_EQ(Constants::Current, &DefinitionTable<Constants>::Instance().GetDefault());
		}
	}
}
