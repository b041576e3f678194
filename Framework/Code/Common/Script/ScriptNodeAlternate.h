#pragma once

#include "Common/Script/ScriptNode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vek
{
	// Sends each input to the next of its four outputs in turn ("out1" to
	// "out4", whose connections the script build sorts into ports), for
	// "Times" full cycles (0: forever). With "SkipEmpty" (the default) an
	// output without connections is passed over. "Start" names the first
	// output, 0 to 3; another value is reduced into that range with a warning.
	class ScriptNodeAlternate : public ScriptNode
	{
	public:
		static constexpr int32_t PortCount = 4;
		// cyclesLeft of a node that will pass nothing more.
		static constexpr int32_t Spent = -1;

		void ReadParameters(const PropertyMap& properties) override;
		void Evaluate(ScriptEvaluationContext& context) override;
		void Save(OutputArchive& archive) const override;
		// Throws InputArchive::CorruptData as ReadState does, and "Invalid enum
		// value." for a current port outside 0 to 3.
		void Load(InputArchive& archive) override;

		int32_t current = 0;
		int32_t cyclesLeft = 0;
		bool skipEmpty = true;
		// Connection indices of out1 to out4; they are also in outputs, which
		// Evaluate never writes.
		std::array<std::vector<int32_t>, PortCount> ports;

	private:
		void Advance();
	};
}
