#pragma once

#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/Crc32.h"

#include <cstdint>
#include <vector>

namespace vek::test
{
	// The bytes of a scripted run's states, step after step, for one CRC-32
	// that a golden test pins.
	class GoldenTrace
	{
	public:
		template<class T>
		void Add(const T& value)
		{
			const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
			bytes_.insert(bytes_.end(), bytes, bytes + sizeof(T));
		}
		uint32_t Crc() const { return ComputeCrc32(bytes_.data(), bytes_.size()); }

	private:
		std::vector<uint8_t> bytes_;
	};

	// The action is held during the steps from..to-1, pressed at the first.
	inline void HoldDuring(UserInput& input, int step, const char* action, int from, int to)
	{
		if (step < from || step >= to)
			return;
		ActionState& state = InputHandler::FindOrAddAction(input, action);
		state.flags |= ActionDown | ActionDigital | (step == from ? ActionPressed : 0u);
		state.value = 1.0f;
	}
}
