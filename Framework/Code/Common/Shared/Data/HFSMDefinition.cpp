/*
 * Ties the input types to the names "bool" and "trigger" and lets streams read them through
 * EnumTools::ReadEnum.
 */
#include "Common/Shared/Data/HFSMDefinition.h"

namespace vek
{
	const EnumNameTable& GetEnumNameTable(HFSMInputDefinition::InputType)
	{
		static const EnumNameTable table{{HFSMInputDefinition::Bool, "bool"}, {HFSMInputDefinition::Trigger, "trigger"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, HFSMInputDefinition::InputType& value)
	{
		return EnumTools::ReadEnum(in, value);
	}
}
