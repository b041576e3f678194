/*
 * Works out the logic gates and the small stateful nodes of a script graph. Each Evaluate ends by
 * handing one bool to SignalOutputs, false included. The gates keep nothing between waves; the
 * once, toggle and always nodes do, so their Save and Load must handle the base state, the version
 * and then the fields in the same order.
 */
#include "Common/Script/ScriptNodesLogic.h"

#include "Common/Script/ScriptGraph.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	namespace
	{
		// Inputs are indices into the graph's connections, so graph must be set before this is
		// called.
		int32_t CountTrueInputs(const ScriptNode& node)
		{
			int32_t count = 0;
			for (const int32_t input : node.inputs)
				count += node.graph->connections[std::size_t(input)].value ? 1 : 0;
			return count;
		}

		int32_t ReadInt(const PropertyMap& properties, std::string_view name, int32_t defaultValue)
		{
			const Variant* value = properties.Find(name);
			return value ? value->ToInt() : defaultValue;
		}
	}

	void ScriptNodeAnd::Evaluate(ScriptEvaluationContext& context)
	{
		// With no inputs, 0 equals 0 and the gate signals true.
		SignalOutputs(CountTrueInputs(*this) == static_cast<int32_t>(inputs.size()), context);
	}

	void ScriptNodeOr::Evaluate(ScriptEvaluationContext& context)
	{
		SignalOutputs(AnyInputTrue(context), context);
	}

	void ScriptNodeNot::Evaluate(ScriptEvaluationContext& context)
	{
		SignalOutputs(CountTrueInputs(*this) == 0, context);
	}

	void ScriptNodeXor::Evaluate(ScriptEvaluationContext& context)
	{
		SignalOutputs(CountTrueInputs(*this) % 2 == 1, context);
	}

	void ScriptNodeOnce::Evaluate(ScriptEvaluationContext& context)
	{
		const bool pass = !fired && AnyInputTrue(context);
		if (pass)
			fired = true;
		SignalOutputs(pass, context);
	}

	void ScriptNodeOnce::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		archive.WriteVarint(0);
		archive.WriteBool(fired);
	}

	void ScriptNodeOnce::Load(InputArchive& archive)
	{
		ReadState(archive);
		archive.ReadVersion(0);
		fired = archive.ReadBool();
	}

	void ScriptNodeToggle::ReadParameters(const PropertyMap& properties)
	{
		state = properties.GetBool("On", false);
		toggleable = properties.GetBool("Toggleable", true);
	}

	void ScriptNodeToggle::Evaluate(ScriptEvaluationContext& context)
	{
		// With toggleable false, the first flip sets toggled, and later inputs leave state as it
		// is.
		if (AnyInputTrue(context) && (toggleable || !toggled))
		{
			state = !state;
			toggled = true;
		}
		SignalOutputs(state, context);
	}

	void ScriptNodeToggle::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		archive.WriteVarint(0);
		archive.WriteBool(toggleable);
		archive.WriteBool(state);
		archive.WriteBool(toggled);
	}

	void ScriptNodeToggle::Load(InputArchive& archive)
	{
		ReadState(archive);
		archive.ReadVersion(0);
		toggleable = archive.ReadBool();
		state = archive.ReadBool();
		toggled = archive.ReadBool();
	}

	void ScriptNodeAlways::ReadParameters(const PropertyMap& properties)
	{
		count = ReadInt(properties, "Trigger Count", 0);
		// Reading the parameters also makes the node a root, so graph has to be set by then;
		// without one only the count is read.
		if (graph)
			graph->AddRoot(*this);
	}

	void ScriptNodeAlways::Evaluate(ScriptEvaluationContext& context)
	{
		if (count < 0)
		{
			SignalOutputs(false, context);
			return;
		}
		SignalOutputs(true, context);
		// Zero stays zero and signals without end. A count of 2 goes 2, 1, -1, stepping over 0
		// because that would mean forever.
		if (count > 0)
			count = count == 1 ? -1 : count - 1;
	}

	void ScriptNodeAlways::Save(OutputArchive& archive) const
	{
		WriteState(archive);
		archive.WriteVarint(0);
		archive.WriteRaw4(count);
	}

	void ScriptNodeAlways::Load(InputArchive& archive)
	{
		ReadState(archive);
		archive.ReadVersion(0);
		archive.ReadRaw4(count);
	}
}
