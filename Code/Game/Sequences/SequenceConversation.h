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
		// The base part of "SeqN" only, with WARNING "Serializing
		// SequenceConversation is not supported": the running state is rebuilt
		// by the conversation simulation, never restored.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// 0 starting, 1 entering_node, 2 camera_wait, 3, 4 in_node, 5 exiting_node, 6 finishing_up.
		int32_t state = 0;
		// Seconds until the state acts.
		float timer = 0.0f;
		// Set: the camera follows at its normal pace while the conversation
		// runs; clear: four times as fast, so the view settles on the
		// speakers before the first line.
		uint8_t cameraFollow = 0;
	};
}
