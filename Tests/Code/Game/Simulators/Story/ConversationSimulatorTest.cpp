/*
 * Checks how offers of buddy conversations enter the simulator's queue: a conversation already
 * waiting is not queued again, and a visible boss bar turns offers away unless the call insists.
 */
#include "Game/Simulators/Story/ConversationSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Game/Simulators/Combat/BossSimulator.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using ConversationSimulatorTest = test::SimulatorTestWorld;

		TEST_F(ConversationSimulatorTest, BuddyOffersQueueOnceAndWaitForTheBossFight)
		{
			ConversationSimulator& conversations = Collection().GetConversationSimulator();
			const mapped_const_string_ref light = InternString("need_light_talk");
			const mapped_const_string_ref full = InternString("inventory_full_talk");

			// Offered again every update while the reason lasts: queued once.
			conversations.OfferBuddyConversation(light, 0, false);
			// The conversation name alone marks a duplicate: this offer carries entity 7, yet the
			// waiting entry keeps entity 0.
			conversations.OfferBuddyConversation(light, 7, false);
			conversations.OfferBuddyConversation(full, 3, false);
			ASSERT_EQ(conversations.offerQueue.size(), 2u);
			EXPECT_EQ(conversations.offerQueue[0].conversation, light);
			EXPECT_EQ(conversations.offerQueue[0].entity, 0u);
			EXPECT_EQ(conversations.offerQueue[1].entity, 3u);

			conversations.offerQueue.clear();
			Collection().GetBossSimulator().bossBarVisible = true;
			conversations.OfferBuddyConversation(light, 0, false);
			EXPECT_TRUE(conversations.offerQueue.empty());
			// Passing true gets past the visible boss bar; the same offer with false left the
			// queue empty.
			conversations.OfferBuddyConversation(light, 0, true);
			EXPECT_EQ(conversations.offerQueue.size(), 1u);
		}
	}
}
