#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <memory>
#include <string>

namespace vek
{
	class GameWorld;
	class Sequence;
	class SequenceConversation;
	class SequenceDeath;
	class SequenceEndGame;
	class SequenceEnterDoor;
	class SequenceExitDoor;
	class SequenceGainAbility;
	class SequenceSteamPack;
	class SequenceWalkTo;
	class SequenceZevivavTeleport;
	class SimulatorCollection;
	struct UpdateContext;
	struct UserInput;

	// Runs the level's sequences as a queue: it makes them, counts down waits,
	// hands the "skip" action to the first one that has not had it, and drops
	// finished ones from the front. Only the first unfinished sequence runs;
	// one that finishes early leaves when it reaches the front. The list lives
	// in the level state; the simulators of each kind play them and set done.
	// Main thread only.
	class SequenceSimulator
	{
	public:
		SequenceSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~SequenceSimulator() = default;
		SequenceSimulator(const SequenceSimulator&) = delete;
		SequenceSimulator& operator=(const SequenceSimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// Never takes the input: the chain goes on.
		virtual bool HandleInput(UserInput& input);

		// Each makes its kind, appends it at the back of the list with the
		// label given, and returns it for the caller to fill in.
		SequenceDeath& AddDeath(mapped_const_string_ref label = {});
		SequenceEndGame& AddEndGame(mapped_const_string_ref label = {});
		SequenceEnterDoor& AddEnterDoor(mapped_const_string_ref label = {});
		SequenceExitDoor& AddExitDoor(mapped_const_string_ref label = {});
		SequenceConversation& AddConversation(mapped_const_string_ref label = {});
		SequenceGainAbility& AddGainAbility(mapped_const_string_ref label = {});
		SequenceSteamPack& AddSteamPack(mapped_const_string_ref label = {});
		SequenceZevivavTeleport& AddZevivavTeleport(mapped_const_string_ref label = {});
		SequenceWalkTo& AddWalkTo(mapped_const_string_ref label = {});

		// A door's way out of the level. A negative fade time takes the
		// constants' "EnterDoorFadeTime".
		SequenceEnterDoor& EnterDoor(mapped_const_string_ref level, mapped_const_string_ref entity, bool hideLoading,
			float fadeTime, mapped_const_string_ref label = {});
		SequenceGainAbility& GainAbility(mapped_const_string_ref ability, const fpVector2& podiumPosition,
			const EntityId& podiumEntity, const EntityId& linkedEntity, mapped_const_string_ref label = {});

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		template<class T>
		T& Add(const char* typeName, mapped_const_string_ref label);
	};
}
