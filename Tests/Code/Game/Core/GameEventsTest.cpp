/*
 * Checks that each listed entry reason can be read from a stream by its name and that the enum's
 * name table gives the same name back for its value.
 */
#include "Game/Core/GameEvents.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vek
{
	namespace
	{
		TEST(LevelEntryReason, NamesReadBackToTheirValues)
		{
			const struct
			{
				const char* name;
				LevelEntryReason value;
			} cases[] = {
				{"door", LevelEntryReason::Door},
				{"fast_travel", LevelEntryReason::FastTravel},
				{"death_revive", LevelEntryReason::DeathRevive},
				{"load_savegame", LevelEntryReason::LoadSavegame},
				{"load_checkpoint", LevelEntryReason::LoadCheckpoint},
				{"debug", LevelEntryReason::Debug},
			};
			for (const auto& c : cases)
			{
				std::istringstream in(c.name);
				LevelEntryReason value = LevelEntryReason::Debug;
				// The start value must differ from the expected one, or a read that left it
				// untouched would pass; for debug it is therefore door.
				if (c.value == LevelEntryReason::Debug)
					value = LevelEntryReason::Door;
				in >> value;
				EXPECT_EQ(value, c.value) << c.name;
				const mapped_const_string_ref* name = GetEnumNameTable(c.value).FindName(int32_t(c.value));
				ASSERT_NE(name, nullptr);
				EXPECT_EQ(name->ToStdString(), c.name);
			}
		}
	}
}
