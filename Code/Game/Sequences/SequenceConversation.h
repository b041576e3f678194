#pragma once

#include "Game/Sequences/Sequence.h"

#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	class ConversationCase;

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

		// 0 waiting to start, 1 choose node, 2 frame camera, 3 present node, 4
		// execute node, 5 advance, 6 finished.
		int32_t state = 0;
		// The root Case of the conversation being played (a Jump replaces it),
		// the Case whose children are played, and the index among them.
		const ConversationCase* root = nullptr;
		const ConversationCase* currentCase = nullptr;
		uint32_t index = 0;
		// Seconds left of a Wait node.
		float timer = 0.0f;
		// The player confirmed a skip; an Ask or an unskippable Script clears it.
		bool skipping = false;
		// Set: this is the buddy's own conversation (offered, or only the
		// player and the buddy speak), and the camera follows at its normal
		// pace; clear: four times as fast, so the view settles on the speakers
		// before the first line.
		uint8_t cameraFollow = 0;
		// "player_buddy" speaks somewhere reachable.
		bool buddyParticipates = false;
		// Ending it asks for a save.
		bool important = false;
		// The option chosen at the last Ask; -1 for none.
		int32_t answer = 0;
		// The starter asked for the conversation camera.
		bool forceCamera = false;
		// Seconds spent waiting to start.
		float startTimer = 0.0f;
		// The id it was started with (a Jump leaves it).
		mapped_const_string_ref conversation;
	};
}
