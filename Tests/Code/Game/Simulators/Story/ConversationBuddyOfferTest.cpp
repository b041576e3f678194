/*
 * Covers the life of a buddy conversation offer, from the queue to the prompt to the talk itself.
 * Tests queue offers by name and then Tick, because the simulator takes up a queued offer during
 * an update and not in the call. A button press goes through HandleInput separately and starts the
 * talk only after the prompt has come up. The fixture grants the buddy upgrade and a half-second
 * hesitation, and the expected tick counts depend on both.
 */
#include "Code/Game/Simulators/Story/StoryTestWorld.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class ConversationBuddyOfferTest : public test::StoryTestWorld
		{
		protected:
			ConversationBuddyOfferTest()
			{
				LoadConversations(R"(<Conversation Name="b_light"><Speak Speaker="player" Text="dark"/></Conversation>
					<Conversation Name="b_full"><Speak Speaker="player" Text="full"/></Conversation>
					<Conversation Name="b_cogs"><Speak Speaker="player" Text="cogs"/></Conversation>)");
				game_.constants.playerBuddyUpgrade = N("st_buddy");
				game_.constants.buddyConversationHesitateTime = 0.5f;
				State().upgrades.SetTier(N("st_buddy"), 1, true);
				player_ = &Player();
			}
			void Offer(const char* conversation, EntityId entity = 0, bool force = false)
			{
				Talk().OfferBuddyConversation(N(conversation), entity, force);
			}
			bool Press()
			{
				// A fresh input holds just this one action, so no press carries over from an
				// earlier call.
				UserInput input;
				InputHandler::FindOrAddAction(input, "talk_to_buddy").flags |= ActionPressed;
				return Talk().HandleInput(input);
			}
			std::size_t Prompts() const { return tutorial_->shown.size(); }

			Entity* player_ = nullptr;
		};

		TEST_F(ConversationBuddyOfferTest, ABossFightDropsOffersUnlessForced)
		{
			// With the bar up, an unforced offer is refused in the call itself: the queue is
			// already empty before any Tick.
			Collection().GetBossSimulator().bossBarVisible = true;
			Offer("b_light");
			EXPECT_TRUE(Talk().offerQueue.empty());
			Offer("b_light", 0, true);
			Tick();
			EXPECT_EQ(Talk().offeredConversation, N("b_light"));
			EXPECT_TRUE(Talk().offerAvailable);
		}

		TEST_F(ConversationBuddyOfferTest, ThePromptWaitsForTheHesitationARenewedOfferAndTheGround)
		{
			Offer("b_light", 9);
			Tick(0.25f);
			EXPECT_EQ(Talk().offeredEntity, 9u);
			EXPECT_EQ(Prompts(), 0u);
			// Pressing during the hesitation does nothing.
			EXPECT_FALSE(Press());
			// Renewals pass entity 0, yet the 9 of the first offer survives to the end of the
			// test, so a renewal does not replace the entity.
			Offer("b_light");
			Tick(0.25f);
			EXPECT_EQ(Prompts(), 0u);
			// Hesitation over, but no renewed offer in this update.
			Tick(0.25f);
			EXPECT_FALSE(Talk().offerAvailable);
			EXPECT_EQ(Prompts(), 0u);
			EXPECT_FALSE(Press());
			// Renewed, but in the air.
			player_->GetComponentIfPresent<MovementComponent>()->onGround = false;
			Offer("b_light");
			Tick(0.25f);
			EXPECT_EQ(Prompts(), 0u);
			player_->GetComponentIfPresent<MovementComponent>()->onGround = true;
			Offer("b_light");
			Tick(0.25f);
			ASSERT_EQ(Prompts(), 1u);
			EXPECT_EQ(tutorial_->shown[0], (std::pair<std::string, std::int32_t>{"talk_to_buddy", 0}));

			// The talk: the player stops and the buddy conversation starts.
			Body(*player_).motion.velocity = {30.0f, 5.0f};
			EXPECT_TRUE(Press());
			EXPECT_EQ(Body(*player_).motion.velocity.x, 0.0f);
			EXPECT_EQ(Talk().FindRunningConversation(), N("b_light"));
			EXPECT_TRUE(Talk().FindRunningSequence()->cameraFollow);
			EXPECT_TRUE(Talk().buddyConversationInProgress);
			EXPECT_TRUE(Talk().offeredConversation.empty());
			EXPECT_EQ(Talk().offeredEntity, 9u);
			// Heard now: never offered again.
			Offer("b_light");
			Tick();
			EXPECT_TRUE(Talk().offeredConversation.empty());
		}

		TEST_F(ConversationBuddyOfferTest, OfHeardAndCompetingOffersOnlyTheFirstNewOneIsTaken)
		{
			// b_cogs is already heard, so it is passed over and b_full becomes the first new offer
			// although it was queued second.
			State().conversationHistory.Add(N("b_cogs"));
			Offer("b_cogs");
			Offer("b_full", 4);
			Offer("b_light", 5);
			Tick();
			EXPECT_EQ(Talk().offeredConversation, N("b_full"));
			EXPECT_EQ(Talk().offeredEntity, 4u);
			// An offer of another conversation neither replaces the held one nor counts as its
			// renewal, so offerAvailable drops to false.
			Offer("b_light");
			Tick();
			EXPECT_EQ(Talk().offeredConversation, N("b_full"));
			EXPECT_FALSE(Talk().offerAvailable);
		}

		TEST_F(ConversationBuddyOfferTest, AnOfferHeardBeforeItStartsGivesWayToLaterOffers)
		{
			Offer("b_cogs", 3);
			Tick();
			EXPECT_EQ(Talk().offeredConversation, N("b_cogs"));
			// The tools screen marks the reminder heard.
			State().conversationHistory.Add(N("b_cogs"));
			// Offering a heard conversation again clears the held name and its entity, which
			// leaves room for b_full in the next update.
			Offer("b_cogs");
			Tick();
			EXPECT_TRUE(Talk().offeredConversation.empty());
			EXPECT_EQ(Talk().offeredEntity, 0u);
			Offer("b_full");
			Tick();
			EXPECT_EQ(Talk().offeredConversation, N("b_full"));
		}

		TEST_F(ConversationBuddyOfferTest, NoOfferIsTakenWithoutTheBuddyOrWhileThePlayerIsPushed)
		{
			// A pending velocity counts as being pushed. The update still empties the queue, so
			// the refused offer cannot return once the push is over.
			Body(*player_).motion.pendingVelocity = {0.0f, -100.0f};
			Offer("b_light");
			Tick();
			EXPECT_TRUE(Talk().offeredConversation.empty());
			EXPECT_TRUE(Talk().offerQueue.empty());
			// The push is removed first, so that the missing upgrade is the one reason left for
			// the second refusal.
			Body(*player_).motion.pendingVelocity = {0.0f, 0.0f};
			State().upgrades.SetTier(N("st_buddy"), 0, true);
			Offer("b_light");
			Tick();
			EXPECT_TRUE(Talk().offeredConversation.empty());
		}
	}
}
