#pragma once

#include "Common/Script/ScriptNode.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

#include <gtest/gtest.h>

#include <string>

namespace vek::test
{
	// A root that writes the value it is told to.
	class FeedNode : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext& context) override { SignalOutputs(value, context); }
		bool value = false;
	};

	// Takes what reaches it and writes nothing.
	class SinkNode : public ScriptNode
	{
	public:
		void Evaluate(ScriptEvaluationContext& /*context*/) override { ++evaluations; }
		int evaluations = 0;
	};

	// The bytes of a node's record behind its base chunk, as hex.
	inline std::string RecordOf(const ScriptNode& node)
	{
		OutputArchive base;
		node.WriteState(base);
		OutputArchive all;
		node.Save(all);
		std::string hex;
		static const char digits[] = "0123456789abcdef";
		for (uint32_t i = base.GetSize(); i < all.GetSize(); ++i)
		{
			hex += digits[all.GetData()[i] >> 4];
			hex += digits[all.GetData()[i] & 15];
		}
		return hex;
	}

	// Saves the node and loads the bytes into a second node of the kind.
	template<class T>
	void SaveAndLoad(const T& saved, T& loaded)
	{
		OutputArchive out;
		saved.Save(out);
		InputArchive in(out.ShareBytes(), out.GetSize());
		loaded.Load(in);
		EXPECT_EQ(in.GetRemaining(), 0u);
	}
}
