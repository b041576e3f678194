#include "Game/Simulators/Story/ConversationSimulator.h"

#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <algorithm>

namespace vek
{
	void ConversationSimulator::OfferBuddyConversation(
		mapped_const_string_ref conversation, EntityId entity, bool force)
	{
		if (!force && collection.GetBossSimulator().bossBarVisible)
			return;
		const bool queued = std::any_of(offerQueue.begin(), offerQueue.end(),
			[&](const BuddyConversationOffer& offer) { return offer.conversation == conversation; });
		if (!queued)
			offerQueue.push_back({conversation, entity});
	}
}
