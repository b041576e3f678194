#include "Game/Sequences/Sequence.h"

#include <ostream>

namespace vek
{
	std::ostream& Sequence::Describe(std::ostream& out) const
	{
		out << typeName;
		if (!label.empty())
			out << '(' << label << ')';
		return out;
	}
}
