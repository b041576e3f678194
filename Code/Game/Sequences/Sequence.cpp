/*
 * Writes, reads and prints the part that all sequence kinds have in common; each kind's own Save
 * and Load call these first and then handle their own fields.
 */
#include "Game/Sequences/Sequence.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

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

	// Load mirrors these writes one for one, so a change of order here must be made there too.
	void Sequence::Save(OutputArchive& out) const
	{
		out.WriteTag("SeqN", 0);
		out.WriteBool(done);
		out.WriteBool(skipRequested);
		out.WritePooledString(label);
	}

	void Sequence::Load(InputArchive& in)
	{
		in.ExpectTag("SeqN");
		in.ReadVersion(0);
		done = in.ReadBool();
		skipRequested = in.ReadBool();
		in.ReadPooledString(label);
	}
}
