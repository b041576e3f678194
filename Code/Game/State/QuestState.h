#pragma once

#include "Common/Shared/EnumTools.h"

#include <cstdint>
#include <istream>

namespace vek
{
	// The player's progress in the quests. So far it holds the completion status
	// alone, which the level definitions' layer rules test against; the state
	// itself comes with the game state.
	class QuestState
	{
	public:
		enum QuestCompletionStatus : int32_t
		{
			Locked = 0,
			Unlocked = 1,
			InProgress = 2,
			Completed = 3,
		};

		// Inline, so that the header alone gives the names: the table is one
		// function-local static however many files include it.
		friend const EnumNameTable& GetEnumNameTable(QuestCompletionStatus)
		{
			static const EnumNameTable table{
				{Locked, "locked"},
				{Unlocked, "unlocked"},
				{InProgress, "in_progress"},
				{Completed, "completed"},
			};
			return table;
		}

		friend std::istream& operator>>(std::istream& in, QuestCompletionStatus& value)
		{
			return EnumTools::ReadEnum(in, value);
		}
	};
}
