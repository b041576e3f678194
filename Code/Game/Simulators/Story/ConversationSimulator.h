#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"

#include <vector>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;
	struct UserInput;

	// Runs conversations. Built with the collection and the world, which it keeps; the
	// calls that the collection and the game make are virtual and change nothing until
	// the simulation itself is written, so that tests can put recording stand-ins in
	// its place.
	class ConversationSimulator
	{
	public:
		ConversationSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world)
		{}
		virtual ~ConversationSimulator() = default;
		ConversationSimulator(const ConversationSimulator&) = delete;
		ConversationSimulator& operator=(const ConversationSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// The game offers it every input that reached it; the result is not used.
		virtual bool HandleInput(UserInput& /*input*/) { return false; }
		// The running conversation; empty while none runs (no quick save
		// meanwhile).
		virtual mapped_const_string_ref FindRunningConversation() const { return mapped_const_string_ref(); }
		virtual bool IsAutoStart(mapped_const_string_ref /*conversation*/) { return false; }
		// The conversation has something new on offer that characters
		// advertise; false for a conversation that does not exist.
		virtual bool IsConversationAdvertised(mapped_const_string_ref /*conversation*/) const { return false; }
		virtual bool IsConversationRunning() const { return false; }
		virtual void StartConversation(mapped_const_string_ref /*conversation*/) {}

		struct BuddyConversationOffer
		{
			mapped_const_string_ref conversation;
			// The entity the offer is about; 0 for none.
			EntityId entity = 0;
		};
		// Queues the buddy's offer to talk. Unless forced, an offer made while
		// a boss fight shows its health bar is dropped. Offerers repeat their
		// offer every update while the reason lasts, so a conversation already
		// queued is not queued again.
		virtual void OfferBuddyConversation(mapped_const_string_ref conversation, EntityId entity, bool force);

		// Filled between updates, emptied by every update.
		std::vector<BuddyConversationOffer> offerQueue;

		// Roaming asks it: an actor taking part in the running conversation
		// stays where it is. None so far.
		virtual bool IsActorInConversation(EntityId /*actor*/) const { return false; }
		// The buddy's offer as the player code steers the buddy by it: an
		// offer stands (set only in an update that saw it offered again), the
		// seconds of hesitation before the player is prompted, the entity the
		// accepted offer is about (0 for none), and the offered conversation
		// running.
		bool offerAvailable = false;
		float hesitateCountdown = 0.0f;
		EntityId offeredEntity = 0;
		bool buddyConversationInProgress = false;
		// Of the running conversation (both false while none runs): it is the
		// offered buddy conversation; "player_buddy" speaks in it.
		bool runningBuddyConversation = false;
		bool runningBuddyParticipates = false;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
