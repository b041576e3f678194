/*
 * Checks where an entity's collector record comes from: the shared definition table when an
 * attribute names an entry, or the element's own content. A helper parses a small entity and hands
 * out its collector record, which the tests compare by pointer with the table's. An unknown name
 * must give a warning and a default record, not a missing one.
 */
#include "Game/Entities/CollectorComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "GameComponentTypesFixture.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The collectors come from the program's table, which keeps what it
		// reads for the rest of the process: its file is read once, also when
		// the test runs again, and every name in it is this test's.
		const std::vector<std::string>& LoadCollectorsOnce()
		{
			// A function's static is initialized once, so later calls return the problems of that
			// one read without touching the table again.
			static const std::vector<std::string> problems =
				test::LoadTableFromText(DefinitionTable<CollectorDefinition>::Instance(), R"(<CollectorDefinitions>
					<Collector Name="cct_c1"><Rewards><Reward Threshold="5" Cogs="1"/></Rewards></Collector>
					</CollectorDefinitions>)");
			return problems;
		}

		class CollectorComponentTest : public test::GameComponentTypesFixture
		{
		protected:
			static std::shared_ptr<const IDefinition> CollectorRecord(const char* xml)
			{
				// The entity is local, but the returned pointer shares ownership of the record,
				// which so outlives it. The name matters because the warning for a missing
				// definition quotes it.
				EntityDefinition entity;
				entity.name = InternString("cct_entity");
				test::ParseInto(entity, xml);
				for (const ComponentRecord& record : entity.records)
					if (record.type == CollectorComponent::ComponentTypeIndex)
						return record.definition;
				return nullptr;
			}
		};

		TEST_F(CollectorComponentTest, DefinitionAttributeSharesTheTablesRecordAndContentReadsItsOwn)
		{
			EXPECT_TRUE(LoadCollectorsOnce().empty());
			test::LogCapture log;
			const std::shared_ptr<const CollectorDefinition> c1 =
				DefinitionTable<CollectorDefinition>::Instance().FindShared(InternString("cct_c1"));
			ASSERT_NE(c1, nullptr);
			// Compares pointers: the entity shares the table's record and holds no copy.
			EXPECT_EQ(CollectorRecord("<Entity><Collector Definition='cct_c1'/></Entity>"), c1);

			const std::shared_ptr<const IDefinition> own = CollectorRecord(
				"<Entity><CollectorComponent><Rewards><Reward Threshold='2'/></Rewards></CollectorComponent></Entity>");
			ASSERT_NE(own, nullptr);
			EXPECT_NE(own, c1);
			// The cast is unchecked and relies on the helper returning only records of the
			// collector's component type.
			const auto& rewards = static_cast<const CollectorDefinition&>(*own).rewards;
			ASSERT_EQ(rewards.size(), 1u);
			EXPECT_EQ(rewards[0].threshold, 2);
			EXPECT_TRUE(log.Problems().empty());
		}

		TEST_F(CollectorComponentTest, DefinitionNamingNoCollectorWarnsAndGetsADefaultRecord)
		{
			// Each test loads the table itself, since either may run alone or first.
			EXPECT_TRUE(LoadCollectorsOnce().empty());
			const ECComponentType& type = ECComponentType::GetType(CollectorComponent::ComponentTypeIndex);
			EXPECT_EQ(type.FindDefinition("cct_missing"), nullptr);
			EXPECT_EQ(type.FindDefinition("cct_C1"), nullptr) << "names are matched exactly";

			// Starts after the direct lookups, so that it holds just what parsing the entity logs.
			test::LogCapture log;
			const std::shared_ptr<const IDefinition> record =
				CollectorRecord("<Entity><Collector Definition='cct_missing'/></Entity>");
			EXPECT_EQ(log.Problems(),
				std::vector<std::string>{"WARNING: Entity definition cct_entity uses missing component definition cct_missing\n"});
			ASSERT_NE(record, nullptr);
			EXPECT_TRUE(static_cast<const CollectorDefinition&>(*record).rewards.empty());
		}
	}
}
