#include "Game/Definitions/BehaviorDefinition.h"

#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek
{
	namespace
	{
		TEST(BehaviorDefinitionTest, AttributesAreReadOnlyWhenPresent)
		{
			BehaviorDefinition start;
			EXPECT_EQ(start.stackSize, 90);
			EXPECT_FALSE(start.persistent);
			BehaviorDefinition templateRecord;
			templateRecord.stackSize = 64;
			templateRecord.persistent = true;

			const struct
			{
				const char* xml;
				const BehaviorDefinition& over;
				int32_t stackSize;
				bool persistent;
			} cases[] = {
				{"<Behavior/>", start, 90, false},
				{"<Behavior StackSize='40'/>", start, 40, false},
				{"<Behavior Persistent='1'/>", start, 90, true},
				{"<Behavior Persistent=' true'/>", start, 90, true},
				{"<Behavior Persistent='T'/>", start, 90, true},
				{"<Behavior Persistent='yes'/>", start, 90, false},
				{"<Behavior Persistent=''/>", start, 90, false},
				{"<Behavior/>", templateRecord, 64, true},
				{"<Behavior StackSize='120'/>", templateRecord, 120, true},
				{"<Behavior Persistent='false'/>", templateRecord, 64, false},
			};
			for (const auto& c : cases)
			{
				const BehaviorDefinition record = test::ParseDefinitionOver(c.over, c.xml);
				EXPECT_EQ(record.stackSize, c.stackSize) << c.xml;
				EXPECT_EQ(record.persistent, c.persistent) << c.xml;
			}
		}

		TEST(BehaviorDefinitionTest, MainProgramIsNamedAfterTheBehaviour)
		{
			BehaviorDefinition record;
			record.name = InternString("bdt_guard");
			test::ParseInto(record, "<Behavior/>");
			EXPECT_EQ(record.programSet.name, "bdt_guard");
			ASSERT_EQ(record.programSet.programs.size(), 1u);
			EXPECT_EQ(record.programSet.programs[0].name, "bdt_guard");

			// A copy of a template keeps the template's main program alone.
			BehaviorDefinition copy = record;
			copy.programSet.programs.push_back({"bdt_guardEvent"});
			copy.name = InternString("bdt_captain");
			test::ParseInto(copy, "<Behavior/>");
			EXPECT_EQ(copy.programSet.name, "bdt_captain");
			ASSERT_EQ(copy.programSet.programs.size(), 1u);
		}
	}
}
