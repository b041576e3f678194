/*
 * Builds sequences through the registry, queues them in the level state and moves that queue
 * along. The Add methods and the two fuller helpers append to the back, while Update works from
 * the front and stops at the first sequence that is not done. HandleInput only sets skipRequested
 * on a sequence; for waits, Update turns that flag into done.
 */
#include "Game/Simulators/Story/SequenceSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Input/InputHandler.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/Sequences/SequenceDeath.h"
#include "Game/Sequences/SequenceEndGame.h"
#include "Game/Sequences/SequenceEnterDoor.h"
#include "Game/Sequences/SequenceExitDoor.h"
#include "Game/Sequences/SequenceGainAbility.h"
#include "Game/Sequences/SequenceRegistry.h"
#include "Game/Sequences/SequenceSteamPack.h"
#include "Game/Sequences/SequenceWait.h"
#include "Game/Sequences/SequenceWalkTo.h"
#include "Game/Sequences/SequenceZevivavTeleport.h"

#include <cassert>

namespace vek
{
	// The registry name and T must agree: the check sits in an assert, which is gone when NDEBUG
	// is defined, and the static_cast trusts it. The list shares ownership of the object, so the
	// returned reference survives growth of the list but should not be kept past the sequence's
	// removal in Update.
	template<class T>
	T& SequenceSimulator::Add(const char* typeName, mapped_const_string_ref label)
	{
		std::shared_ptr<Sequence> sequence(SequenceRegistry::Create(typeName));
		// The registry's list holds every kind made here.
		assert(sequence && dynamic_cast<T*>(sequence.get()));
		sequence->label = label.ToStdString();
		world.levelState.activeSequences.push_back(sequence);
		return static_cast<T&>(*sequence);
	}

	SequenceDeath& SequenceSimulator::AddDeath(mapped_const_string_ref label)
	{
		return Add<SequenceDeath>("Death", label);
	}
	SequenceEndGame& SequenceSimulator::AddEndGame(mapped_const_string_ref label)
	{
		return Add<SequenceEndGame>("EndGame", label);
	}
	SequenceEnterDoor& SequenceSimulator::AddEnterDoor(mapped_const_string_ref label)
	{
		return Add<SequenceEnterDoor>("enter_door", label);
	}
	SequenceExitDoor& SequenceSimulator::AddExitDoor(mapped_const_string_ref label)
	{
		return Add<SequenceExitDoor>("exit_door", label);
	}
	SequenceConversation& SequenceSimulator::AddConversation(mapped_const_string_ref label)
	{
		return Add<SequenceConversation>("conversation", label);
	}
	SequenceGainAbility& SequenceSimulator::AddGainAbility(mapped_const_string_ref label)
	{
		return Add<SequenceGainAbility>("gain_ability", label);
	}
	SequenceSteamPack& SequenceSimulator::AddSteamPack(mapped_const_string_ref label)
	{
		return Add<SequenceSteamPack>("SteamPack", label);
	}
	SequenceZevivavTeleport& SequenceSimulator::AddZevivavTeleport(mapped_const_string_ref label)
	{
		return Add<SequenceZevivavTeleport>("zevivav_teleport", label);
	}
	SequenceWalkTo& SequenceSimulator::AddWalkTo(mapped_const_string_ref label)
	{
		return Add<SequenceWalkTo>("WalkTo", label);
	}

	SequenceEnterDoor& SequenceSimulator::EnterDoor(mapped_const_string_ref level, mapped_const_string_ref entity,
		bool hideLoading, float fadeTime, mapped_const_string_ref label)
	{
		SequenceEnterDoor& door = AddEnterDoor(label);
		door.destinationLevel = level.ToStdString();
		door.destinationEntity = entity.ToStdString();
		door.hideLoading = hideLoading;
		// Only negative values are replaced: 0 stays 0, while -1 becomes the loaded constant, or
		// the default of a fresh Constants when none is loaded.
		if (fadeTime < 0.0f)
			fadeTime = Constants::Current ? Constants::Current->enterDoorFadeTime : Constants{}.enterDoorFadeTime;
		door.fadeTime = fadeTime;
		return door;
	}

	SequenceGainAbility& SequenceSimulator::GainAbility(mapped_const_string_ref ability,
		const fpVector2& podiumPosition, const EntityId& podiumEntity, const EntityId& linkedEntity,
		mapped_const_string_ref label)
	{
		SequenceGainAbility& gain = AddGainAbility(label);
		gain.ability = ability.ToStdString();
		gain.position = podiumPosition;
		gain.podiumEntity = podiumEntity;
		gain.linkedEntity = linkedEntity;
		return gain;
	}

	void SequenceSimulator::Update(const UpdateContext& time)
	{
		auto& sequences = world.levelState.activeSequences;
		while (!sequences.empty())
		{
			Sequence& front = *sequences.front();
			// A wait loses time only while it is at the front; behind another sequence its
			// remaining time stands still. With 0.01 left and a step of 0.016 it ends in this
			// update. One that was skipped while still queued ends as soon as it gets here.
			if (front.typeName == "wait")
			{
				auto& wait = static_cast<SequenceWait&>(front);
				wait.remaining -= time.timeStep;
				if (wait.remaining <= 0.0f || wait.skipRequested)
					wait.done = true;
			}
			if (!front.done)
				return;
			// Must stay the last use of front: erasing may release the sequence it refers to. The
			// loop then looks at the next one in the same update, so a run of finished sequences
			// leaves at once.
			sequences.erase(sequences.begin());
		}
	}

	bool SequenceSimulator::HandleInput(UserInput& input)
	{
		if (!InputHandler::WasActionPressed(input, "skip"))
			return false;
		for (const std::shared_ptr<Sequence>& sequence : world.levelState.activeSequences)
		{
			// Passing over those already asked lets a second press reach the next sequence in the
			// queue. The press is consumed only when some sequence takes it; otherwise it stays
			// for whoever reads the input next.
			if (sequence->done || sequence->skipRequested)
				continue;
			InputHandler::ConsumeActionPressed(input, "skip");
			sequence->skipRequested = true;
			break;
		}
		return false;
	}
}
