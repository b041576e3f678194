/*
 * Checks the movement pass that runs after the physics: speed caps, the remembered run speed,
 * ledge events, the player's speed history and the animation inputs. The physics itself is not
 * stepped, so velocities and flags such as onGround are written by hand and the results read
 * straight back. The order matters: spawn first, then Prepare to put the actors on the movement
 * list, then set the flags, then PostPhysics for each simulated frame.
 */
#include "Common/Engine/UpdateContext.h"
#include "Game/Definitions/DropShadowComponentDefinition.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;

		// Adds the two steps that isolate the later pass: Prepare fills the list that PostPhysics
		// then works on.
		class MovementFrameTest : public MovementSimulatorTest
		{
		protected:
			// Fills the movement list without moving anything (a step of 0).
			void Prepare()
			{
				// Call this after spawning, since the list is built from the entities the level
				// holds at that moment.
				level.FillUpdateList();
				Movement().Update(UpdateContext{0.0f, 0.0});
			}
			// The pass after the physics alone, with the body at velocity v.
			fpVector2 PostPhysics(const Character& c, const fpVector2& v, float dt)
			{
				// The velocity is overwritten on each call, so no speed carries over between
				// passes; state such as runSpeed, timers and the jump does.
				c.physics->motion.velocity = v;
				Movement().PostPhysicsUpdate(UpdateContext{dt, 0.0});
				return c.physics->motion.velocity;
			}
		};

		TEST_F(MovementFrameTest, PassAfterPhysicsCapsTheHorizontalSpeed)
		{
			struct Case
			{
				const char* what;
				bool onGround;
				float vx;
				// Decline in units of speed per second: 50 over 0.1 s takes 5, so -300 becomes
				// -295.
				float constant;
				// Decline as a share per second of the speed above the limit: (300 - 200) * 1 *
				// 0.1 = 10, so 300 becomes 290.
				float linear;
				float dt;
				float expected;
			};
			// The walking limit is 200. With 1000 constant over 0.1 s the decline could take 100
			// from 210, but it stops at 200. In the air the limit is 200 * 1.1 = 220, so 215
			// passes.
			const Case cases[] = {
				{"crawl below half a unit stops", true, 0.49f, 0.0f, 0.0f, Dt, 0.0f},
				{"half a unit stays", true, -0.5f, 0.0f, 0.0f, Dt, -0.5f},
				{"no decline cuts at once", true, 300.0f, 0.0f, 0.0f, Dt, 200.0f},
				{"linear decline takes a tenth", true, 300.0f, 0.0f, 1.0f, 0.1f, 290.0f},
				{"constant decline", true, -300.0f, 50.0f, 0.0f, 0.1f, -295.0f},
				{"decline never undershoots", true, 210.0f, 1000.0f, 0.0f, 0.1f, 200.0f},
				{"in the air the limit is 1.1 times", false, 300.0f, 0.0f, 0.0f, Dt, 220.0f},
				{"within the limit untouched", false, 215.0f, 0.0f, 0.0f, Dt, 215.0f},
			};
			for (const Case& c : cases)
			{
				auto walker = Walker();
				walker->capSpeedDeclineConstant = c.constant;
				walker->capSpeedDeclineLinear = c.linear;
				Character actor = Spawn(CharacterType(c.what, walker), {600.0f, FloorTop});
				Prepare();
				// No contact is reported without a physics step, so the ground flag has to come
				// from the case.
				actor.movement->onGround = c.onGround;
				EXPECT_FLOAT_EQ(PostPhysics(actor, {c.vx, 0.0f}, c.dt).x, c.expected) << c.what;
				level.Remove(actor.entity->id, 1);
			}
		}

		TEST_F(MovementFrameTest, RunCapSurvivesAJumpAndDeclinesOnceRunningStops)
		{
			Character actor = Spawn(CharacterType("runner", Walker()), {600.0f, FloorTop});
			Prepare();
			actor.movement->onGround = true;
			actor.movement->running = true;
			EXPECT_FLOAT_EQ(PostPhysics(actor, {350.0f, 0.0f}, Dt).x, 350.0f);
			// The speed reached while running is remembered and serves as the cap later.
			EXPECT_FLOAT_EQ(actor.movement->runSpeed, 350.0f);
			// Faster than the running speed is cut to it.
			EXPECT_FLOAT_EQ(PostPhysics(actor, {450.0f, 0.0f}, Dt).x, 400.0f);
			EXPECT_FLOAT_EQ(actor.movement->runSpeed, 400.0f);

			// Airborne and still running: the cap holds, 1.1 times in the air.
			actor.movement->onGround = false;
			// 400 * 1.1 = 440; the factor applies to the cut only, and the remembered speed stays
			// 400.
			EXPECT_FLOAT_EQ(PostPhysics(actor, {500.0f, 0.0f}, Dt).x, 440.0f);
			EXPECT_FLOAT_EQ(actor.movement->runSpeed, 400.0f);

			actor.movement->running = false;
			// runSpeedDeceleration is 300, so 0.1 s takes 30 from 400. The body stands still here,
			// which shows that the cap declines gradually and does not drop to the current speed.
			PostPhysics(actor, {0.0f, 0.0f}, 0.1f);
			EXPECT_FLOAT_EQ(actor.movement->runSpeed, 370.0f);
		}

		TEST_F(MovementFrameTest, AJumpWithAVelocityLimitRisesNoFasterWhileItLasts)
		{
			Character actor = Spawn(CharacterType("diver", Walker()), {600.0f, FloorTop});
			Prepare();
			actor.movement->jumping = true;
			// Above the rise the jump itself allows.
			actor.movement->jumpSpeed = 1000.0f;
			actor.movement->jumpVelocityLimit = 200.0f;
			// Up is negative y, so the limit of 200 turns -500 into -200; the fall at +300 on the
			// next line is left alone.
			EXPECT_FLOAT_EQ(PostPhysics(actor, {0.0f, -500.0f}, Dt).y, -200.0f);
			EXPECT_FLOAT_EQ(PostPhysics(actor, {0.0f, 300.0f}, Dt).y, 300.0f);
			// The limit ends with the jump.
			actor.movement->EndJump();
			EXPECT_FLOAT_EQ(PostPhysics(actor, {0.0f, -500.0f}, Dt).y, -500.0f);
		}

		TEST_F(MovementFrameTest, LedgeEventComesAtMostOncePerTimerOnlyOnGroundAndMoving)
		{
			// The floor ends at x 1200.
			level.SetSolid(10, 12, 19, 14, false);
			auto walker = Walker();
			walker->checkEdgeTimer = 0.5f;
			// The body is 40 wide and spans x 1170 to 1210, so its right side hangs over the gap
			// while its left side is above the floor. Only moving right faces the edge.
			Character actor = Spawn(CharacterType("edger", walker), {1190.0f, FloorTop});
			Prepare();
			actor.movement->edgeCheckTimer = 0.5f;
			auto& raised = level.behavior->raised;

			struct Case
			{
				const char* what;
				bool onGround;
				float vx;
				std::size_t events;
			};
			const Case cases[] = {
				{"standing still", true, 0.0f, 0},
				{"in the air", false, 100.0f, 0},
				{"walking off", true, 100.0f, 2},
				{"walking back onto the floor", true, -100.0f, 0},
			};
			for (const Case& c : cases)
			{
				raised.clear();
				// Starting from a full timer keeps the time left over from the previous case out
				// of the count.
				actor.movement->edgeCheckTimer = 0.5f;
				// 65 steps are about 1.08 s, enough for the 0.5 s timer to run out twice but not
				// three times.
				for (int i = 0; i < 65; ++i)
				{
					actor.movement->onGround = c.onGround;
					PostPhysics(actor, {c.vx, 0.0f}, Dt);
				}
				ASSERT_EQ(raised.size(), c.events) << c.what;
				for (const auto& event : raised)
				{
					EXPECT_EQ(event.entity, actor.entity->id);
					EXPECT_EQ(event.events, MovementSimulator::AtEdgeEvent);
				}
			}
		}

		TEST_F(MovementFrameTest, SteamPackWithoutBoostCapsAtItsMaximumSpeed)
		{
			Character player = Spawn(CharacterType("jet", Walker(), PlayerTuning()), {600.0f, 600.0f}, true);
			Prepare();
			player.player->steampackActive = true;
			// The maximum is 300 sideways and 400 upwards. Falling is not capped, so +600 survives
			// on the next line.
			EXPECT_EQ(PostPhysics(player, {500.0f, -600.0f}, Dt), (fpVector2{300.0f, -400.0f}));
			EXPECT_EQ(PostPhysics(player, {-500.0f, 600.0f}, Dt), (fpVector2{-300.0f, 600.0f}));
		}

		TEST_F(MovementFrameTest, SpeedHistoryFreezesDuringItsCooldownAndWhileJumping)
		{
			auto tuning = PlayerTuning();
			Character player = Spawn(CharacterType("history", Walker(), tuning), {600.0f, FloorTop}, true);
			Prepare();
			player.movement->onGround = true;

			player.movement->running = true;
			PostPhysics(player, {150.0f, 0.0f}, Dt);
			player.movement->running = false;
			PostPhysics(player, {300.0f, 0.0f}, Dt);
			EXPECT_FLOAT_EQ(player.player->speedHistory[0], 150.0f);
			// Not running, the walking speed is what counts.
			EXPECT_FLOAT_EQ(player.player->speedHistory[1], 200.0f);
			EXPECT_EQ(player.player->speedHistoryIndex, 2);

			// While this timer runs nothing is recorded, so the index stays at 2.
			player.player->speedHistoryResetTimer = 0.5f;
			PostPhysics(player, {50.0f, 0.0f}, Dt);
			EXPECT_EQ(player.player->speedHistoryIndex, 2);
			player.player->speedHistoryResetTimer = 0.0f;

			// The definition is shared with the spawned player, so changing it here affects the
			// live component. A jump freezes the history only when this cooldown is above zero;
			// with 0 the same jump is recorded.
			tuning->resetSpeedHistoryCooldown = 0.2f;
			player.movement->jumping = true;
			player.movement->jumpSpeed = 1000.0f;
			PostPhysics(player, {50.0f, 0.0f}, Dt);
			EXPECT_EQ(player.player->speedHistoryIndex, 2);
			tuning->resetSpeedHistoryCooldown = 0.0f;
			PostPhysics(player, {50.0f, 0.0f}, Dt);
			EXPECT_EQ(player.player->speedHistoryIndex, 3);
		}

		TEST_F(MovementFrameTest, AnimationInputsFollowTheMotion)
		{
			Character actor = Spawn(CharacterType("animated", Walker(), nullptr, true), {600.0f, FloorTop});
			// An actor without an AnimationComponent goes through the same passes, which must cope
			// with its absence.
			Character plain = Spawn(CharacterType("plain", Walker()), {900.0f, FloorTop});
			Prepare();
			ASSERT_TRUE(actor.animation);
			actor.movement->onGround = true;
			plain.movement->onGround = true;

			PostPhysics(actor, {4.0f, 0.0f}, Dt);
			EXPECT_TRUE(HasInput(actor, "walking"));
			EXPECT_TRUE(HasInput(actor, "on_ground"));
			// Facing right and moving right: no slide.
			EXPECT_FALSE(HasInput(actor, "slide"));
			EXPECT_FALSE(HasInput(actor, "falling"));

			// Just under the walking threshold of 4, and leftwards while still facing right, hence
			// a slide. The walking input set by the previous pass has to be gone again.
			PostPhysics(actor, {-3.99f, 0.0f}, Dt);
			EXPECT_FALSE(HasInput(actor, "walking"));
			EXPECT_TRUE(HasInput(actor, "slide"));
			EXPECT_FALSE(HasInput(actor, "edge_front"));

			actor.movement->onGround = false;
			PostPhysics(actor, {0.0f, 10.0f}, Dt);
			EXPECT_TRUE(HasInput(actor, "falling"));
			EXPECT_FALSE(HasInput(actor, "on_ground"));
			EXPECT_FALSE(HasInput(actor, "slide"));
		}
		TEST_F(MovementFrameTest, LedgeAnimationFollowsTheShadowOnlyWhenItAsks)
		{
			// The first two flags choose the shadow, the next two are the ledges it reports, and
			// the last three are the expected inputs. With ledges on both sides the front one
			// wins, and at speed 10 neither counts.
			struct Case
			{
				const char* what;
				bool shadow;
				bool edgeAnimation;
				bool inFront;
				bool behind;
				float vx;
				bool front;
				bool back;
				bool look;
			};
			const Case cases[] = {
				{"ledge in front", true, true, true, true, 0.0f, true, false, true},
				{"ledge behind", true, true, false, true, 0.0f, false, true, true},
				{"walking past", true, true, true, false, 10.0f, false, false, false},
				{"shadow without edge animation", true, false, true, true, 0.0f, false, false, false},
				{"no shadow", false, false, false, false, 0.0f, false, false, false},
			};
			for (const Case& c : cases)
			{
				// CharacterType has no way to add a shadow, so the records are put together here.
				// The sweep flag is not needed as the physics never steps.
				auto body = test::TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
				std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex, body},
					{MovementComponent::ComponentTypeIndex, Walker()},
					{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()}};
				if (c.shadow)
				{
					auto shadow = std::make_shared<DropShadowComponentDefinition>();
					shadow->enableEdgeAnimation = c.edgeAnimation;
					records.push_back({DropShadowComponent::ComponentTypeIndex, shadow});
				}
				Character actor = Spawn(level.Define(c.what, std::move(records)), {600.0f, FloorTop});
				Prepare();
				// Set beforehand: untouched unless the shadow asks for them.
				actor.animation->pendingSetInputs = {InternString("edge_front"), InternString("edge_behind")};
				if (DropShadowComponent* shadow = actor.entity->GetComponentIfPresent<DropShadowComponent>())
				{
					// Written directly in place of a ledge check by the shadow, so the floor under
					// the actor plays no part.
					shadow->edgeAhead = c.inFront;
					shadow->edgeBehind = c.behind;
				}
				actor.movement->onGround = true;
				PostPhysics(actor, {c.vx, 0.0f}, Dt);
				// Without a request both inputs keep their preset value, so true is expected
				// whatever the case's front and back say. The look input was not preset and stays
				// absent.
				const bool asks = c.shadow && c.edgeAnimation;
				EXPECT_EQ(HasInput(actor, "edge_front"), asks ? c.front : true) << c.what;
				EXPECT_EQ(HasInput(actor, "edge_behind"), asks ? c.back : true) << c.what;
				EXPECT_EQ(HasInput(actor, "ub_look"), c.look) << c.what;
				level.Remove(actor.entity->id, 1);
			}
		}
	}
}
