#pragma once

#include "Common/Shared/EnumTools.h"

#include <cstdint>
#include <istream>

namespace vek
{
	// Where a quest stands, by the names definition files use. It has a file of
	// its own below the definitions, whose layer rules and outsets name it; the
	// quest state above them spells it QuestState::QuestCompletionStatus and
	// its values QuestState::Locked and so on. Saved as a signed varint.
	enum class QuestCompletionStatus : int32_t
	{
		Locked = 0,
		Unlocked = 1,
		InProgress = 2,
		Completed = 3,
	};

	// Inline, so that the header alone gives the names: the table is one
	// function-local static however many files include it.
	inline const EnumNameTable& GetEnumNameTable(QuestCompletionStatus)
	{
		static const EnumNameTable table{
			{int32_t(QuestCompletionStatus::Locked), "locked"},
			{int32_t(QuestCompletionStatus::Unlocked), "unlocked"},
			{int32_t(QuestCompletionStatus::InProgress), "in_progress"},
			{int32_t(QuestCompletionStatus::Completed), "completed"},
		};
		return table;
	}

	inline std::istream& operator>>(std::istream& in, QuestCompletionStatus& value)
	{
		return EnumTools::ReadEnum(in, value);
	}
}
