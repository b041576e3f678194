#pragma once

#include "Game/Sequences/Sequence.h"

#include <cstdint>

namespace vek
{
	// A conversation; its running state belongs to the conversation simulation and is never saved.
	// Registered as "conversation"; every field starts at zero, false or empty.
	class SequenceConversation : public Sequence
	{
	public:
		// 0 starting, 1 entering_node, 2 camera_wait, 3, 4 in_node, 5 exiting_node, 6 finishing_up.
		int32_t state = 0;
		// Seconds until the state acts.
		float timer = 0.0f;
	};
}
