// The buddy's offers to talk: other parts offer a conversation by id, most of
// them every update while the reason lasts; the first one not heard yet is
// accepted, and after a short hesitation the player is prompted to talk.

#include "Game/Simulators/Story/ConversationSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Input/InputHandler.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/TutorialSimulator.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/State/Persistent.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		constexpr const char* TalkAction = "talk_to_buddy";

		bool OnGround(const Entity* player)
		{
			// A null player, or one without a MovementComponent, counts as not on the ground.
			// TalkToBuddy relies on this: once the test has passed, it uses its player pointer
			// without checking it again.
			const MovementComponent* movement = player ? player->GetComponentIfPresent<MovementComponent>() : nullptr;
			return movement && movement->onGround;
		}
	}

	void ConversationSimulator::OfferBuddyConversation(
		mapped_const_string_ref conversation, EntityId entity, bool force)
	{
		// Force bypasses only this boss bar test; the duplicate test below applies to forced
		// offers too.
		if (!force && collection.GetBossSimulator().bossBarVisible)
			return;
		// Offers are compared by conversation alone, so when two offers name the same one with
		// different entities, the entity of the first is kept.
		const bool queued = std::any_of(offerQueue.begin(), offerQueue.end(),
			[&](const BuddyConversationOffer& offer) { return offer.conversation == conversation; });
		if (!queued)
			offerQueue.push_back({conversation, entity});
	}

	void ConversationSimulator::UpdateBuddyOffers(float frameTime)
	{
		// Availability has to be earned again in each update: only a matching offer in this
		// update's queue sets it back to true. When the offerer stops repeating itself, the prompt
		// ends and TalkToBuddy refuses.
		offerAvailable = false;
		Entity* player = world.levelState.entitySystem.GetComponent<Entity>(world.levelState.playerId);
		if (!offerQueue.empty())
		{
			const Constants* constants = Constants::Current;
			const PhysicsComponent* body = player ? player->GetComponentIfPresent<PhysicsComponent>() : nullptr;
			// A player without a physics body counts as standing still. While any of these tests
			// fails, the queue is still emptied below, so an offer made meanwhile counts only if
			// it is made again later.
			const bool ready = constants && world.persistent->upgrades.HasUpgrade(constants->playerBuddyUpgrade) &&
				!collection.IsInCutscene() && !(body && body->IsMoving()) &&
				!collection.GetLiquidSimulator().IsAnyLiquidFlowing();
			if (ready)
			{
				const ConversationHistory& heard = world.persistent->conversationHistory;
				for (const BuddyConversationOffer& offer : offerQueue)
				{
					if (heard.Contains(offer.conversation))
						continue;
					// One offer is held at a time. With A already heard and B and C new, a queue
					// of A, B, C accepts B; C is dropped with the queue and can be accepted only
					// once B has been started or discarded.
					if (offeredConversation.empty())
					{
						offeredConversation = offer.conversation;
						offeredEntity = offer.entity;
						offerAvailable = true;
						// The hesitation starts on acceptance only. Renewals take the branch below
						// and leave the countdown alone, otherwise an offer repeated every update
						// would never reach its prompt.
						hesitateCountdown = constants->buddyConversationHesitateTime;
					}
					else if (offer.conversation == offeredConversation)
						offerAvailable = true;
				}
			}
			offerQueue.clear();
		}
		// An offered conversation heard in the meantime (the tools screen's
		// reminder) can never become available again: drop it with its entity,
		// so that later offers are taken again.
		if (!offeredConversation.empty() && !offerAvailable &&
			world.persistent->conversationHistory.Contains(offeredConversation))
		{
			offeredConversation = mapped_const_string_ref();
			offeredEntity = 0;
			hesitateCountdown = 0.0f;
		}

		// Counting down and prompting exclude each other within one update. With 0.01 s left and a
		// frame of 0.016 s the countdown ends at -0.006, and the prompt comes in the next update
		// at the earliest. The countdown also runs on while the offer is not being renewed.
		if (hesitateCountdown > 0.0f)
			hesitateCountdown -= frameTime;
		else if (offerAvailable && player && OnGround(player) && !collection.GetPlayerSimulator().IsInputBlocked())
			collection.GetTutorialSimulator().ShowIndicator(*player, InternString(TalkAction), 0);
	}

	bool ConversationSimulator::TalkToBuddy(UserInput& input)
	{
		Entity* player = world.levelState.entitySystem.GetComponent<Entity>(world.levelState.playerId);
		if (!offerAvailable || hesitateCountdown > 0.0f || collection.IsInCutscene() || !OnGround(player) ||
			!InputHandler::WasActionPressed(input, TalkAction))
			return false;
		// The press is consumed only after every test has passed, so a refused press stays in the
		// input for other handlers.
		InputHandler::ConsumeActionPressed(input, TalkAction);
		if (PhysicsComponent* body = player->GetComponentIfPresent<PhysicsComponent>())
		{
			PhysicsSimulator& physics = collection.GetPhysicsSimulator();
			physics.SetAcceleration(fpVector2{0.0f, 0.0f}, *body);
			physics.SetVelocity(fpVector2{0.0f, 0.0f}, *body);
		}
		// The conversation must be started before the id is cleared, as the id is read from the
		// same field. Clearing it lets UpdateBuddyOffers accept another offer; offeredEntity keeps
		// its value until that acceptance overwrites it.
		StartConversation(offeredConversation, false);
		offeredConversation = mapped_const_string_ref();
		hesitateCountdown = 0.0f;
		offerAvailable = false;
		return true;
	}
}
