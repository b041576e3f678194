/*
 * Sends each wave's true input to one output port, taking the ports in turn and counting rounds
 * when a limit is set. Evaluate picks the port, and Advance moves on and counts. Save and Load
 * must keep the same field order.
 */
#include "Common/Script/ScriptNodeAlternate.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void ScriptNodeAlternate::ReadParameters(const PropertyMap& properties)
	{
		const Variant* times = properties.Find("Times");
		cyclesLeft = times ? times->ToInt() : 0;
		skipEmpty = properties.GetBool("SkipEmpty", true);
		const Variant* start = properties.Find("Start");
		current = start ? start->ToInt() : 0;
		if (current < 0 || current >= PortCount)
		{
			// With four ports, -1 gives 3 and 5 gives 1; adding PortCount lifts the negative
			// remainder C++ yields.
			const int32_t reduced = ((current % PortCount) + PortCount) % PortCount;
			VEK_LOG_WARNING("Alternate start " << current << " is not an output from 0 to 3, using " << reduced
											   << ", in script node: " << name);
			current = reduced;
		}
	}

	void ScriptNodeAlternate::Advance()
	{
		current = (current + 1) % PortCount;
		// A round ends at the step back to port 0, so with both connected, Start 2 and Times 1
		// fire ports 2 and 3 and then no more.
		if (current == 0 && cyclesLeft > 0)
		{
			--cyclesLeft;
			if (cyclesLeft < 1)
				cyclesLeft = Spent;
		}
	}

	void ScriptNodeAlternate::Evaluate(ScriptEvaluationContext& context)
	{
		int32_t fired = -1;
		if (cyclesLeft != Spent && AnyInputTrue(context))
		{
			if (skipEmpty)
				for (int32_t tries = 0; tries <= PortCount; ++tries)
				{
					if (!ports[std::size_t(current)].empty())
						break;
					if (tries == PortCount)
					{
						cyclesLeft = Spent;
						break;
					}
					Advance();
				}
			// Skipping may itself finish the last round, so this is asked again: with only port 0
			// connected and Times 1, the second signal passes ports 1 to 3, wraps and fires
			// nothing.
			if (cyclesLeft != Spent)
			{
				fired = current;
				Advance();
			}
		}
		for (int32_t port = 0; port < PortCount; ++port)
			SetOutputs(ports[std::size_t(port)], port == fired, context);
	}

	void ScriptNodeAlternate::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		archive.WriteVarint(0);
		archive.WriteRaw4(current);
		archive.WriteRaw4(cyclesLeft);
		archive.WriteBool(skipEmpty);
		for (const std::vector<int32_t>& port : ports)
			archive.WriteVector(port);
	}

	void ScriptNodeAlternate::Load(InputArchive& archive)
	{
		ReadState(archive);
		archive.ReadVersion(0);
		archive.ReadRaw4(current);
		// The port index picks a list: a value outside them would index past it.
		archive.Check(current >= 0 && current < PortCount, "Invalid enum value.");
		archive.ReadRaw4(cyclesLeft);
		skipEmpty = archive.ReadBool();
		for (std::vector<int32_t>& port : ports)
			ReadConnectionList(archive, port);
	}
}
