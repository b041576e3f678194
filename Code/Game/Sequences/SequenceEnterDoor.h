#pragma once

#include "Game/Sequences/Sequence.h"
#include "Common/Shared/Vector2.h"

#include <string>

namespace vek
{
	// Leaving the level through a door or by fast travel; the interactable simulation drives it.
	// Registered as "enter_door"; every field starts at zero, false or empty.
	class SequenceEnterDoor : public Sequence
	{
	public:
		// The base part of "SeqN", then version 0 and the fields below in their
		// saved order.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// The level to load.
		std::string destinationLevel;
		// The entity (editor name) to arrive at.
		std::string destinationEntity;
		// Seconds the player keeps walking into the door.
		float walkTime = 0.0f;
		// Seconds of the fade out.
		float fadeTime = 0.0f;
		// The player's velocity while walking in.
		fpVector2 walkVelocity{};
		// The fade has been started.
		bool fadeStarted = false;
		// The level change hides the loading screen.
		bool hideLoading = false;
		// The level change is a fast travel; never saved.
		bool fastTravel = false;
	};
}
