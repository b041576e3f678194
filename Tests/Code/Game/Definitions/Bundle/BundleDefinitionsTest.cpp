#include "Common/Definitions/DefinitionTables.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Definitions/CollectorDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/DeathCharacterComponentDefinition.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Entities/DeathCharacterComponent.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Definitions/SecretAreaNotificationComponentDefinition.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Entities/SecretAreaNotificationComponent.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;

		// The record of the component type in the bundle's entity type of that
		// name; null when either is missing.
		const IDefinition* RecordOf(const char* entity, int32_t type)
		{
			const EntityDefinition* definition = DefinitionTable<EntityDefinition>::Instance().Find(InternString(entity));
			if (definition == nullptr)
				return nullptr;
			for (const ComponentRecord& record : definition->records)
				if (record.type == type)
					return record.definition.get();
			return nullptr;
		}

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

			// The quest map glides to each of its marks and rests there, where
			// the player sees what it points at, rather than jumping past them.
			const Constants::SequencedWorldPointer& travel = Constants::Current->sequencedWorldPointer;
			EXPECT_GT(travel.moveTime, 0.0f);
			EXPECT_GT(travel.waitBeforeMoveNextTime, 0.0f);

			// The demo world's death figure, its secret-area marker and the
			// behaviours of its two kinds.
			const IDefinition* death = RecordOf("crawler_death", DeathCharacterComponent::ComponentTypeIndex);
			ASSERT_NE(death, nullptr);
			EXPECT_EQ(static_cast<const DeathCharacterComponentDefinition*>(death)->animationInput,
				InternString("die"));
			const IDefinition* secret = RecordOf("secret_area", SecretAreaNotificationComponent::ComponentTypeIndex);
			ASSERT_NE(secret, nullptr);
			EXPECT_TRUE(static_cast<const SecretAreaNotificationComponentDefinition*>(secret)->showBanner);
			const DefinitionTable<BehaviorDefinition>& behaviors = DefinitionTable<BehaviorDefinition>::Instance();
			const BehaviorDefinition* watch = behaviors.Find(InternString("sentinel_watch"));
			ASSERT_NE(watch, nullptr);
			EXPECT_TRUE(watch->persistent);
			EXPECT_EQ(watch->stackSize, 90);
			const BehaviorDefinition* hunt = behaviors.Find(InternString("crawler_hunt"));
			ASSERT_NE(hunt, nullptr);
			EXPECT_FALSE(hunt->persistent);
			EXPECT_EQ(hunt->stackSize, 40);

			// A reward waiting on a collector shows on the minimap too: his
			// pointer has a minimap effect the bundle holds.
			const DefinitionTable<CollectorDefinition>& collectors = DefinitionTable<CollectorDefinition>::Instance();
			ASSERT_GT(collectors.Size(), 0u);
			for (std::size_t index = 0; index < collectors.Size(); ++index)
			{
				const CollectorDefinition& collector = collectors.At(index);
				const PointerDefinition* pointer = DefinitionTable<PointerDefinition>::Instance().Find(collector.pointer);
				ASSERT_NE(pointer, nullptr) << collector.pointer.c_str();
				EXPECT_FALSE(pointer->minimapParticle.empty()) << collector.pointer.c_str();
				EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VEK_BUILT_BUNDLE_DIR) / "Effects" /
					(pointer->minimapParticle.ToStdString() + ".pe")))
					<< pointer->minimapParticle.c_str();
			}

			// A new game's player has no experience: level 1, each level above
			// asking for more than the one below it.
			const ExperienceDefinition& experience = DefinitionTable<ExperienceDefinition>::Instance().GetDefault();
			EXPECT_EQ(experience.GetLevel(0), 1);
			const std::vector<int32_t>& levels = experience.experienceLevels;
			for (std::size_t level = 2; level < levels.size(); ++level)
				EXPECT_GT(levels[level], levels[level - 1]) << "level " << level;
		}
	}
}
