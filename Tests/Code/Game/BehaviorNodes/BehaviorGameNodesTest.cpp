/*
 * Checks the behavior tree nodes of the game at two levels. The first tests need no level: they
 * compile a node from its XML text and compare the raw bytes of its fields and the logged lines
 * with written-out ones, or call the direction filter directly. The fixture tests spawn entities
 * that carry a small tree and the components it touches, set state by hand, run the tree for one
 * or more steps, then read the result and what the nodes wrote. Spawned entities stay in the level
 * until they are removed, so several loops remove theirs and flush before the next row.
 */
#include "Code/Game/BehaviorNodes/BehaviorNodesFixture.h"
#include "Code/Game/BehaviorNodes/BehaviorTestTree.h"
#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Crc32.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/BehaviorNodes/BehaviorGame.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/FlyMovementComponentDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PushComponentDefinition.h"
#include "Game/Definitions/TeleportComponentDefinition.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Game/World/Tileset.h"
#include "Support/AllocationWatch.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Whole field blocks are compared, so a field that moves, changes width or gets another
		// default fails here even if the node would still act the same. The rows also pin the
		// accepted spellings: a vector may be split by a comma or a semicolon, a mask by a bar or
		// a semicolon, and a bool may be written 1, t, T or true.
		TEST(BehaviorGameFramesTest, EachKindCompilesItsAttributesAtTheirOffsets)
		{
			// Collects what rows such as the 14 character input log. Those lines are not compared
			// here; the next test does that.
			LogCapture log;
			// Several rows pin a precedence. FlyBallistic with Set alone stores mode 1, but with
			// both Test and Set it stores 0, so Test wins. SetDirection stores a mode number
			// followed by a vector: the text '1,0' gives mode 6 with (1, 0), while a named mode
			// such as flip_y gives its own number and leaves the vector zero.
			const struct
			{
				const char* node;
				// The node's bytes from offset 8 on. Zeros after a run of single bytes fills it up
				// to a multiple of four, for example two bools and two zeros; this padding is
				// compared as well, so the compiled node has to hold zeros there.
				std::vector<uint8_t> fields;
			} cases[] = {
				{"<Walk/>", FrameBytes().F32(0).F32(0).data},
				{"<Walk Time='0.5'/>", FrameBytes().F32(0.5f).F32(0).data},
				{"<Run Time='2'/>", FrameBytes().F32(2).F32(0).data},
				{"<Fly Time='0.1'/>", FrameBytes().F32(0.1f).F32(0).data},
				{"<SetDirection Dir='flip_y'/>", FrameBytes().I32(2).F32(0).F32(0).data},
				{"<SetDirection Dir='noise'/>", FrameBytes().I32(9).F32(0).F32(0).data},
				{"<SetDirection Dir='1,0'/>", FrameBytes().I32(6).F32(1).F32(0).data},
				{"<SetDirection Dir='-0.5; 2'/>", FrameBytes().I32(6).F32(-0.5f).F32(2).data},
				{"<FlyBallistic Set='true' Speed='300'/>", FrameBytes().I32(1).F32(300).data},
				{"<FlyBallistic Test='1' Set='1'/>", FrameBytes().I32(0).F32(0).data},
				{"<Teleport/>", FrameBytes().Zeros(4).data},
				{"<Teleport Test='t' CheckForce='T'/>", FrameBytes().U8(1).U8(1).Zeros(2).data},
				{"<Jump MinHeight='1' MaxHeight='2' MinMultiplier='3' MaxMultiplier='4'/>",
					FrameBytes().F32(1).F32(2).F32(3).F32(4).data},
				{"<Catchup MinDistance='1' MaxDistance='2' MinMultiplier='3' MaxMultiplier='4'/>",
					FrameBytes().F32(1).F32(2).F32(3).F32(4).data},
				{"<SetKnockback Amount='5,-6' Time='0.25' TileCrushHardness='3'/>",
					FrameBytes().F32(5).F32(-6).F32(0.25f).I32(3).data},
				{"<SetGravityMultiplier/>", FrameBytes().F32(1).data},
				{"<SetPushDirection Dir='-1.7,2'/>", FrameBytes().F32(-1.7f).F32(2).data},
				{"<OnGround/>", {}},
				{"<Still/>", {}},
				// Solid keeps Test at 8, Set at 9; CanBeHooked the other way round.
				{"<Solid Test='true'/>", FrameBytes().U8(1).U8(0).Zeros(2).data},
				{"<Solid Set='true'/>", FrameBytes().U8(0).U8(1).Zeros(2).data},
				{"<CanBeHooked Test='true'/>", FrameBytes().U8(0).U8(1).Zeros(2).data},
				{"<CanBeHooked Set='true'/>", FrameBytes().U8(1).U8(0).Zeros(2).data},
				{"<Attached/>", {}},
				{"<WasFallByPlayer/>", {}},
				{"<SetCollideWith Filter='actor | block'/>", FrameBytes().Put(CollisionType::Actor | CollisionType::Block).data},
				{"<SetIgnoreCollision/>", FrameBytes().I32(0).data},
				{"<CollideAtPosition Offset='130,-4'/>", FrameBytes().F32(130).F32(-4).data},
				{"<CannotGetCloser DistanceThresholdX='1' DistanceThresholdY='2' SampleCount='3'/>",
					FrameBytes().F32(1).F32(2).I32(3).data},
				{"<TilesTowardTarget/>", {}},
				{"<ForceUpdate Enable='1'/>", FrameBytes().U8(1).Zeros(3).data},
				{"<FindTarget Target='none' Dir='back' Range='500'/>", FrameBytes().U8(1).U8(5).Zeros(2).F32(500).data},
				{"<FindTarget Target='someone' Dir='any'/>", FrameBytes().U8(0).U8(6).Zeros(2).F32(0).data},
				// ScanTarget's defaults: Direction (1, 0), Filter actor, SetTarget on.
				{"<ScanTarget/>", FrameBytes().I32(0).F32(0).F32(0).F32(1).F32(0).I32(1).U8(1).Zeros(3).data},
				{"<ScanTarget Shape='circle' Range='2' Height='3' Direction='0,1' Filter='block' SetTarget='false'/>",
					FrameBytes().I32(1).F32(2).F32(3).F32(0).F32(1).Put(CollisionType::Block).U8(0).Zeros(3).data},
				{"<HasTarget Target='none'/>", FrameBytes().U8(1).Zeros(3).data},
				{"<ClearTarget/>", FrameBytes().Zeros(4).data},
				{"<InRange Target='enemy' Direction='forward' Range='7'/>", FrameBytes().U8(0).U8(0).Zeros(2).F32(7).data},
				{"<TargetDirection Dir='1,0' MinDot='0.5'/>", FrameBytes().F32(1).F32(0).F32(0.5f).data},
				{"<TestTargetDistance Max='3'/>", FrameBytes().F32(3).data},
				{"<WasPoked/>", FrameBytes().Zeros(4).data},
				{"<LastDamageElement Mask='fire;water'/>", FrameBytes().I32(16 | 4).data},
				{"<Noise Range='800'/>", FrameBytes().F32(800).data},
				{"<AlarmActive/>", {}},
				{"<TriggerAlarm/>", FrameBytes().U8(1).Zeros(3).data},
				{"<TriggerAlarm Set='false'/>", FrameBytes().Zeros(4).data},
				{"<SetTimer Time='2'/>", FrameBytes().F32(2).data},
				{"<CheckTimer/>", {}},
				{"<Animate Input='/attack'/>", FrameBytes().Text("/attack", 14).Zeros(2).data},
				// 14 characters keep 13 and the zero after them.
				{"<Animate Input='abcdefghijklmn'/>", FrameBytes().Text("abcdefghijklm", 14).Zeros(2).data},
				{"<Shake Time='0.5' Amplitude='4' Interpolation='Cubic'/>", FrameBytes().F32(0.5f).F32(4).I32(3).data},
				{"<Invisible Test='1' Set='1' Instant='1'/>", FrameBytes().U8(1).U8(1).U8(1).U8(0).data},
				{"<SetCameraFocus Mode='disable'/>", FrameBytes().I32(1).data},
				{"<SetCameraFocus/>", FrameBytes().I32(0).data},
			};
			for (const auto& c : cases)
				EXPECT_EQ(FieldsOf(c.node), c.fields) << c.node;
		}

		// A bad attribute never stops the compile: the node still gets defined fields, and the log
		// tells what was wrong. A mask keeps the names it does know, so 'fire|plasma' stores 16
		// for fire alone. An unknown Interpolation stores 11, which differs from the 5 stored when
		// the attribute is left out.
		TEST(BehaviorGameFramesTest, BadAttributesWarnOnceAndCompileTheirFallback)
		{
			const std::string missingDir
				= "WARNING: Missing \"Dir\" property for behavior node \"Direction\" in tree \"b\".\n";
			const std::string invalidDir
				= "WARNING: Invalid \"Dir\" property for behavior node \"Direction\" in tree \"b\".\n";
			const struct
			{
				const char* node;
				// The complete log of the row, in order and with its line ends. SetDirection
				// without Dir gives two lines, since the missing text is reported first and then
				// rejected as a direction too. Shake with no attributes reports Amplitude before
				// Time.
				std::vector<std::string> lines;
				std::vector<uint8_t> fields;
			} cases[] = {
				{"<SetDirection Dir='up'/>", {invalidDir}, FrameBytes().I32(0).F32(0).F32(0).data},
				{"<SetDirection Dir='none'/>", {invalidDir}, FrameBytes().I32(0).F32(0).F32(0).data},
				{"<SetDirection Dir='1,0,0'/>", {invalidDir}, FrameBytes().I32(0).F32(0).F32(0).data},
				{"<SetDirection/>", {missingDir, invalidDir}, FrameBytes().I32(0).F32(0).F32(0).data},
				{"<FindTarget Dir='sideways'/>", {"WARNING: Invalid direction \"sideways\" in behavior node.\n"},
					FrameBytes().U8(0).U8(6).Zeros(2).F32(0).data},
				{"<InRange/>", {"WARNING: Invalid direction \"\" in behavior node.\n"},
					FrameBytes().U8(0).U8(6).Zeros(2).F32(0).data},
				{"<FlyBallistic Speed='2'/>", {"WARNING: Neither Test nor Set modes are used for FlyBallistic node.\n"},
					FrameBytes().I32(0).F32(2).data},
				{"<Animate Input='abcdefghijklmn'/>", {"WARNING: Max input name length: 13, input: abcdefghijklmn\n"},
					FrameBytes().Text("abcdefghijklm", 14).Zeros(2).data},
				{"<Shake Amplitude='3'/>",
					{"WARNING: Missing \"Time\" property for behavior node \"Shake\" in tree \"b\".\n"},
					FrameBytes().F32(-1).F32(3).I32(5).data},
				{"<Shake/>",
					{"WARNING: Missing \"Amplitude\" property for behavior node \"Shake\" in tree \"b\".\n",
						"WARNING: Missing \"Time\" property for behavior node \"Shake\" in tree \"b\".\n"},
					FrameBytes().F32(-1).F32(-1).I32(5).data},
				{"<Shake Time='1' Amplitude='1' Interpolation='Wobbly'/>", {"ERROR: Failed to parse enum: Wobbly\n"},
					FrameBytes().F32(1).F32(1).I32(11).data},
				{"<SetCameraFocus Mode='toggle'/>", {"WARNING: Unknown mode for SetCameraFocus node: toggle\n"},
					FrameBytes().I32(0).data},
				{"<LastDamageElement Mask='fire|plasma'/>", {"ERROR: Invalid ElementType: plasma\n"}, FrameBytes().I32(16).data},
			};
			for (const auto& c : cases)
			{
				// Made anew for each row, so that Lines holds the output of this row alone.
				LogCapture log;
				EXPECT_EQ(FieldsOf(c.node), c.fields) << c.node;
				EXPECT_EQ(log.Lines(), c.lines) << c.node;
			}
		}

		// There are two pairs of filters. Front and Backward ask for the side only, while Forward
		// and Back also want the target within 60 units of the centre's height. With the centre at
		// y 100, a target at y 40 is exactly 60 off and passes Forward; at y 39 it is 61 off and
		// fails, though Front still accepts it.
		TEST(BehaviorGameFramesTest, TheDirectionFilterSeesSidesAndHeights)
		{
			const fpVector2 centre{100.0f, 100.0f};
			const struct
			{
				uint8_t filter;
				fpVector2 target;
				float facingX;
				bool passes;
			} cases[] = {
				// 61 above and in front: on the facing side, but not level with it.
				{DirectionFront, {150.0f, 39.0f}, 1.0f, true},
				{DirectionForward, {150.0f, 39.0f}, 1.0f, false},
				{DirectionForward, {150.0f, 40.0f}, 1.0f, true},
				{DirectionForward, {50.0f, 100.0f}, 1.0f, false},
				{DirectionBackward, {50.0f, 100.0f}, 1.0f, true},
				{DirectionBack, {50.0f, 161.0f}, 1.0f, false},
				{DirectionBack, {150.0f, 100.0f}, -1.0f, true},
				// Straight above counts for both sides.
				{DirectionFront, {100.0f, 0.0f}, -1.0f, true},
				{DirectionBackward, {100.0f, 0.0f}, -1.0f, true},
				// Facing straight up or down sees both sides.
				{DirectionFront, {0.0f, 100.0f}, 0.0f, true},
				{DirectionBackward, {300.0f, 100.0f}, 0.0f, true},
				{DirectionAny, {-9999.0f, 9999.0f}, 1.0f, true},
			};
			for (const auto& c : cases)
				EXPECT_EQ(TestDirectionFilter(c.filter, c.target, centre, c.facingX), c.passes)
					<< int(c.filter) << " " << c.target.x << "," << c.target.y << " facing " << c.facingX;
		}

		// ---- Movement ----

		TEST_F(BehaviorGameNodesTest, WalkAndRunTimeTheirStepsAndLeaveTheInputWhenDone)
		{
			// The entity faces left, so the walk has to write -1 and not just a fixed 1 into the
			// input.
			Entity& walker = Spawn("<Walk Time='0.1'/>", {Plain<MovementComponent, MovementComponentDefinition>()},
				{600.0f, 600.0f}, {-1.0f, 0.0f});
			MovementComponent& walk = Of<MovementComponent>(walker);
			// One step of 0.25 is longer than the whole Time of 0.1, and still the first run does
			// not finish. The node ends on the run after it, which is when the input goes back to
			// zero.
			EXPECT_EQ(Run(walker, 0.25f), R);
			EXPECT_EQ(walk.moveInput.x, -1);
			// The float at offset 12 is the second field of Walk, behind Time at 8. After the
			// overshoot it holds about 0.00001 and not 0.1 - 0.25 = -0.15, so the remaining time
			// is kept just above zero until the next run.
			uint8_t* frame = TopFrame(Behavior(walker).states[0]);
			EXPECT_NEAR(ReadFrameField<float>(frame, 12), 0.00001f, 1e-8f);
			EXPECT_EQ(Run(walker, 0.25f), S);
			EXPECT_EQ(walk.moveInput.x, 0);
			EXPECT_EQ(walk.moveInput.y, 0);

			// Without Time the field is 0, which means no limit: five runs of a full second each
			// leave the node running.
			Entity& endless = Spawn("<Walk/>", {Plain<MovementComponent, MovementComponentDefinition>()},
				{900.0f, 600.0f});
			EXPECT_EQ(RunTimes(endless, 5, 1.0f), std::vector<BehaviorResult>(5, R));
			EXPECT_EQ(Of<MovementComponent>(endless).moveInput.x, 1);

			Entity& runner = Spawn("<Run Time='0.03'/>", {Plain<MovementComponent, MovementComponentDefinition>()},
				{300.0f, 600.0f});
			MovementComponent& run = Of<MovementComponent>(runner);
			EXPECT_EQ(Run(runner), R);
			EXPECT_TRUE(run.runInput);
			// Cleared by hand, so that the check after the next run shows whether the finishing
			// step sets the input again. It must not.
			run.runInput = false;
			EXPECT_EQ(Run(runner), S);
			EXPECT_FALSE(run.runInput);
		}

		// Unlike Walk, Fly finishes within the very step that uses up its time: 0.25 against a
		// Time of 0.1 succeeds on the first run, and the input it wrote is still there afterwards.
		TEST_F(BehaviorGameNodesTest, FlyCopiesTheFacingAndLetsGoOfItsWall)
		{
			Entity& flyer = Spawn("<Fly Time='0.1'/>", {Plain<FlyMovementComponent, FlyMovementComponentDefinition>()},
				{600.0f, 600.0f}, {0.0f, -1.0f});
			// A cell is set first so that the reset to (-1, -1), which stands for no wall, can be
			// seen.
			TestLevelWorld::PhysicsOf(flyer).attachedCell = {5, 4};
			EXPECT_EQ(Run(flyer, 0.25f), S);
			EXPECT_EQ(TestLevelWorld::PhysicsOf(flyer).attachedCell.x, -1);
			EXPECT_EQ(TestLevelWorld::PhysicsOf(flyer).attachedCell.y, -1);
			EXPECT_EQ(Of<FlyMovementComponent>(flyer).flyInput.y, -1.0f);

			// One run covers the whole cycle: the inverted test passes while no fixed speed is
			// set, Set writes 5, and the plain test then passes on what Set has just written in
			// the same step.
			Entity& ballistic = Spawn("<Sequence><FlyBallistic Test='1' Invert='true'/><FlyBallistic Set='1' Speed='5'/>"
									  "<FlyBallistic Test='1'/></Sequence>",
				{Plain<FlyMovementComponent, FlyMovementComponentDefinition>()}, {900.0f, 600.0f});
			EXPECT_EQ(Run(ballistic), S);
			EXPECT_EQ(Of<FlyMovementComponent>(ballistic).fixedSpeed, 5.0f);
		}

		// Both nodes map a measure onto a multiplier in a straight line and clamp it at the ends.
		// For the halfway jump, h is 600 - 300 = 300, (300 - 100) / (500 - 100) is 0.5, and the
		// strength becomes 1 + 0.5 * (2 - 1) = 1.5. For the halfway catch up, 300 / 600 is 0.5 as
		// well, giving 1 + 0.5 * (3 - 1) = 2.
		TEST_F(BehaviorGameNodesTest, JumpAndCatchupScaleByTheEnemy)
		{
			const Entity& enemy = Spawn("", {}, {600.0f, 300.0f});
			const struct
			{
				const char* what;
				const char* node;
				float enemyY;
				bool pending;
				float jump;
				float speed;
			} cases[] = {
				// h = 600 - enemy y.
				{"halfway", "<Jump MinHeight='100' MaxHeight='500' MinMultiplier='1' MaxMultiplier='2'/>", 300.0f,
					false, 1.5f, 1.0f},
				{"below MinHeight", "<Jump MinHeight='100' MaxHeight='500' MinMultiplier='1' MaxMultiplier='2'/>",
					700.0f, false, 1.0f, 1.0f},
				{"above MaxHeight", "<Jump MinHeight='100' MaxHeight='500' MinMultiplier='1' MaxMultiplier='2'/>",
					-900.0f, false, 2.0f, 1.0f},
				{"equal heights keep it", "<Jump MinHeight='100' MaxHeight='100' MinMultiplier='1' MaxMultiplier='2'/>",
					300.0f, false, 7.0f, 1.0f},
				{"pending jump", "<Jump MinHeight='100' MaxHeight='500' MinMultiplier='1' MaxMultiplier='2'/>", 300.0f,
					true, 7.0f, 1.0f},
				// Distance 300 - nothing scales beyond MaxDistance.
				{"catch up beyond", "<Catchup MinDistance='0' MaxDistance='200' MinMultiplier='1' MaxMultiplier='3'/>",
					300.0f, false, 7.0f, 3.0f},
				{"catch up halfway", "<Catchup MinDistance='0' MaxDistance='600' MinMultiplier='1' MaxMultiplier='3'/>",
					300.0f, false, 7.0f, 2.0f},
				// Equal ends would divide by zero: the low multiplier.
				{"catch up flat", "<Catchup MinDistance='50' MaxDistance='50' MinMultiplier='1.5' MaxMultiplier='3'/>",
					300.0f, false, 7.0f, 1.5f},
			};
			for (const auto& c : cases)
			{
				// The entity was kept as const, so it is fetched again for writing. It shares x
				// 600 with the jumper, which makes the height difference the whole distance
				// between them.
				Entity& enemyRecord = *level.Entities().GetComponent<Entity>(enemy.id);
				enemyRecord.position.y = c.enemyY;
				Entity& jumper
					= Spawn(c.node, {Plain<MovementComponent, MovementComponentDefinition>()}, {600.0f, 600.0f});
				MovementComponent& move = Of<MovementComponent>(jumper);
				// 7 is a value that no row computes, so a row expecting 7 shows that the node left
				// the jump strength alone. That holds for the Catchup rows, for a jump already
				// pending and for equal heights, and in each of them the node still succeeds.
				move.jumpStrength = 7.0f;
				move.jumpInput = c.pending;
				Target(jumper, enemy);
				EXPECT_EQ(Run(jumper), S) << c.what;
				EXPECT_FLOAT_EQ(move.jumpStrength, c.jump) << c.what;
				EXPECT_FLOAT_EQ(move.speedFactor, c.speed) << c.what;
				// The flush completes the removal, so the next row spawns its jumper at the same
				// place without the old one standing there.
				level.Remove(jumper.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		// The plain node starts a teleport and keeps running until the component stops
		// teleporting. The variants with Test or CheckForce just read the component: the count of
		// starts is 2 after the first entity and still 2 at the end.
		TEST_F(BehaviorGameNodesTest, TeleportWaitsForItsOwnStartAndTestsWithoutStarting)
		{
			Entity& porter = Spawn("<Teleport/>",
				{Plain<VisualEffectComponent, VisualEffectComponentDefinition>(),
					Plain<TeleportComponent, TeleportComponentDefinition>()},
				{600.0f, 600.0f});
			TeleportComponent& teleport = Of<TeleportComponent>(porter);
			// With the start refused the node has to fail at once; if it kept running, it would
			// wait for a teleport that never began.
			movement->accept = false;
			EXPECT_EQ(Run(porter), F);
			movement->accept = true;
			EXPECT_EQ(RunTimes(porter, 2), (std::vector<BehaviorResult>{R, R}));
			EXPECT_EQ(movement->starts, 2);
			// Clearing the flag by hand takes the place of the arrival, which is what the running
			// node waits for.
			teleport.teleporting = false;
			EXPECT_EQ(Run(porter), S);

			Entity& tester = Spawn("<Sequence><Teleport Test='1'/><Teleport CheckForce='1'/></Sequence>",
				{Plain<VisualEffectComponent, VisualEffectComponentDefinition>(),
					Plain<TeleportComponent, TeleportComponentDefinition>()},
				{900.0f, 600.0f});
			TeleportComponent& tested = Of<TeleportComponent>(tester);
			// The sequence passes in just one of the three states tried: no cooldown left and
			// firedAlongAxis set. Each of the other two spoils one of these conditions and leaves
			// the other as it should be.
			tested.cooldownLeft = 0.0f;
			tested.firedAlongAxis = false;
			EXPECT_EQ(Run(tester), F);
			tested.firedAlongAxis = true;
			EXPECT_EQ(Run(tester), S);
			tested.cooldownLeft = 0.5f;
			EXPECT_EQ(Run(tester), F);
			EXPECT_EQ(movement->starts, 2);
		}

		// The push direction is cut to whole numbers toward zero when it is applied, so (-1.7,
		// 2.9) becomes (-1, 2); rounding would give (-2, 3). The compiled node itself still keeps
		// the fractions, as the frame test shows.
		TEST_F(BehaviorGameNodesTest, KnockbackGravityAndPushWriteTheirComponents)
		{
			Entity& pushed = Spawn("<Sequence><SetPushDirection Dir='-1.7,2.9'/><SetKnockback Amount='5,-6' Time='0.5' "
								   "TileCrushHardness='2'/><SetGravityMultiplier Value='0.5'/></Sequence>",
				{Plain<MovementComponent, MovementComponentDefinition>(),
					Plain<PushComponent, PushComponentDefinition>()},
				{600.0f, 600.0f});
			// Set beforehand, since the run has to end a jump in progress when the knockback takes
			// over.
			Of<MovementComponent>(pushed).jumping = true;
			EXPECT_EQ(Run(pushed), S);
			EXPECT_EQ(Of<PushComponent>(pushed).moveDirection.x, -1);
			EXPECT_EQ(Of<PushComponent>(pushed).moveDirection.y, 2);
			const MovementComponent& move = Of<MovementComponent>(pushed);
			EXPECT_EQ(move.knockbackVelocity.x, 5.0f);
			EXPECT_EQ(move.knockbackVelocity.y, -6.0f);
			EXPECT_EQ(move.knockbackTime, 0.5f);
			EXPECT_EQ(move.knockbackCrushHardness, 2.0f);
			EXPECT_FALSE(move.jumping);
			const PhysicsComponent& physics = TestLevelWorld::PhysicsOf(pushed);
			EXPECT_EQ(physics.gravityMultiplier, 0.5f);
			// The multiplier reaches the moving body too, not just the component's own field: 0.5
			// of a full gravity of 1000 is 500.
			EXPECT_EQ(physics.motion.gravity.y, 500.0f);

			// Without the components: the push fails, the knockback succeeds.
			Entity& bare = Spawn("<SetPushDirection Dir='1,0'/>", {}, {900.0f, 600.0f});
			EXPECT_EQ(Run(bare), F);
			Entity& stiff = Spawn("<SetKnockback Amount='5,0' Time='1'/>", {}, {300.0f, 600.0f});
			EXPECT_EQ(Run(stiff), S);
		}

		// Still compares each axis by itself with 0.01, and strictly. The velocity (0.0099,
		// -0.0099) has a length of about 0.014 and passes, so the length is not what is tested; a
		// single axis at exactly 0.01 fails.
		TEST_F(BehaviorGameNodesTest, StillAndOnGroundReadTheBody)
		{
			Entity& body = Spawn("<Sequence><Still/><OnGround/></Sequence>",
				{Plain<MovementComponent, MovementComponentDefinition>()}, {600.0f, 600.0f});
			PhysicsComponent& physics = TestLevelWorld::PhysicsOf(body);
			physics.motion.velocity = {0.0099f, -0.0099f};
			Of<MovementComponent>(body).onGround = true;
			EXPECT_EQ(Run(body), S);
			physics.motion.velocity = {0.0f, 0.01f};
			EXPECT_EQ(Run(body), F);
		}

		// ---- SetDirection ----

		TEST_F(BehaviorGameNodesTest, SetDirectionTurnsByEveryMode)
		{
			// The places decide the expected signs: the turner stands at (600, 600), the enemy up
			// and to the left of it, and the attacker straight to the right.
			const Entity& enemy = Spawn("", {}, {300.0f, 300.0f});
			const Entity& attacker = Spawn("", {}, {900.0f, 600.0f});
			const struct
			{
				const char* dir;
				fpVector2 facing;
				BehaviorResult result;
				fpVector2 expected;
				// Having a FlyMovementComponent changes the enemy mode. A walker turns along x
				// alone and gets (-1, 0), while a flyer takes the full way of (-300, -300), scaled
				// to length 1.
				bool flyer = false;
			} cases[] = {
				{"flip", {0.6f, 0.8f}, S, {-0.6f, -0.8f}},
				{"flip_x", {0.6f, 0.8f}, S, {-0.6f, 0.8f}},
				{"flip_y", {0.6f, 0.8f}, S, {0.6f, -0.8f}},
				{"last_damage_source", {-1.0f, 0.0f}, S, {1.0f, 0.0f}},
				{"last_damage_direction", {1.0f, 0.0f}, S, {0.0f, -1.0f}},
				{"enemy", {1.0f, 0.0f}, S, {-1.0f, 0.0f}},
				{"enemy", {1.0f, 0.0f}, S, {-0.70710677f, -0.70710677f}, true},
				{"0,-3", {1.0f, 0.0f}, S, {0.0f, -1.0f}},
				{"1,0", {-1.0f, 0.0f}, S, {1.0f, 0.0f}},
				{"0,0", {-1.0f, 0.0f}, S, {1.0f, 0.0f}},
				// Noise heard at x 100, left of the centre.
				{"noise", {1.0f, 0.0f}, S, {-1.0f, 0.0f}},
				{"up", {0.0f, 1.0f}, S, {0.0f, -1.0f}},
			};
			// Results always have length 1: '0,-3' gives (0, -1), and '0,0', which has no
			// direction, falls back to (1, 0). The last row is no real mode: 'up' compiles to mode
			// 0 with a warning and then acts like flip, which turns (0, 1) into (0, -1).
			for (const auto& c : cases)
			{
				LogCapture log;
				std::vector<ComponentRecord> records;
				records.reserve(2);
				records.push_back(Health(10.0f));
				if (c.flyer)
					records.push_back(Plain<FlyMovementComponent, FlyMovementComponentDefinition>());
				Entity& turner
					= Spawn(std::string("<SetDirection Dir='") + c.dir + "'/>", std::move(records), {600.0f, 600.0f}, c.facing);
				Target(turner, enemy);
				// Every source is filled in for every row, each pointing another way than the
				// enemy or the facing needs, so a mode that reads the wrong one tends to give a
				// wrong direction instead of failing quietly.
				Of<HealthComponent>(turner).lastAttacker = attacker.id;
				Of<HealthComponent>(turner).lastHitDirection = {0.0f, -5.0f};
				Behavior(turner).nodeVector2 = {100.0f, 0.0f};
				EXPECT_EQ(Run(turner), c.result) << c.dir;
				EXPECT_NEAR(turner.direction.x, c.expected.x, 1e-6f) << c.dir;
				EXPECT_NEAR(turner.direction.y, c.expected.y, 1e-6f) << c.dir;
				level.Remove(turner.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(BehaviorGameNodesTest, SetDirectionFailsWithoutWhatItTurnsToward)
		{
			// The turner has neither a HealthComponent nor a target. Each mode must then fail and
			// leave the facing as it was, instead of turning by some default.
			for (const char* dir : {"last_damage_source", "last_damage_direction", "enemy"})
			{
				Entity& turner = Spawn(std::string("<SetDirection Dir='") + dir + "'/>", {}, {600.0f, 600.0f});
				EXPECT_EQ(Run(turner), F) << dir;
				EXPECT_EQ(turner.direction.x, 1.0f) << dir;
			}
			// A flyer whose enemy sits on its centre looks right.
			Entity& flyer = Spawn("<SetDirection Dir='enemy'/>",
				{Plain<FlyMovementComponent, FlyMovementComponentDefinition>()}, {600.0f, 600.0f}, {0.0f, 1.0f});
			const Entity& onTop = Spawn("", {}, {600.0f, 600.0f});
			Target(flyer, onTop);
			EXPECT_EQ(Run(flyer), S);
			EXPECT_EQ(flyer.direction.x, 1.0f);
			EXPECT_EQ(flyer.direction.y, 0.0f);
		}

		// Only the size of each axis is compared, never its sign, so the test does not depend on
		// the numbers that seed 7 happens to give.
		TEST_F(BehaviorGameNodesTest, RandomDiagonalTakesOneCoinPerAxis)
		{
			Random random(7);
			Random* before = GetGlobalRandom();
			SetGlobalRandom(&random);
			Entity& turner = Spawn("<SetDirection Dir='random_diagonal'/>", {}, {600.0f, 600.0f});
			for (int i = 0; i < 8; ++i)
			{
				EXPECT_EQ(Run(turner), S);
				EXPECT_EQ(std::fabs(turner.direction.x), 0.70710677f);
				EXPECT_EQ(std::fabs(turner.direction.y), 0.70710677f);
			}
			// The generator lives on this test's stack, so the former one has to be put back
			// before it goes out of scope; otherwise the global pointer would dangle for the tests
			// that follow. The checks above do not return early, so this line is reached even when
			// one fails.
			SetGlobalRandom(before);
		}

		// ---- Targets ----

		TEST_F(BehaviorGameNodesTest, FindTargetTakesTheNearestLivingOtherFaction)
		{
			// The nearer entities are each skipped for a reason: the one at 650 shares the
			// faction, the one at 660 has no health left, and the one at 670 has no
			// ActorComponent.
			Entity& hunter = Spawn("<FindTarget/>", {Actor("cave")}, {600.0f, 600.0f});
			Spawn("", {Actor("cave")}, {650.0f, 600.0f});
			const Entity& dead = Spawn("", {Actor("player"), Health(0.0f)}, {660.0f, 600.0f});
			Spawn("", {}, {670.0f, 600.0f});
			// Has no HealthComponent, which counts as living, and is far away, which shows that a
			// missing Range means no limit.
			const Entity& far = Spawn("", {Actor("player")}, {2200.0f, 1500.0f});
			EXPECT_EQ(Run(hunter), S);
			EXPECT_EQ(TargetOf(hunter), far.id);
			(void)dead;

			// Two at the same edge distance: the later one in the walk.
			const EntityId left = Spawn("", {Actor("wisp")}, {400.0f, 600.0f}).id;
			const EntityId right = Spawn("", {Actor("wisp")}, {800.0f, 600.0f}).id;
			// Both candidates are equally far, so the order of the component list decides. The
			// test walks the same list to find the later entry and does not assume that it is the
			// one spawned last.
			EntityId later = 0;
			const ComponentListHandle actors = level.Entities().GetAll<ActorComponent>();
			for (const ComponentList::Entry& entry : *actors)
				if (entry.id == left || entry.id == right)
					later = entry.id;
			EXPECT_EQ(Run(hunter), S);
			EXPECT_EQ(TargetOf(hunter), later);

			Entity& lonely = Spawn("<FindTarget/>", {}, {1200.0f, 600.0f});
			EXPECT_EQ(Run(lonely), F);
			Entity& none = Spawn("<FindTarget Target='none'/>", {Actor("cave")}, {1300.0f, 600.0f});
			EXPECT_EQ(Run(none), F);
			// The left candidate is in front, but its edge distance is 200 - 20 - 20 = 160, beyond
			// the Range of 100, and the right one is behind.
			Entity& near = Spawn("<FindTarget Range='100' Dir='front'/>", {Actor("cave")}, {600.0f, 600.0f},
				{-1.0f, 0.0f});
			EXPECT_EQ(Run(near), F);
		}

		TEST_F(BehaviorGameNodesTest, ScanTargetSeesWhatItsShapeCovers)
		{
			// Box corner at exactly L = 100 from the scanner's centre.
			Entity& circle = Spawn("<ScanTarget Shape='circle' Range='100'/>", {Actor("cave")}, {600.0f, 600.0f});
			// A body reaches 20 to each side and 40 up and down. Its nearest corner is therefore
			// (60, 80) away, a distance of exactly 100, and touching the circle is not enough. One
			// unit closer on both axes gives (59, 79), about 98.6, and is seen.
			const Entity& corner = Spawn("", {Actor("player")}, {600.0f + 60.0f + 20.0f, 600.0f + 80.0f + 40.0f});
			EXPECT_EQ(Run(circle), F);
			Move(*level.Entities().GetComponent<Entity>(corner.id), {679.0f, 719.0f});
			EXPECT_EQ(Run(circle), S);
			EXPECT_EQ(TargetOf(circle), corner.id);

			// A block is seen whatever its faction; SetTarget false leaves slot 0.
			Entity& boxer = Spawn("<ScanTarget Range='200' Height='40' Filter='block' SetTarget='false'/>",
				{Actor("cave")}, {1200.0f, 600.0f});
			Spawn("", {}, {1300.0f, 600.0f}, {1.0f, 0.0f}, CollisionType::Block);
			EXPECT_EQ(Run(boxer), S);
			EXPECT_EQ(TargetOf(boxer), 0u);

			// A zero direction queries the centre point alone, not a NaN box.
			Entity& pointer = Spawn("<ScanTarget Direction='0,0' Range='500' Height='500'/>", {Actor("cave")},
				{1800.0f, 600.0f});
			const Entity& inside = Spawn("", {Actor("player")}, {1810.0f, 600.0f});
			EXPECT_EQ(Run(pointer), S);
			EXPECT_EQ(TargetOf(pointer), inside.id);
			// The body now covers x 1880 to 1920 and no longer contains the point at x 1800. A box
			// of the given Range of 500 would still have found it.
			Move(*level.Entities().GetComponent<Entity>(inside.id), {1900.0f, 600.0f});
			EXPECT_EQ(Run(pointer), F);
		}

		// The default Direction of (1, 0) is relative to the facing. The scanner looks left, so
		// its box of length 200 covers x below 1200: the player at 1300 stays unseen and the one
		// at 1100 is found.
		TEST_F(BehaviorGameNodesTest, ScanTargetsBoxTurnsWithTheFacing)
		{
			Entity& scanner = Spawn("<ScanTarget Range='200' Height='60'/>", {Actor("cave")}, {1200.0f, 600.0f},
				{-1.0f, 0.0f});
			const Entity& behind = Spawn("", {Actor("player")}, {1300.0f, 600.0f});
			EXPECT_EQ(Run(scanner), F);
			const Entity& ahead = Spawn("", {Actor("player")}, {1100.0f, 600.0f});
			EXPECT_EQ(Run(scanner), S);
			EXPECT_EQ(TargetOf(scanner), ahead.id);
			// Its own side is no enemy.
			Entity& friendScanner = Spawn("<ScanTarget Range='200' Height='60'/>", {Actor("player")},
				{1200.0f, 900.0f}, {1.0f, 0.0f});
			Spawn("", {Actor("player")}, {1300.0f, 900.0f});
			EXPECT_EQ(Run(friendScanner), F);
			(void)behind;
		}

		// The listener is 300 away, within both its own listening distance of 500 and the noise's
		// Range of 1000. The place it remembers in nodeVector2 is the centre of the entity that
		// made the noise, and it is what the noise mode of SetDirection turns toward.
		TEST_F(BehaviorGameNodesTest, NoiseIsHeardFromTheEntitysCentre)
		{
			auto listener = std::make_shared<ActorComponentDefinition>();
			listener->faction = InternString("cave");
			listener->noiseListenDistance = 500.0f;
			Entity& ear = Spawn("<Wait/>", {Record(ActorComponent::ComponentTypeIndex, listener)}, {1000.0f, 600.0f});
			Entity& shouter = Spawn("<Noise Range='1000'/>", {}, {700.0f, 600.0f});
			EXPECT_EQ(Run(shouter), S);
			// Stops the test here when nothing was raised, because back() on an empty list is
			// undefined.
			ASSERT_FALSE(level.behavior->raised.empty());
			EXPECT_EQ(level.behavior->raised.back().entity, ear.id);
			EXPECT_EQ(Behavior(ear).nodeVector2.x, 700.0f);
		}

		// InRange measures from edge to edge and includes its limit. With 20 taken off for each
		// body, a prey at x 740 is exactly 100 away and passes, while at 741 it is 101 away and
		// fails. A target without health fails the sequence although it is still in range.
		TEST_F(BehaviorGameNodesTest, TargetTestsAskTheSlot)
		{
			Entity& watcher = Spawn("<Sequence><HasTarget/><InRange Range='100' Direction='any'/></Sequence>",
				{Actor("cave")}, {600.0f, 600.0f});
			EXPECT_EQ(Run(watcher), F);
			Entity& prey = Spawn("", {Actor("player"), Health(1.0f)}, {700.0f, 600.0f});
			Target(watcher, prey);
			// Edge distance 100 - 20 - 20.
			EXPECT_EQ(Run(watcher), S);
			Move(prey, {741.0f, 600.0f});
			EXPECT_EQ(Run(watcher), F);
			Move(prey, {740.0f, 600.0f});
			EXPECT_EQ(Run(watcher), S);
			Of<HealthComponent>(prey).health = 0.0f;
			EXPECT_EQ(Run(watcher), F);

			// Not flushed, so the tests must already refuse an entity whose removal is merely
			// pending. Asking for it also empties the registers, and the last run checks that a
			// watcher without registers still just fails.
			level.Remove(prey.id, 1);
			EXPECT_EQ(Run(watcher), F);
			EXPECT_TRUE(Behavior(watcher).registers.empty());
			EXPECT_EQ(Run(watcher), F);
		}

		// Both tests are strict, and the distance runs from centre to centre, here 100, unlike the
		// edge distance of InRange. The way to the target is (1, 0), so its product with Dir '1,0'
		// is 1, which beats a MinDot of 0 but not one of 1. Without Dir the product is 0 and
		// fails. The entity faces left, which has no influence.
		TEST_F(BehaviorGameNodesTest, DirectionAndDistanceTestsNeedAStrictMargin)
		{
			const Entity& target = Spawn("", {}, {700.0f, 600.0f});
			const struct
			{
				const char* node;
				BehaviorResult result;
			} cases[] = {
				{"<TargetDirection/>", F},
				{"<TargetDirection Dir='1,0'/>", S},
				{"<TargetDirection Dir='-1,0'/>", F},
				{"<TargetDirection Dir='1,0' MinDot='1'/>", F},
				{"<TestTargetDistance/>", F},
				{"<TestTargetDistance Max='100'/>", F},
				{"<TestTargetDistance Max='100.01'/>", S},
			};
			for (const auto& c : cases)
			{
				Entity& entity = Spawn(c.node, {}, {600.0f, 600.0f}, {-1.0f, 0.0f});
				Target(entity, target);
				EXPECT_EQ(Run(entity), c.result) << c.node;
			}
		}

		TEST_F(BehaviorGameNodesTest, TimersAlarmsAndHurtsArePerceived)
		{
			// CheckTimer succeeds while time is left, not when it has run out: a timer of 0 fails
			// at once, and one of 0.5 passes in the same run that set it.
			Entity& timed = Spawn("<Sequence><SetTimer Time='0'/><CheckTimer/></Sequence>", {}, {600.0f, 600.0f});
			EXPECT_EQ(Run(timed), F);
			Entity& ticking = Spawn("<Sequence><SetTimer Time='0.5'/><CheckTimer/></Sequence>", {}, {700.0f, 600.0f});
			EXPECT_EQ(Run(ticking), S);
			EXPECT_EQ(Behavior(ticking).timeLeft, 0.5f);

			Entity& hurt = Spawn("<Sequence><WasPoked/><LastDamageElement Mask='fire'/></Sequence>", {Health(5.0f)},
				{800.0f, 600.0f});
			EXPECT_EQ(Run(hurt), F);
			Of<HealthComponent>(hurt).lastHitPoke = true;
			// The mask needs just one common bit: fire is 16, and 16 | 2 contains it.
			Of<HealthComponent>(hurt).lastHitElement = 16 | 2;
			EXPECT_EQ(Run(hurt), S);
			Entity& empty = Spawn("<LastDamageElement/>", {Health(5.0f)}, {900.0f, 600.0f});
			// With -1 every bit is set, so the failure can come only from the node's own empty
			// mask.
			Of<HealthComponent>(empty).lastHitElement = -1;
			EXPECT_EQ(Run(empty), F);

			Entity& guard = Spawn("<Sequence><TriggerAlarm/><AlarmActive/></Sequence>", {}, {1000.0f, 600.0f});
			EXPECT_EQ(Run(guard), S);
			EXPECT_TRUE(level.Level().alarmState.on);

			Entity& calm = Spawn("<ClearTarget/>", {}, {1100.0f, 600.0f});
			Target(calm, guard);
			EXPECT_EQ(Run(calm), S);
			EXPECT_EQ(TargetOf(calm), 0u);
		}

		// ---- Physics and terrain ----

		TEST_F(BehaviorGameNodesTest, SolidAndHookableSetOrTestTheirFlags)
		{
			// Without Test the node writes Set into the flag, and a missing Set counts as false.
			// With Test it returns the flag as it stands and ignores Set: a solid body passes with
			// Set 0, and a body that cannot be hooked fails with Set 0. Testing never changes the
			// flag.
			const struct
			{
				const char* node;
				bool solidBefore;
				bool hookableBefore;
				BehaviorResult result;
				bool solidAfter;
				bool hookableAfter;
			} cases[] = {
				{"<Solid/>", true, true, S, false, true},
				{"<Solid Set='1'/>", false, true, S, true, true},
				{"<Solid Test='1' Set='0'/>", true, true, S, true, true},
				{"<Solid Test='1' Set='1'/>", false, true, F, false, true},
				{"<CanBeHooked/>", true, true, S, true, false},
				{"<CanBeHooked Test='1' Set='0'/>", true, false, F, true, false},
				{"<CanBeHooked Test='1' Set='1'/>", true, true, S, true, true},
			};
			for (const auto& c : cases)
			{
				Entity& entity = Spawn(c.node, {}, {600.0f, 600.0f});
				PhysicsComponent& physics = TestLevelWorld::PhysicsOf(entity);
				physics.solid = c.solidBefore;
				physics.canBeHooked = c.hookableBefore;
				EXPECT_EQ(Run(entity), c.result) << c.node;
				EXPECT_EQ(physics.solid, c.solidAfter) << c.node;
				EXPECT_EQ(physics.canBeHooked, c.hookableAfter) << c.node;
				level.Remove(entity.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(BehaviorGameNodesTest, TurningSolidPushesOutWhoStandsInside)
		{
			// Pushing happens on the change to solid, so the flag is cleared first. The two boxes
			// reach 20 to each side, so the body at 610 is free at 600 + 20 + 20 = 640, a way of
			// 30; leaving to the left would take 50.
			Entity& block = Spawn("<Solid Set='1'/>", {}, {600.0f, 600.0f}, {1.0f, 0.0f}, CollisionType::Block);
			TestLevelWorld::PhysicsOf(block).solid = false;
			const Entity& inside = Spawn("", {}, {610.0f, 600.0f});
			EXPECT_EQ(Run(block), S);
			EXPECT_TRUE(TestLevelWorld::PhysicsOf(block).solid);
			// Out by the shorter way, to the right of the block's box.
			EXPECT_GE(inside.position.x, 640.0f);

			// Already solid: nothing is pushed again.
			Entity& again = *level.Entities().GetComponent<Entity>(inside.id);
			// The same record as inside, fetched for writing. It goes back into the block to show
			// that a second run, which changes nothing about the flag, leaves it there.
			Move(again, {610.0f, 600.0f});
			EXPECT_EQ(Run(block), S);
			EXPECT_EQ(inside.position.x, 610.0f);
		}

		// The x offset follows the facing. From 530 the probe lands at 400 when facing left and at
		// 660 when facing right, and from 290 facing right at 420. From 100 facing left it lands
		// at -30, outside the level, which must be handled without reading a tile.
		TEST_F(BehaviorGameNodesTest, CollideAtPositionMirrorsItsOffsetAndReadsTiles)
		{
			level.SetSolid(3, 5, 3, 5);
			const struct
			{
				const char* what;
				fpVector2 position;
				fpVector2 facing;
				BehaviorResult result;
			} cases[] = {
				// 130 left of x 530 is tile column 3.
				{"left into the tile", {530.0f, 610.0f}, {-1.0f, 0.0f}, S},
				{"right away from it", {530.0f, 610.0f}, {1.0f, 0.0f}, F},
				{"right into it", {290.0f, 610.0f}, {1.0f, 0.0f}, S},
				// Column -1 reads as open.
				{"left of the level", {100.0f, 610.0f}, {-1.0f, 0.0f}, F},
			};
			for (const auto& c : cases)
			{
				Entity& entity = Spawn("<CollideAtPosition Offset='130,0'/>", {}, c.position, c.facing);
				EXPECT_EQ(Run(entity), c.result) << c.what;
				level.Remove(entity.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		// Counts the runs in which the entity has moved less than the threshold, and succeeds on
		// the run after SampleCount such runs: with 2 that is fail, fail, succeed. Success sets
		// the count back to 0, so the next round starts over.
		TEST_F(BehaviorGameNodesTest, CannotGetCloserCountsStillSamples)
		{
			Entity& stuck = Spawn("<CannotGetCloser DistanceThresholdX='5' DistanceThresholdY='5' SampleCount='2'/>",
				{}, {600.0f, 600.0f});
			// The position of the last sample. It starts at the entity itself so that the very
			// first run already counts as standing still.
			Behavior(stuck).nodeVector1 = stuck.position;
			EXPECT_EQ(RunTimes(stuck, 3), (std::vector<BehaviorResult>{F, F, S}));
			EXPECT_EQ(Behavior(stuck).nodeValue, 0);
			EXPECT_EQ(RunTimes(stuck, 2), (std::vector<BehaviorResult>{F, F}));
			// A move of exactly the threshold is no longer still and clears the count. The new
			// place must become the sample, or the three runs after it would go on seeing a move
			// of 5 and never succeed.
			stuck.position.x += 5.0f;
			EXPECT_EQ(Run(stuck), F);
			EXPECT_EQ(Behavior(stuck).nodeValue, 0);
			EXPECT_EQ(RunTimes(stuck, 3), (std::vector<BehaviorResult>{F, F, S}));

			// With thresholds of 0 a move of 0 is not below the limit, so even an entity that
			// never moves is not counted.
			Entity& never = Spawn("<CannotGetCloser/>", {}, {900.0f, 600.0f});
			Behavior(never).nodeVector1 = never.position;
			EXPECT_EQ(RunTimes(never, 3), (std::vector<BehaviorResult>{F, F, F}));
		}

		// The node fails when a tile of hardness 2 lies in the strip next to the body on the way
		// to the target; hardness 1 does not stop it. The same hard tile beside the body blocks a
		// target on the right and is ignored for one on the left.
		TEST_F(BehaviorGameNodesTest, TilesTowardTargetProbesTheStripOnItsWay)
		{
			// Kind 1 of hardness 1, kind 2 of hardness 2.
			auto tileset = std::make_shared<Tileset>();
			tileset->tiles.resize(3);
			tileset->tiles[1].solid = tileset->tiles[2].solid = true;
			tileset->tiles[1].hardness = 1;
			tileset->tiles[2].hardness = 2;
			TilemapLayer& layer = *level.Level().level.layers[0];
			layer.tileset = tileset;
			// The new array starts out as zeros, so every cell of the 20 by 15 grid is open before
			// the first tile is placed.
			layer.cells = std::make_unique<uint16_t[]>(20 * 15);
			// Writes the kind into the layer, where the hardness is looked up, and the solid flag
			// into the level. Both have to change together; kind 0 clears them, which the loop
			// uses to take its tile away again.
			const auto place = [&](int32_t x, int32_t y, uint16_t kind) {
				layer.cells[std::size_t(y * 20 + x)] = kind;
				level.SetSolid(x, y, x, y, kind != 0);
			};

			const struct
			{
				const char* what;
				fpVector2 target;
				iVector2 tile;
				uint16_t kind;
				BehaviorResult result;
			} cases[] = {
				{"open way", {840.0f, 840.0f}, {5, 5}, 0, S},
				// The exact diagonal probes the strip below, y 641: row 5.
				{"hard below", {840.0f, 840.0f}, {5, 5}, 2, F},
				{"soft below", {840.0f, 840.0f}, {5, 5}, 1, S},
				{"hard beside", {1000.0f, 700.0f}, {5, 4}, 2, F},
				{"hard behind", {200.0f, 700.0f}, {5, 4}, 2, S},
				{"hard above", {600.0f, 100.0f}, {4, 4}, 2, F},
			};
			for (const auto& c : cases)
			{
				place(c.tile.x, c.tile.y, c.kind);
				const Entity& target = Spawn("", {}, c.target);
				Entity& digger = Spawn("<TilesTowardTarget/>", {}, {600.0f, 600.0f});
				Target(digger, target);
				EXPECT_EQ(Run(digger), c.result) << c.what;
				place(c.tile.x, c.tile.y, 0);
				level.Remove(digger.id, 1);
				level.Remove(target.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(BehaviorGameNodesTest, SetIgnoreCollisionTakesTheFirstOtherBodyOnce)
		{
			Entity& ghost = Spawn("<SetIgnoreCollision Filter='actor'/>", {}, {600.0f, 600.0f});
			const Entity& other = Spawn("", {}, {610.0f, 600.0f});
			EXPECT_EQ(Run(ghost), S);
			EXPECT_EQ(TestLevelWorld::PhysicsOf(ghost).ignoredEntity, other.id);

			Entity& lone = Spawn("<SetIgnoreCollision Filter='actor'/>", {}, {1600.0f, 600.0f});
			Spawn("", {}, {1610.0f, 600.0f}, {1.0f, 0.0f});
			EXPECT_EQ(Run(lone), S);
			// The run above has already done the work once, so anything that is allocated a single
			// time is not counted by the watch below. From then on, twenty more runs must not
			// allocate at all; the check is skipped where allocations cannot be watched.
			TestLevelWorld::PhysicsOf(lone).ignoredEntity = 0;
			TestLevelWorld::PhysicsOf(lone).physicalObject->ignoredId = 0;
			if (AllocationWatch::Available())
			{
				AllocationWatch watch;
				for (int i = 0; i < 20; ++i)
				{
					TestLevelWorld::PhysicsOf(lone).ignoredEntity = 0;
					Run(lone);
				}
				EXPECT_EQ(watch.Count(), 0u);
			}
		}

		// ---- Presentation ----

		TEST_F(BehaviorGameNodesTest, AnimateSendsTriggersAndInputs)
		{
			// The leading slash makes a trigger and is dropped from its name. Of the two plain
			// inputs just walk is left at the end, since '!run' takes back the run that was queued
			// earlier in the same step.
			Entity& animated = Spawn("<Sequence><Animate Input='/attack'/><Animate Input='run'/><Animate Input='walk'/>"
									 "<Animate Input='!run'/></Sequence>",
				{Plain<AnimationComponent, AnimationComponentDefinition>()}, {600.0f, 600.0f});
			EXPECT_EQ(Run(animated), S);
			const AnimationComponent& animation = Of<AnimationComponent>(animated);
			// Stops before the first element is read if the list does not hold exactly one.
			ASSERT_EQ(animation.pendingTriggers.size(), 1u);
			EXPECT_EQ(animation.pendingTriggers[0].ToStdString(), "attack");
			ASSERT_EQ(animation.pendingSetInputs.size(), 1u);
			EXPECT_EQ(animation.pendingSetInputs[0].ToStdString(), "walk");

			Entity& plain = Spawn("<Animate Input='run'/>", {}, {900.0f, 600.0f});
			EXPECT_EQ(Run(plain), F);
		}

		TEST_F(BehaviorGameNodesTest, ShakeAndInvisibleWriteTheVisualEffect)
		{
			// Takes the warning about the missing Time, which then becomes -1 and is passed on to
			// both the timer and the duration.
			LogCapture log;
			Entity& shaken = Spawn("<Shake Amplitude='3'/>",
				{Plain<VisualEffectComponent, VisualEffectComponentDefinition>()}, {600.0f, 600.0f});
			EXPECT_EQ(Run(shaken), S);
			const VisualEffectComponent& shake = Of<VisualEffectComponent>(shaken);
			EXPECT_EQ(shake.shakeTimer, -1.0f);
			EXPECT_EQ(shake.shakeDuration, -1.0f);
			EXPECT_EQ(shake.shakeAmplitude, 3.0f);
			EXPECT_EQ(shake.shakeEasing, MathTools::InvLinear);

			const struct
			{
				const char* node;
				bool invisibleBefore;
				BehaviorResult result;
				bool invisible;
				float invisibility;
			} cases[] = {
				{"<Invisible Set='1'/>", false, S, true, 0.25f},
				{"<Invisible Set='1' Instant='1'/>", false, S, true, 1.0f},
				{"<Invisible Instant='1'/>", true, S, false, 0.0f},
				{"<Invisible Test='1' Set='1'/>", false, F, false, 0.25f},
			};
			for (const auto& c : cases)
			{
				Entity& entity = Spawn(
					c.node, {Plain<VisualEffectComponent, VisualEffectComponentDefinition>()}, {900.0f, 600.0f});
				VisualEffectComponent& effect = Of<VisualEffectComponent>(entity);
				effect.invisible = c.invisibleBefore;
				// A value between 0 and 1 tells the rows apart: a change without Instant leaves it
				// at 0.25, while Instant moves it straight to 1 or 0.
				effect.invisibility = 0.25f;
				effect.invisibilityFadeTime = 3.0f;
				EXPECT_EQ(Run(entity), c.result) << c.node;
				EXPECT_EQ(effect.invisible, c.invisible) << c.node;
				EXPECT_EQ(effect.invisibility, c.invisibility) << c.node;
				// The one failing row is also the one that only tests, so the result tells whether
				// the node wrote anything. Each write sets the fade time back to 0, and the test
				// leaves the 3 alone.
				EXPECT_EQ(effect.invisibilityFadeTime, c.result == S ? 0.0f : 3.0f) << c.node;
			}
		}

		// The focus belongs to one entity at a time. Another entity that asks for it, or lets go
		// of what it does not hold, still succeeds but changes nothing; once the owner has let go,
		// focusEntity is 0 and the next one to ask gets it.
		TEST_F(BehaviorGameNodesTest, TheFirstCameraFocusStaysUntilItsOwnerLetsGo)
		{
			// Counter 0 asks for the focus, any other value lets it go.
			const std::string tree = "<Select><Sequence><Counter Mode='test_equal' Value='0'/><SetCameraFocus Mode='enable'/></Sequence>"
									 "<SetCameraFocus Mode='disable'/></Select>";
			CameraSimulator& camera = level.collection->GetCameraSimulator();
			Entity& first = Spawn(tree, {}, {600.0f, 600.0f});
			Entity& second = Spawn(tree, {}, {900.0f, 600.0f});
			EXPECT_EQ(Run(first), S);
			EXPECT_EQ(camera.focusEntity, first.id);
			EXPECT_EQ(camera.focusProgress, -1.0f);
			EXPECT_EQ(camera.focusMaxDistance, level.constants.camera.focusMaxDistance);
			EXPECT_EQ(camera.focusAmount, level.constants.camera.focusAmount);
			EXPECT_EQ(camera.focusInterpolationTime, level.constants.camera.focusInterpolationTime);

			// Moved off its start value of -1, so that a restart caused by the second entity would
			// show.
			camera.focusProgress = 0.5f;
			EXPECT_EQ(Run(second), S);
			EXPECT_EQ(camera.focusEntity, first.id);
			EXPECT_EQ(camera.focusProgress, 0.5f);
			Behavior(second).nodeCounter = 1;
			EXPECT_EQ(Run(second), S);
			EXPECT_EQ(camera.focusEntity, first.id);

			// Its owner asking again starts the focus afresh.
			EXPECT_EQ(Run(first), S);
			EXPECT_EQ(camera.focusProgress, -1.0f);
			Behavior(first).nodeCounter = 1;
			EXPECT_EQ(Run(first), S);
			EXPECT_EQ(camera.focusEntity, 0u);
			Behavior(second).nodeCounter = 0;
			EXPECT_EQ(Run(second), S);
			EXPECT_EQ(camera.focusEntity, second.id);
		}
	}
}
