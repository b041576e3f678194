#pragma once

#include "Common/Script/ScriptNode.h"

#include <cstdint>

namespace vek
{
	// The gates and one-shot kinds of the framework: their rules need nothing
	// but the node's inputs and its own few fields.

	// True when every input connection carries true (all were written in this
	// wave, or the node would not run).
	class ScriptNodeAnd : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
	};

	class ScriptNodeOr : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
	};

	// True when no input connection carries true.
	class ScriptNodeNot : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
	};

	// True when an odd number of input connections carry true.
	class ScriptNodeXor : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
	};

	// True in the first evaluation with an input, never again.
	class ScriptNodeOnce : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		bool fired = false;
	};

	// Writes its state every wave; an input flips it ("Toggleable" false: only
	// the first one). Parameters "On" (false) and "Toggleable" (true).
	class ScriptNodeToggle : public ScriptNode
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		bool toggleable = true;
		bool state = false;
		bool toggled = false;
	};

	// A root: signals in every wave ("Trigger Count" 0) or in the first
	// "Trigger Count" waves; -1 once spent.
	class ScriptNodeAlways : public ScriptNode
	{
	public:
		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		void Load(InputArchive& archive) override;

		int32_t count = 0;
	};
}
