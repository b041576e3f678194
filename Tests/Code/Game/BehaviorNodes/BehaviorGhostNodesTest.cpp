/*
 * Checks the behavior nodes that deal with ghosts, the objects they possess and limited jumps,
 * first as compiled bytes and then by running them. The frame test compares each node's attributes
 * with the expected field bytes. The other tests spawn entities whose program is a short XML text,
 * set component fields directly, run the program once or twice and read back the result, the
 * fields, the log or the recorded level calls. Ghost and object refer to each other by entity id,
 * so tests that cross from one to the other must set those ids before running.
 */
#include "Code/Game/BehaviorNodes/BehaviorNodesFixture.h"
#include "Common/Shared/GeometryTools.h"
#include "Game/Definitions/GhostComponentDefinition.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PossessComponentDefinition.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// FieldsOf turns one node's text into its field bytes, and FrameBytes spells out the
		// expected ones in order. For example, Target='possess_target' Time='2' gives the integer
		// 4 followed by the float 2, while Possess with Test='in_progress' and Quick='true' gives
		// the bytes 2 and 1 and two zero bytes that fill the four. Left-out attributes appear as
		// zeros.
		TEST(BehaviorGhostFramesTest, EachKindCompilesItsAttributesAtTheirOffsets)
		{
			LogCapture log;
			const struct
			{
				const char* node;
				std::vector<uint8_t> fields;
			} cases[] = {
				{"<SetGhostSpeed/>", FrameBytes().F32(0).F32(0).data},
				{"<SetGhostSpeed Multiplier='1.5' Acceleration='2'/>", FrameBytes().F32(1.5f).F32(2).data},
				{"<SetGhostRoamRange Multiplier='3'/>", FrameBytes().F32(3).data},
				{"<IsGhostInRoamRange/>", {}},
				{"<SetGhostDirectionBias/>", FrameBytes().I32(0).F32(0).data},
				{"<SetGhostDirectionBias Target='possess_target' Time='2'/>", FrameBytes().I32(4).F32(2).data},
				{"<SetGhostDirectionBias Target='move_target'/>", FrameBytes().I32(3).F32(0).data},
				// Any other text keeps the first mode, silently.
				{"<SetGhostDirectionBias Target='Target'/>", FrameBytes().I32(0).F32(0).data},
				{"<SetGhostMoveTarget Target='reset'/>", FrameBytes().I32(1).F32(0).data},
				{"<SetGhostMoveTarget Time='4'/>", FrameBytes().I32(0).F32(4).data},
				{"<GhostMoveTargetTimer/>", FrameBytes().Zeros(8).data},
				{"<Possess Test='in_progress' Quick='true'/>", FrameBytes().U8(2).U8(1).Zeros(2).data},
				{"<Possess Test='sometimes'/>", FrameBytes().Zeros(4).data},
				{"<ResetGhost/>", FrameBytes().Zeros(4).data},
				{"<KillGhost/>", {}},
				{"<LimitJumpToTarget MaxVelocity='250'/>", FrameBytes().F32(250).data},
			};
			for (const auto& c : cases)
				EXPECT_EQ(FieldsOf(c.node), c.fields) << c.node;
			// The capture spans the whole table, so this also shows that the unknown texts
			// 'Target' and 'sometimes' are accepted without a warning.
			EXPECT_TRUE(log.Lines().empty());
		}

		// Adds ready-made ghost and possessable component records to the game node fixture. Each
		// builder makes a new definition, so a changed radius or alarm flag stays with the entity
		// type it was made for.
		class BehaviorGhostNodesTest : public BehaviorGameNodesTest
		{
		protected:
			static ComponentRecord Ghost(float roamRadius = 100.0f)
			{
				auto ghost = std::make_shared<GhostComponentDefinition>();
				ghost->roamRadius = roamRadius;
				return Record(GhostComponent::ComponentTypeIndex, ghost);
			}
			static ComponentRecord Possessable(bool hideDuringAlarm = false)
			{
				auto possess = std::make_shared<PossessComponentDefinition>();
				possess->hideGhostDuringAlarm = hideDuringAlarm;
				return Record(PossessComponent::ComponentTypeIndex, possess);
			}

			// A ghost and the object it belongs to, linked both ways.
			void Link(Entity& ghost, Entity& object)
			{
				// Only the two ids are written; possessState stays as it was, so a linked ghost
				// does not yet count as possessing.
				Of<GhostComponent>(ghost).possessTarget = object.id;
				Of<PossessComponent>(object).ghost = ghost.id;
			}
		};

		// Each case changes at most a field or two of a fresh ghost and expects one result, which
		// pins both sides of each limit. The ghost stands at x 600 with a roam radius of 100: a
		// centre at 700 is exactly 100 away and fails, one at 699 is 99 away and succeeds, so the
		// comparison is strict.
		TEST_F(BehaviorGhostNodesTest, TestsReadTheGhostsFields)
		{
			const struct
			{
				const char* what;
				const char* node;
				// A plain function pointer is enough because the lambdas capture nothing; they
				// change the ghost only through their parameter.
				void (*set)(GhostComponent&);
				BehaviorResult result;
			} cases[] = {
				{"no centre", "<IsGhostInRoamRange/>", [](GhostComponent&) {}, F},
				{"at the radius", "<IsGhostInRoamRange/>", [](GhostComponent& g) { g.roamCenter = {700.0f, 600.0f}; },
					F},
				{"inside", "<IsGhostInRoamRange/>", [](GhostComponent& g) { g.roamCenter = {699.0f, 600.0f}; }, S},
				{"range scaled", "<IsGhostInRoamRange/>",
					[](GhostComponent& g) {
						// The distance of 150 is beyond the plain radius but within 100 times the
						// scale of 2, which is 200.
						g.roamCenter = {750.0f, 600.0f};
						g.roamScale = 2.0f;
					},
					S},
				{"bias over", "<HasGhostDirectionBias/>", [](GhostComponent& g) { g.steerTimer = 0.0f; }, F},
				{"bias on", "<HasGhostDirectionBias/>", [](GhostComponent& g) { g.steerTimer = 0.1f; }, S},
				{"no move target", "<HasGhostMoveTarget/>", [](GhostComponent& g) { g.moveTarget.x = 5.0f; }, F},
				{"move target", "<HasGhostMoveTarget/>", [](GhostComponent& g) { g.moveTarget = {5.0f, 5.0f}; }, S},
				{"time left", "<GhostMoveTargetTimer/>", [](GhostComponent& g) { g.moveTargetTimer = 0.5f; }, F},
				{"time up", "<GhostMoveTargetTimer/>", [](GhostComponent& g) { g.moveTargetTimer = 0.0f; }, S},
				{"no object", "<HasGhostPossessTarget/>", [](GhostComponent&) {}, F},
				{"object", "<HasGhostPossessTarget/>", [](GhostComponent& g) { g.possessTarget = 99; }, S},
				{"no timer", "<HasGhostPossessTimer/>", [](GhostComponent&) {}, F},
				{"timer", "<HasGhostPossessTimer/>", [](GhostComponent& g) { g.possessTimer = 1.0f; }, S},
				{"not active", "<Possess Test='active'/>", [](GhostComponent& g) { g.possessState = 1; }, F},
				{"active", "<Possess Test='active'/>", [](GhostComponent& g) { g.possessState = 2; }, S},
				{"inactive", "<Possess Test='inactive'/>", [](GhostComponent&) {}, S},
				{"in progress", "<Possess Test='in_progress'/>", [](GhostComponent& g) { g.possessState = 1; }, S},
			};
			for (const auto& c : cases)
			{
				Entity& ghost = Spawn(c.node, {Ghost()}, {600.0f, 600.0f});
				c.set(Of<GhostComponent>(ghost));
				EXPECT_EQ(Run(ghost), c.result) << c.what;
			}
			// An entity without a ghost component fails the test rather than succeeding or
			// stopping the run.
			EXPECT_EQ(Run(Spawn("<HasGhostPossessTarget/>", {}, {600.0f, 600.0f})), F);
		}

		// The sequence goes on only while its children succeed, so a final success also proves the
		// steps in between: a move target exists after the first setter and is gone after the
		// reset.
		TEST_F(BehaviorGhostNodesTest, SettersWriteTheGhostAndItsObject)
		{
			Entity& ghost = Spawn("<Sequence><SetGhostSpeed/><SetGhostRoamRange Multiplier='2'/>"
								  "<SetGhostMoveTarget Time='3'/><HasGhostMoveTarget/>"
								  "<SetGhostMoveTarget Target='reset'/><HasGhostMoveTarget Invert='true'/></Sequence>",
				{Ghost()}, {600.0f, 600.0f});
			GhostComponent& g = Of<GhostComponent>(ghost);
			Behavior(ghost).nodeVector2 = {10.0f, 20.0f};
			EXPECT_EQ(Run(ghost), S);
			EXPECT_EQ(g.targetSpeedFactor, 0.0f);
			EXPECT_EQ(g.speedFactorRate, 0.0f);
			EXPECT_EQ(g.roamScale, 2.0f);
			// The reset carries no Time, yet the 3 from the earlier setter is still there, so
			// resetting the target leaves its timer alone.
			EXPECT_EQ(g.moveTargetTimer, 3.0f);
			EXPECT_TRUE(std::isinf(g.moveTarget.x));

			Entity& object = Spawn("<Sequence><ResetPossessedRoamArea/><IsGhostAlarmHidden/></Sequence>",
				{Possessable(true)}, {300.0f, 600.0f});
			PossessComponent& possess = Of<PossessComponent>(object);
			possess.roamAreaOffset = {5.0f, 6.0f};
			possess.roamAreaScale = 3.0f;
			// The test asks the ghost's object, not the entity running it.
			EXPECT_EQ(Run(object), F);
			EXPECT_EQ(possess.roamAreaOffset.x, 0.0f);
			EXPECT_EQ(possess.roamAreaScale, 1.0f);
			Entity& hidden = Spawn("<IsGhostAlarmHidden/>", {Ghost()}, {600.0f, 600.0f});
			// Only the ghost's side of the link is set, as the node goes from the ghost to its
			// object and reads the flag there.
			Of<GhostComponent>(hidden).possessTarget = object.id;
			EXPECT_EQ(Run(hidden), S);
		}

		// Angles are measured with y growing downwards and are brought into the range from 0 to
		// two Pi. From (600, 600), the point (900, 600) lies at 0, the enemy at (600, 300)
		// straight up at 1.5 Pi, and the origin at 1.25 Pi. A missing target still succeeds and
		// starts the timer, but logs a warning.
		TEST_F(BehaviorGhostNodesTest, DirectionBiasAimsAtItsModesPoint)
		{
			const fpVector2 centre{600.0f, 600.0f};
			const Entity& enemy = Spawn("", {}, {600.0f, 300.0f});
			const struct
			{
				const char* node;
				bool withTarget;
				float angle;
				std::vector<std::string> lines;
			} cases[] = {
				{"<SetGhostDirectionBias Target='noise' Time='2'/>", false, 0.0f, {}},
				{"<SetGhostDirectionBias Target='target' Time='2'/>", true, 1.5f * Pi, {}},
				// Without a target: towards the origin, up and left.
				{"<SetGhostDirectionBias Target='target' Time='2'/>", false, 1.25f * Pi,
					{"WARNING: No target found\n"}},
				{"<SetGhostDirectionBias Target='possess_target' Time='2'/>", false, 1.25f * Pi,
					{"WARNING: No possess target found\n"}},
			};
			for (const auto& c : cases)
			{
				Entity& ghost = Spawn(c.node, {Ghost()}, centre);
				// The point is set in every case, so the modes other than noise also show that
				// they do not aim at it.
				Behavior(ghost).nodeVector2 = {900.0f, 600.0f};
				if (c.withTarget)
					Target(ghost, enemy);
				// Created after the spawn and inside the loop, so it holds only the lines this one
				// run logs.
				LogCapture log;
				EXPECT_EQ(Run(ghost), S) << c.node;
				EXPECT_NEAR(Of<GhostComponent>(ghost).steerAngle, c.angle, 1e-5f) << c.node;
				EXPECT_EQ(Of<GhostComponent>(ghost).steerTimer, 2.0f) << c.node;
				EXPECT_EQ(log.Lines(), c.lines) << c.node;
			}
		}

		// The object has no ghost component, so its Possess test and ResetGhost have to reach the
		// ghost through the id stored in its possess component.
		TEST_F(BehaviorGhostNodesTest, PossessAndResetReachTheGhostOfAPossessedEntity)
		{
			Entity& ghost = Spawn("<Possess Test='whenever'/>", {Ghost()}, {600.0f, 600.0f});
			Entity& object = Spawn("<Sequence><Possess Test='in_progress'/><ResetGhost/></Sequence>",
				{Possessable()}, {300.0f, 600.0f});
			Link(ghost, object);
			// An unknown test text possesses.
			EXPECT_EQ(Run(ghost), S);
			EXPECT_EQ(Of<GhostComponent>(ghost).possessState, 1);
			// The first run moved possessState from 0 to 1, and possessing again while that is
			// under way fails.
			EXPECT_EQ(Run(ghost), F);
			// Cleared here so that the list below holds only what the object's own run calls.
			level.calls.Clear();
			EXPECT_EQ(Run(object), S);
			EXPECT_EQ(level.calls.Names(), (std::vector<std::string>{"reset ghost"}));

			// With no ghost linked there is nothing to reset, and the node fails.
			EXPECT_EQ(Run(Spawn("<ResetGhost/>", {Possessable()}, {300.0f, 300.0f})), F);
		}

		// Detaching resets the ghost, clears the ids on both sides and marks the object as
		// released. Killing marks the object too, but also queues the ghost for removal.
		TEST_F(BehaviorGhostNodesTest, DetachAndKillReleaseTheObject)
		{
			Entity& ghost = Spawn("", {Ghost()}, {600.0f, 600.0f});
			Entity& object = Spawn("<DetachGhost/>", {Possessable()}, {300.0f, 600.0f});
			Link(ghost, object);
			level.calls.Clear();
			EXPECT_EQ(Run(object), S);
			EXPECT_EQ(level.calls.Names(), (std::vector<std::string>{"reset ghost"}));
			EXPECT_EQ(Of<GhostComponent>(ghost).possessTarget, 0u);
			EXPECT_EQ(Of<PossessComponent>(object).ghost, 0u);
			EXPECT_TRUE(Of<PossessComponent>(object).ghostReleased);

			Entity& other = Spawn("", {Ghost()}, {600.0f, 300.0f});
			Entity& victim = Spawn("<KillGhost/>", {Possessable()}, {300.0f, 300.0f});
			Link(other, victim);
			EXPECT_EQ(Run(victim), S);
			EXPECT_EQ(other.removalCause, 2);
			// The ghost is only queued at this point, which is why its removal cause can still be
			// read from the entity above.
			EXPECT_TRUE(level.Entities().IsQueuedForRemoval(other.id));
			EXPECT_TRUE(Of<PossessComponent>(victim).ghostReleased);
			EXPECT_EQ(Run(Spawn("<DetachGhost/>", {}, {300.0f, 300.0f})), F);
		}

		// With y growing downwards, a target at 900 is below the jumper at 600. A level target
		// fails as well, so it has to be strictly lower, and a failed run must leave the limit at
		// its unlimited value.
		TEST_F(BehaviorGhostNodesTest, LimitJumpToTargetOnlyAimsAtATargetBelowInAJump)
		{
			const struct
			{
				const char* what;
				bool jumping;
				float targetY;
				BehaviorResult result;
			} cases[] = {
				{"not jumping", false, 900.0f, F},
				{"target above", true, 300.0f, F},
				{"target level", true, 600.0f, F},
				{"target below", true, 900.0f, S},
			};
			for (const auto& c : cases)
			{
				const Entity& target = Spawn("", {}, {700.0f, c.targetY});
				Entity& jumper = Spawn("<LimitJumpToTarget MaxVelocity='250'/>",
					{Plain<MovementComponent, MovementComponentDefinition>()}, {600.0f, 600.0f});
				Target(jumper, target);
				MovementComponent& movement = Of<MovementComponent>(jumper);
				movement.jumping = c.jumping;
				EXPECT_EQ(Run(jumper), c.result) << c.what;
				EXPECT_EQ(movement.jumpVelocityLimit,
					c.result == S ? 250.0f : MovementComponent::NoJumpVelocityLimit)
					<< c.what;
			}
			// Being in a jump is not enough: without a target the node fails.
			Entity& alone = Spawn("<LimitJumpToTarget MaxVelocity='250'/>",
				{Plain<MovementComponent, MovementComponentDefinition>()}, {600.0f, 600.0f});
			Of<MovementComponent>(alone).jumping = true;
			EXPECT_EQ(Run(alone), F);
			// The limit goes with the jump.
			Of<MovementComponent>(alone).jumpVelocityLimit = 100.0f;
			// The limit was set to 100 by hand because the failed run left none, so the check
			// below can only pass if EndJump clears it.
			Of<MovementComponent>(alone).EndJump();
			EXPECT_EQ(Of<MovementComponent>(alone).jumpVelocityLimit, MovementComponent::NoJumpVelocityLimit);
		}
	}
}
