/*
 * Checks what the player simulator does for the player at each step outside ordinary movement: the
 * carried object, the hook and its rope, the walk out of a door, the teleporter ride and the slip
 * effect. The tests spawn a player holding the components these need, write the starting situation
 * straight into components or level state, and call one simulator method. Results are read back
 * from the components, the level's sequence and audio lists, or test recorders. Several tests run
 * a table of rows against one player, so what a row leaves behind has to be cleared, or is
 * deliberately carried into the next row.
 */
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Definitions/RigidCharacterComponentDefinition.h"
#include "Game/Definitions/RopeComponentDefinition.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Sequences/SequenceExitDoor.h"
#include "Game/Sequences/SequenceWait.h"
#include "Game/Sequences/SequenceZevivavTeleport.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "PlayerSimulatorFixture.h"
#include "Support/RecordingCharacterAnimation.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::PlayerSimulatorTest;
		using test::TestLevelWorld;

		class PlayerUpkeepTest : public PlayerSimulatorTest
		{
		protected:
			// These tunings are the source of the numbers expected below. The two carry
			// multipliers differ, 0.5 and 0.75, so exchanging them would show. The teleporter's
			// 0.5 comes back as the ride's timer after its first step, and its 1.0 is the one
			// second for which the player is hidden.
			PlayerUpkeepTest()
			{
				level.constants.playerCarry.idleAnimation = InternString("carry_idle");
				level.constants.playerCarry.walkAnimation = InternString("carry_walk");
				level.constants.playerCarry.transitionTime = 0.25f;
				level.constants.playerCarry.walkSpeedMultiplier = 0.5f;
				level.constants.playerCarry.maxSpeedMultiplier = 0.75f;
				level.constants.zevivavTeleporter = {0.5f, 0.25f, 1.0f, InternString("teleport_flash")};
			}

			// The player with a rigid character (and a lamp) besides the rest.
			Character SpawnFullPlayer()
			{
				// The actor body gets the fixture's Bounds. Their centre lies 40 above the
				// entity's position, which is why tests below expect FloorTop - 40.
				auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
				const EntityDefinition& type = level.Define("ps_full_player",
					{{PhysicsComponent::ComponentTypeIndex, body}, {MovementComponent::ComponentTypeIndex, Walker()},
						{PlayerMovementComponent::ComponentTypeIndex, PlayerTuning()},
						{AttackComponent::ComponentTypeIndex, std::make_shared<AttackComponentDefinition>()},
						{HealthComponent::ComponentTypeIndex, std::make_shared<HealthComponentDefinition>()},
						{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()},
						{InterpolatedEntityComponent::ComponentTypeIndex, nullptr},
						{LightComponent::ComponentTypeIndex, std::make_shared<LightComponentDefinition>()},
						{RigidCharacterComponent::ComponentTypeIndex,
							std::make_shared<RigidCharacterComponentDefinition>()},
						{PlayerComponent::ComponentTypeIndex, nullptr}});
				Character c = Spawn(type, {900.0f, FloorTop}, true);
				component_ = c.entity->GetComponentIfPresent<PlayerComponent>();
				// The character is put in by hand, since the component is built from a blank
				// definition. The carry test dereferences it without a check and attaches the
				// crate to it.
				c.entity->GetComponentIfPresent<RigidCharacterComponent>()->character =
					std::make_shared<RigidCharacter>();
				return c;
			}

			// Spawns a flying hook with a 10 by 10 body centred on the position, since -5 + 10 =
			// 5. The hook is not yet the player's: a test must store its id in
			// PlayerComponent::hook before the simulator will find it.
			Entity& Hook(const fpVector2& position)
			{
				auto body = TestLevelWorld::Body(CollisionType::Projectile, 0, {-5.0f, -5.0f, 10.0f, 10.0f});
				EntityDefinition& type = level.Define("hook",
					{{PhysicsComponent::ComponentTypeIndex, body},
						{ProjectileComponent::ComponentTypeIndex, std::make_shared<ProjectileComponentDefinition>()},
						{RopeComponent::ComponentTypeIndex, std::make_shared<RopeComponentDefinition>()}});
				return level.Spawn(type, position);
			}

			// Adds an unfinished sequence at the back of the list. It stands for a running
			// cutscene until a test marks it done or clears the list.
			void AddWait()
			{
				auto wait = std::make_shared<SequenceWait>();
				wait->typeName = "Wait";
				level.Level().activeSequences.push_back(wait);
			}

			// Gives the player the hook and returns its weapon record. If refreshing the upgrades
			// made no record, an empty one is added and looked up again, so the result can be
			// dereferenced. It is a reference, so what a test writes to held and activeTime
			// reaches the simulator.
			AttackComponent::WeaponInfo& HookInfo()
			{
				Own("hook");
				Player().RefreshUpgrades();
				AttackComponent::WeaponInfo* info = Attack().FindWeaponInfo(InternString("hook"));
				if (info == nullptr)
				{
					Attack().weaponInfos[InternString("hook")] = {};
					info = Attack().FindWeaponInfo(InternString("hook"));
				}
				return *info;
			}
		};

		// Carrying hangs a named child on the player's character under "carry" and slows the
		// player. The carrying flag guards both ends: a second start is refused, and a stop
		// without a start touches nothing.
		TEST_F(PlayerUpkeepTest, CarryStartsOnceStopsOnceAndSwitchesAnimationsAtFour)
		{
			Character c = SpawnFullPlayer();
			RigidCharacter& body = *c.entity->GetComponentIfPresent<RigidCharacterComponent>()->character;
			ASSERT_TRUE(Player().StartCarry(InternString("arms"), InternString("crate"), InternString("carrying")));
			EXPECT_TRUE(Component().carrying);
			EXPECT_EQ(Component().walkSpeedMultiplier, 0.5f);
			EXPECT_EQ(Component().maxSpeedMultiplier, 0.75f);
			ASSERT_NE(body.FindAttachment("carry"), nullptr);
			EXPECT_STREQ(body.FindAttachment("carry")->child->name.c_str(), "crate");

			// A second start changes nothing: the crate stays.
			EXPECT_FALSE(Player().StartCarry(InternString("arms"), InternString("barrel"), InternString("other")));
			EXPECT_STREQ(body.FindAttachment("carry")->child->name.c_str(), "crate");
			EXPECT_EQ(Component().carryAnimationInput, InternString("carrying"));

			// The recorder is put on the child, not on the player's own character, because the
			// carried object's arms play the carry animations. It goes in after the start, so
			// requests made by the start are not recorded.
			auto animation = std::make_shared<test::RecordingCharacterAnimation>();
			body.attachments[0].child->animation = animation;
			struct Case
			{
				float speed;
				const char* played;
			};
			// Exactly 4 counts as walking; each animation starts once per change.
			const Case cases[] = {{3.9f, nullptr}, {4.0f, "carry_walk"}, {-6.0f, nullptr}, {3.0f, "carry_idle"},
				{0.0f, nullptr}};
			// The rows depend on their order, because the animation chosen by one row is what the
			// next is compared with. 3.9 leaves the idle animation, 4.0 changes to walking, -6 is
			// still walking because the sign is ignored, 3 changes back, and 0 changes nothing.
			for (const Case& k : cases)
			{
				// Emptied per row, so a size of 1 means a change made by this row.
				animation->requests.clear();
				c.physics->motion.velocity = {k.speed, 0.0f};
				Player().UpdateCarryAnimation();
				if (k.played == nullptr)
				{
					EXPECT_TRUE(animation->requests.empty()) << k.speed;
				}
				else
				{
					ASSERT_EQ(animation->requests.size(), 1u) << k.speed;
					EXPECT_EQ(animation->requests[0].parameters.animation, InternString(k.played));
					EXPECT_EQ(animation->requests[0].parameters.fadeInTime, 0.25f);
				}
			}

			// Stopping must undo all that the start set: the flag, the attachment, the multiplier
			// (back to 1) and the animation input.
			Player().StopCarry();
			EXPECT_FALSE(Component().carrying);
			EXPECT_EQ(body.FindAttachment("carry"), nullptr);
			EXPECT_EQ(Component().walkSpeedMultiplier, 1.0f);
			EXPECT_TRUE(Component().carryAnimationInput.empty());
			// Not carrying: nothing happens.
			body.Attach("carry", {}, std::make_shared<RigidCharacter>());
			// The attachment was made by hand while the flag is down. A stop that looked for the
			// attachment rather than the flag would remove it.
			Player().StopCarry();
			EXPECT_NE(body.FindAttachment("carry"), nullptr);
		}

		// The rope is rebuilt from its two ends at each update: the player first, the hook second.
		TEST_F(PlayerUpkeepTest, TheRopeAlwaysHasTwoPoints)
		{
			Character c = SpawnFullPlayer();
			Entity& hook = Hook({1300.0f, 1000.0f});
			RopeComponent& rope = *hook.GetComponentIfPresent<RopeComponent>();
			// Five stale points at {1, 1} show that the list is cut to two and that both ends are
			// written anew.
			rope.points.assign(5, fpVector2{1.0f, 1.0f});
			c.player->hook = hook.id;
			Player().UpdateHookRopeOrigin(1.0f);
			ASSERT_EQ(rope.points.size(), 2u);
			// No bone: the player's bounds centre.
			EXPECT_EQ(rope.points[0], (fpVector2{900.0f, FloorTop - 40.0f}));
			EXPECT_EQ(rope.points[1], (fpVector2{1300.0f, 1000.0f}));
		}

		// Letting go shows as the projectile's returning flag. Any one of three reasons is enough:
		// the button is not held, the hook is behind the player, or a sequence is running.
		TEST_F(PlayerUpkeepTest, HookIsLetGoBehindThePlayerOrDuringASequenceAndTheResetSoundsOnce)
		{
			Character c = SpawnFullPlayer();
			AttackComponent::WeaponInfo& info = HookInfo();
			struct Case
			{
				const char* what;
				fpVector2 hookAt;
				bool held;
				bool sequence;
				bool released;
			};
			// The hook was fired to the right.
			const Case cases[] = {
				{"held, ahead", {1300.0f, 1000.0f}, true, false, false},
				{"held, behind", {500.0f, 1000.0f}, true, false, true},
				{"let go", {1300.0f, 1000.0f}, false, false, true},
				{"held, in a sequence", {1300.0f, 1000.0f}, true, true, true},
			};
			// The player stands at x = 900 and fired along {1, 0}. A hook at 1300 is 400 ahead;
			// one at 500 is at -400 along that direction, so it counts as behind although the
			// button is held.
			for (const Case& k : cases)
			{
				Entity& hook = Hook(k.hookAt);
				c.player->hook = hook.id;
				c.player->hookDirection = {1.0f, 0.0f};
				info.held = k.held;
				level.Level().activeSequences.clear();
				if (k.sequence)
					AddWait();
				Player().UpdateHook();
				EXPECT_EQ(hook.GetComponentIfPresent<ProjectileComponent>()->returning, k.released) << k.what;
				// The row's sequence, hook id and entity are all removed, so the next row meets
				// one hook, and the reset part below starts with none.
				level.Level().activeSequences.clear();
				c.player->hook = 0;
				level.Remove(hook.id, 1);
			}

			// Counts over the whole request list, which this test does not empty, so the result is
			// a running total.
			auto resets = [this] {
				return std::count_if(level.Level().audioRequests.begin(), level.Level().audioRequests.end(),
					[](const LevelState::AudioRequest& r) { return r.cue == InternString("player_hook_reset"); });
			};
			// With time left on the hook no reset sounds. Once activeTime is 0 the first update
			// plays the cue, and the second must not repeat it, so the total stays at 1.
			info.activeTime = 0.5f;
			Player().UpdateHook();
			EXPECT_EQ(resets(), 0);
			info.activeTime = 0.0f;
			Player().UpdateHook();
			Player().UpdateHook();
			EXPECT_EQ(resets(), 1);
			EXPECT_EQ(level.Level().audioRequests.back().position, (fpVector2{900.0f, FloorTop - 40.0f}));
		}

		// The request's first value is the walking direction, the third the walking time and the
		// last the pending flag. The update turns a pending request into a sequence and, if
		// nothing stands before it, also runs it in the same call.
		TEST_F(PlayerUpkeepTest, ExitDoorWalkOfZeroEndsAtOnceTurningOnlyAPlayerFacingNeitherWay)
		{
			struct Case
			{
				fpVector2 facing;
				fpVector2 after;
			};
			const Case cases[] = {{{0.0f, -1.0f}, {1.0f, 0.0f}}, {{-1.0f, 0.0f}, {-1.0f, 0.0f}}};
			Character c = SpawnFullPlayer();
			for (const Case& k : cases)
			{
				// Without this the previous row's finished walk would stay at index 0 and the size
				// would not be 1.
				level.Level().activeSequences.clear();
				// A player facing {0, -1} has no left or right and is turned to the request's {1,
				// 0}. One facing {-1, 0} keeps it, although the request points the other way.
				c.entity->direction = k.facing;
				level.Level().exitDoorRequest = {1, 0, 0.0f, true};
				Player().UpdateExitDoorSequence(Dt);
				EXPECT_FALSE(level.Level().exitDoorRequest.pending);
				ASSERT_EQ(level.Level().activeSequences.size(), 1u);
				EXPECT_TRUE(level.Level().activeSequences[0]->done);
				EXPECT_EQ(c.entity->direction, k.after);
			}

			// A walk that stands behind another sequence waits; then it walks.
			level.Level().activeSequences.clear();
			AddWait();
			level.Level().exitDoorRequest = {-1, 0, 0.5f, true};
			Player().UpdateExitDoorSequence(Dt);
			// The wait holds index 0, so the new walk is at index 1; the cast relies on that
			// order. Its time is still the full 0.5, because a waiting walk does not count down.
			auto& walk = static_cast<SequenceExitDoor&>(*level.Level().activeSequences[1]);
			EXPECT_EQ(walk.walkTime, 0.5f);
			// The wait is marked done but left in the list: being done is enough to let the walk
			// behind it run. One step then takes Dt from its time and presses the move input to
			// the left.
			level.Level().activeSequences[0]->done = true;
			Player().UpdateExitDoorSequence(Dt);
			EXPECT_FLOAT_EQ(walk.walkTime, 0.5f - Dt);
			EXPECT_EQ(c.movement->moveInput, (iVector2{-1, 0}));
			EXPECT_FALSE(walk.done);
		}

		// The ride is a small state machine driven by a timer. Its first step puts the player on
		// the teleporter, and the visual effect gets the distance moved so the picture can make up
		// for the jump.
		TEST_F(PlayerUpkeepTest, TeleporterMovesThePlayerFirstAndHidesItOnlyAtTheEnd)
		{
			Character c = SpawnFullPlayer();
			SequenceZevivavTeleport& ride = level.collection->GetSequenceSimulator().AddZevivavTeleport();
			ride.teleporterPosition = {300.0f, 600.0f};
			Player().UpdateTeleportSequence(Dt);
			EXPECT_EQ(c.entity->position, (fpVector2{300.0f, 600.0f}));
			ASSERT_EQ(level.visualEffect->offsets.size(), 1u);
			// The offset is old position minus new: 900 - 300 = 600 across and FloorTop - 600
			// down.
			EXPECT_EQ(level.visualEffect->offsets[0].offset, (fpVector2{600.0f, FloorTop - 600.0f}));
			EXPECT_EQ(ride.state, 1);
			EXPECT_EQ(ride.timer, 0.5f);

			int hiddenSteps = 0;
			int steps = 0;
			// The limit of 200 steps keeps a ride that does not end from hanging the test; the
			// check after the loop then reports it.
			while (!ride.done && steps < 200)
			{
				// Lowered before each step, so the count holds just the steps in which the
				// simulator raised it again.
				Player().hidePlayer = false;
				Player().UpdateTeleportSequence(0.05f);
				hiddenSteps += Player().hidePlayer ? 1 : 0;
				++steps;
				if (ride.state < 3)
				{
					EXPECT_FALSE(Player().hidePlayer);
				}
			}
			EXPECT_TRUE(ride.done);
			// Hidden through "EndDelay" (1 s of 0.05 s steps) and the final step.
			EXPECT_NEAR(hiddenSteps, 21, 1);
			// One flash for the whole ride, however many steps its states last.
			ASSERT_EQ(level.birth->spawns.size(), 1u);
			EXPECT_EQ(level.birth->spawns[0].type, "teleport_flash");
		}

		// The larger part of the offset picks the effect, and a tie goes to vertical: 30 against
		// 30 is vertical, 31 against 30 horizontal. Being hurt, or lacking the upgrade, shows
		// nothing.
		TEST_F(PlayerUpkeepTest, SlipEffectShowsOnlyWithReflexesAndWithoutHurt)
		{
			Character c = SpawnFullPlayer();
			struct Case
			{
				fpVector2 offset;
				bool hurt;
				bool owned;
				const char* effect;
			};
			const Case cases[] = {
				{{30.0f, -30.0f}, false, true, "wenla_slip_vertical"},
				{{31.0f, -30.0f}, false, true, "wenla_slip_horizontal"},
				{{0.0f, -50.0f}, false, true, "wenla_slip_vertical"},
				{{40.0f, 0.0f}, true, true, nullptr},
				{{40.0f, 0.0f}, false, false, nullptr},
			};
			for (const Case& k : cases)
			{
				level.birth->spawns.clear();
				if (k.owned)
					Own("lamp.lightning_reflexes");
				else
					Lose("lamp.lightning_reflexes");
				// Offsets are measured from the entity's position, not from the centre of its
				// bounds. From the centre, 40 higher, {30, -30} would be {30, 10} and give the
				// horizontal effect.
				const fpVector2 point = c.entity->position + k.offset;
				Player().ShowSlipEffect(k.hurt, point);
				if (k.effect == nullptr)
				{
					EXPECT_TRUE(level.birth->spawns.empty());
				}
				else
				{
					ASSERT_EQ(level.birth->spawns.size(), 1u);
					EXPECT_EQ(level.birth->spawns[0].type, k.effect);
					EXPECT_EQ(level.birth->spawns[0].position, point);
				}
			}
		}
	}
}
