/*
 * Checks how the player simulator steers the buddy and pings for a waiting offer. The tests set
 * conversation flags, the ping timer and the player's motion by hand, then call UpdateBuddy or
 * OnConversationChanged and read the pings, the recorded wisp calls and the wisp's own fields.
 * Both calls work on the same buddyOffset, but UpdateBuddy moves it to another side only while the
 * player moves, whereas OnConversationChanged takes the facing as it is. The last test plays a
 * whole offer and conversation over 600 steps, beside a light simulator, and pins the result as
 * one checksum.
 */
#include "Common/Shared/Crc32.h"
#include "Game/Simulators/Presentation/LightSimulator.h"
#include "PlayerBuddyFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Bounds are relative to the position, so their offset has to be added: bounds with x -10
		// and width 20 put the centre on the position itself.
		fpVector2 CentreOf(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
				entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
		}

		TEST_F(PlayerBuddyTest, WaitingOfferPingsAtThePlayerOncePerDelayKeepingTheOvershoot)
		{
			Character player = SpawnPlayer();
			SpawnBuddy();
			OfferWaiting();
			// The timer is a quarter of a second past zero. The next delay is added to it instead
			// of replacing it, so the new value is PingDelay - 0.25 and late updates do not make
			// the pings drift.
			Player().buddyPingTimer = -0.25f;
			Player().UpdateBuddy();

			ASSERT_EQ(Pings().size(), 1u);
			const fpVector2 centre = CentreOf(*player.entity);
			EXPECT_FLOAT_EQ(Pings()[0].x, centre.x);
			EXPECT_FLOAT_EQ(Pings()[0].y, centre.y);
			EXPECT_FLOAT_EQ(Player().buddyPingTimer, PingDelay - 0.25f);
			const EntityId ping = Player().buddyPingEffect;
			ASSERT_NE(ping, 0u);

			// While it lasts the ping follows the player; no second one.
			player.entity->position.x += 30.0f;
			// The timer has expired again, so only the ping that still exists can hold back a
			// second one.
			Player().buddyPingTimer = -1.0f;
			Player().UpdateBuddy();
			EXPECT_EQ(Pings().size(), 1u);
			EXPECT_FLOAT_EQ(level.Entities().GetComponent<Entity>(ping)->position.x, centre.x + 30.0f);

			// Gone: forgotten on the next step, and a new one only once the
			// timer has run out.
			level.Entities().RemoveEntity(ping);
			// UpdateBuddy clears the id of a vanished ping but does not count the timer down, so
			// the second call below finds 0.5 as well and stays silent. Exactly zero counts as run
			// out, and with no overshoot the timer then gets the full PingDelay.
			Player().buddyPingTimer = 0.5f;
			Player().UpdateBuddy();
			EXPECT_EQ(Player().buddyPingEffect, 0u);
			Player().UpdateBuddy();
			EXPECT_EQ(Pings().size(), 1u);
			Player().buddyPingTimer = 0.0f;
			Player().UpdateBuddy();
			EXPECT_EQ(Pings().size(), 2u);
			EXPECT_FLOAT_EQ(Player().buddyPingTimer, PingDelay);
		}

		TEST_F(PlayerBuddyTest, NoNewPingInTheAirWhileAnExistingOneStillFollows)
		{
			Character player = SpawnPlayer();
			SpawnBuddy();
			OfferWaiting();
			player.movement->onGround = false;
			// Timer and offer are both ready here, which leaves being off the ground as the one
			// reason for no ping.
			Player().buddyPingTimer = -0.1f;
			Player().UpdateBuddy();
			EXPECT_TRUE(Pings().empty());

			player.movement->onGround = true;
			Player().UpdateBuddy();
			ASSERT_EQ(Pings().size(), 1u);
			// Leaving the ground blocks only the creation of a ping; one that exists goes on
			// following the centre of the player.
			player.movement->onGround = false;
			player.entity->position.x += 50.0f;
			Player().UpdateBuddy();
			EXPECT_FLOAT_EQ(level.Entities().GetComponent<Entity>(Player().buddyPingEffect)->position.x,
				CentreOf(*player.entity).x);
		}

		TEST_F(PlayerBuddyTest, NoPingWhileTheOfferHesitatesOrAConversationOrSequenceRuns)
		{
			SpawnPlayer();
			SpawnBuddy();
			struct Case
			{
				const char* name;
				bool offer;
				float hesitate;
				bool conversation;
			};
			// Each row spoils one condition while the timer is expired. The pings are not cleared
			// between rows, so one made by an earlier row would fail the later rows too.
			const Case cases[] = {
				{"no offer", false, 0.0f, false},
				{"still hesitating", true, 0.1f, false},
				{"a conversation runs", true, 0.0f, true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				Conversations().offerAvailable = c.offer;
				Conversations().hesitateCountdown = c.hesitate;
				Conversations().active = c.conversation;
				Player().buddyPingTimer = -1.0f;
				Player().UpdateBuddy();
				EXPECT_TRUE(Pings().empty());
			}
		}

		TEST_F(PlayerBuddyTest, OutsideConversationsTheBuddyFliesIntoThePlayerAndVanishes)
		{
			Character player = SpawnPlayer();
			WispMovementComponent& wisp = SpawnBuddy();
			wisp.state = WispState::Idle;
			Player().UpdateBuddy();
			const std::string buddy = std::to_string(level.Level().buddyId);
			// The exact list pins the order within a single update: aim, disappear, then aim
			// again.
			const std::string target = "target " + buddy + " " + std::to_string(player.entity->id);
			// Hidden, then kept aimed at the player once gone.
			EXPECT_EQ(Wisps().calls, (std::vector<std::string>{target, "disappear " + buddy, target}));
			EXPECT_EQ(wisp.state, WispState::Gone);
		}

		TEST_F(PlayerBuddyTest, InAConversationTheBuddyAppearsAndTakesItsPlace)
		{
			Character player = SpawnPlayer();
			WispMovementComponent& wisp = SpawnBuddy();
			const Entity& talker = level.Spawn(level.Define("pb_talker", {}), {300.0f, 1400.0f});

			// Speaking in a plain conversation: beside the player.
			Conversations().active = true;
			// Only participation is set, not runningBuddyConversation, so the closer offset of 60
			// across and 90 up applies. It is measured from the player's position, while the wisp
			// appears at the player's centre.
			Conversations().runningBuddyParticipates = true;
			Player().OnConversationChanged();
			EXPECT_EQ(wisp.state, WispState::Appearing);
			ASSERT_EQ(Wisps().appearedAt.size(), 1u);
			EXPECT_FLOAT_EQ(Wisps().appearedAt[0].x, CentreOf(*player.entity).x);
			EXPECT_EQ(wisp.targetEntity, 0u);
			EXPECT_EQ(wisp.approachMode, 1);
			EXPECT_FLOAT_EQ(wisp.targetPoint.x, player.entity->position.x + 60.0f);
			EXPECT_FLOAT_EQ(wisp.targetPoint.y, player.entity->position.y - 90.0f);

			// An offer about an entity sends it there.
			Conversations().offeredEntity = talker.id;
			// A known offered entity wins over the place beside the player: targetEntity becomes
			// its id where it was 0 before.
			Player().UpdateBuddy();
			EXPECT_EQ(wisp.targetEntity, talker.id);
			EXPECT_EQ(wisp.approachMode, 1);

			// The running conversation over, the offer still engages it.
			Conversations().active = false;
			Conversations().runningBuddyParticipates = false;
			// This flag alone has to keep the wisp engaged. That "appear at" is still the last
			// recorded call shows that the update neither hid the wisp nor aimed it back at the
			// player.
			Conversations().buddyConversationInProgress = true;
			Player().UpdateBuddy();
			EXPECT_EQ(wisp.state, WispState::Appearing);
			EXPECT_EQ(wisp.targetEntity, talker.id);
			EXPECT_EQ(Wisps().calls.back(), "appear at");
		}

		TEST_F(PlayerBuddyTest, TheOffsetDependsOnTheConversationAndTheFacing)
		{
			Character player = SpawnPlayer();
			SpawnBuddy();
			struct Case
			{
				bool buddyConversation;
				float facing;
				fpVector2 offset;
			};
			// The facing mirrors x only. A buddy conversation puts the wisp further out and lower,
			// 110 and -40 against 60 and -90.
			const Case cases[] = {
				{false, 1.0f, {60.0f, -90.0f}},
				{false, -1.0f, {-60.0f, -90.0f}},
				{true, 1.0f, {110.0f, -40.0f}},
				{true, -1.0f, {-110.0f, -40.0f}},
			};
			Conversations().active = true;
			for (const Case& c : cases)
			{
				SCOPED_TRACE(testing::Message() << c.buddyConversation << " " << c.facing);
				Conversations().runningBuddyConversation = c.buddyConversation;
				player.entity->direction = {c.facing, 0.0f};
				Player().OnConversationChanged();
				EXPECT_FLOAT_EQ(Player().buddyOffset.x, c.offset.x);
				EXPECT_FLOAT_EQ(Player().buddyOffset.y, c.offset.y);
			}
		}

		TEST_F(PlayerBuddyTest, AStandingPlayerKeepsTheBuddysSide)
		{
			Character player = SpawnPlayer();
			SpawnBuddy();
			Conversations().active = true;
			Conversations().runningBuddyParticipates = true;
			// The side changes only with movement: 120 to the right gives +60, a turn at speed 0
			// keeps +60, and -120 gives -60. Without this rule the buddy would swing across
			// whenever a standing player turns.
			player.physics->motion.velocity.x = 120.0f;
			Player().UpdateBuddy();
			EXPECT_FLOAT_EQ(Player().buddyOffset.x, 60.0f);

			// Turning about without moving leaves it where it is.
			player.physics->motion.velocity.x = 0.0f;
			player.entity->direction = {-1.0f, 0.0f};
			Player().UpdateBuddy();
			EXPECT_FLOAT_EQ(Player().buddyOffset.x, 60.0f);
			player.physics->motion.velocity.x = -120.0f;
			Player().UpdateBuddy();
			EXPECT_FLOAT_EQ(Player().buddyOffset.x, -60.0f);
		}

		TEST_F(PlayerBuddyTest, NothingHappensWithoutABuddyOrWhileAScriptHoldsIt)
		{
			SpawnPlayer();
			OfferWaiting();
			// An expired timer and a waiting offer would make a ping due, so the empty lists at
			// the end come from the missing or held buddy.
			Player().buddyPingTimer = -1.0f;
			// No buddy entity at all.
			Player().UpdateBuddy();
			// A buddy id without a wisp.
			level.Level().buddyId = level.Spawn(level.Define("pb_plain", {}), {0.0f, 0.0f}).id;
			Player().UpdateBuddy();
			// A wisp that a level script holds.
			WispMovementComponent& wisp = SpawnBuddy();
			wisp.state = WispState::Idle;
			Scripts().buddyScripted = true;
			Player().UpdateBuddy();
			EXPECT_TRUE(Wisps().calls.empty());
			EXPECT_TRUE(Pings().empty());
			EXPECT_EQ(wisp.state, WispState::Idle);
		}

		// Ten seconds around a player walking to and fro: a buddy offer
		// waiting (pinging), its conversation running, then ended, and a lamp
		// of its own switched on and off. Every step's buddy place and state,
		// ping id and timer and the light's level go into one CRC-32.
		TEST_F(PlayerBuddyTest, WaitingTalkingAndEndingGiveThePinnedTrace)
		{
			Character player = SpawnPlayer(600.0f);
			WispMovementComponent& wisp = SpawnBuddy();
			auto lampType = std::make_shared<LightComponentDefinition>();
			lampType->dieDownTime = 1.5f;
			LightComponent& lamp =
				*level.Spawn(level.Define("pb_lamp", {{LightComponent::ComponentTypeIndex, lampType}}), {700.0f, 1300.0f})
					 .GetComponentIfPresent<LightComponent>();
			lamp.radius = 0.0f;
			level.constants.lightUpSpeed = 0.8f;
			LightSimulator lights{*level.collection, *level.world};
			level.FillUpdateList();

			std::vector<uint8_t> record;
			// Values go in as raw bytes, so the checksum depends on their order, their type's
			// width and the exact bits of each float. Reordering the add calls or changing a
			// field's type changes it without any change in behaviour.
			const auto add = [&record](const auto& value) {
				const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
				record.insert(record.end(), bytes, bytes + sizeof(value));
			};
			for (int step = 0; step < 600; ++step)
			{
				// Walking right, standing, walking left, standing.
				const float speed = step % 200 < 80 ? 150.0f : (step % 200 < 100 ? 0.0f : (step % 200 < 180 ? -150.0f : 0.0f));
				player.physics->motion.velocity.x = speed;
				// The facing is left alone while standing, so the player keeps looking the way it
				// last walked.
				if (speed != 0.0f)
					player.entity->direction = {speed > 0.0f ? 1.0f : -1.0f, 0.0f};
				// No movement step runs here, so the position is advanced by hand. 80 steps each
				// way at equal speed bring the player back to the start of every 200-step round,
				// up to rounding.
				player.entity->position.x += speed * Dt;

				if (step == 60)
					OfferWaiting();
				if (step == 260)
				{
					Conversations().offerAvailable = false;
					Conversations().active = true;
					Conversations().buddyConversationInProgress = true;
					Conversations().runningBuddyConversation = true;
					Conversations().runningBuddyParticipates = true;
					// Fired after the flags are set, so that whatever reacts to the event reads
					// the new conversation state; the end at step 420 keeps the same order.
					GameEvents::ConversationStartedEvent.Fire();
				}
				if (step == 420)
				{
					Conversations().active = false;
					Conversations().buddyConversationInProgress = false;
					Conversations().runningBuddyConversation = false;
					Conversations().runningBuddyParticipates = false;
					GameEvents::ConversationEndedEvent.Fire();
				}
				// The first ping's effect ends; the next waits for the delay.
				if (step == 200 && Player().buddyPingEffect != 0)
					level.Entities().RemoveEntity(Player().buddyPingEffect);
				// Switches at steps 45, 135, 225 and so on up to 585, seven times in all.
				if (step % 90 == 45)
					lamp.on = !lamp.on;

				// UpdateBuddy leaves the countdown to its caller. Stopping at or below zero keeps
				// the overshoot under one step while no ping is due.
				if (Player().buddyPingTimer > 0.0f)
					Player().buddyPingTimer -= Dt;
				Player().UpdateBuddy();
				lamp.rotation = float(step) * 0.01f;
				lights.RecordRotations();
				lights.UpdateLevels(Dt);

				add(wisp.owner->position.x);
				add(wisp.owner->position.y);
				add(static_cast<int32_t>(wisp.state));
				add(wisp.targetEntity);
				add(wisp.targetPoint.x);
				add(wisp.targetPoint.y);
				add(wisp.approachMode);
				add(Player().buddyPingEffect);
				add(Player().buddyPingTimer);
				add(lamp.radius);
				add(lamp.strength);
				add(lamp.previousRotation);
			}
			// One ping belongs to the offer of step 60, the other follows the removal at step 200
			// and must come before the offer ends at step 260.
			EXPECT_EQ(Pings().size(), 2u);
			EXPECT_EQ(ComputeCrc32(record.data(), record.size()), 0xC3A257FDu);
		}
	}
}
