/*
 * Covers the components that move entities: physics, walking, flying and wisps. The first tests
 * build definitions in code, spawn entities and check starting values, links between sibling
 * components and how many random numbers creation takes. The later ones fix the byte layout of
 * each record, including which fields are left out, how the save kind changes the physics record
 * and which errors bad bytes give. The last test checks that a pointer to a motion record survives
 * the adding of many entities.
 */
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/WispMovementComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Random.h"
#include "ComponentData.h"
#include "GameComponentTypesFixture.h"
#include "Support/ArchiveBytes.h"
#include "Support/EntitySpawner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		// Puts a generator with a known seed in the global slot for the life of each test. A
		// second Random with the same seed can then predict each draw that creation makes. The
		// fixture also owns the definitions, the entity system and the spawner.
		class MotionComponentsTest : public test::GameComponentTypesFixture
		{
		protected:
			MotionComponentsTest() : random_(12345) { SetGlobalRandom(&random_); }
			// Puts the former generator back before random_ is destroyed, so the global pointer
			// does not dangle. This also undoes the null set by the test without a generator.
			~MotionComponentsTest() override { SetGlobalRandom(before_); }

			// An entity type with the given records after the entity record, in
			// the order given (dependencies first, as the reader orders them).
			EntityDefinition& Define(std::vector<ComponentRecord> records)
			{
				// Each definition has its own heap allocation, so references returned earlier stay
				// valid when the vector grows.
				auto& definition = *definitions_.emplace_back(std::make_unique<EntityDefinition>());
				// Type 0 is marked without an entry in records; each given record then adds one
				// mark and one entry.
				definition.components.Set(0);
				for (ComponentRecord& record : records)
				{
					definition.components.Set(record.type);
					definition.records.push_back(std::move(record));
				}
				return definition;
			}

			// Without an argument the body gets a default definition.
			EntityDefinition& Physical(std::shared_ptr<PhysicsComponentDefinition> physics = nullptr)
			{
				if (!physics)
					physics = std::make_shared<PhysicsComponentDefinition>();
				return Define({{PhysicsComponent::ComponentTypeIndex, physics}});
			}

			// Physics is listed before movement because the movement component links to its
			// physics sibling when it is created.
			EntityDefinition& Walking(std::shared_ptr<MovementComponentDefinition> movement,
				std::shared_ptr<PhysicsComponentDefinition> physics = nullptr)
			{
				if (!physics)
					physics = std::make_shared<PhysicsComponentDefinition>();
				return Define(
					{{PhysicsComponent::ComponentTypeIndex, physics}, {MovementComponent::ComponentTypeIndex, movement}});
			}

			// T must be among the definition's records, since the pointer is dereferenced without
			// a check.
			template<class T>
			T& Spawn(const EntityDefinition& definition)
			{
				return *spawner_.Spawn(definition).GetComponentIfPresent<T>();
			}

			// Initialised before the constructor body runs, so it holds the generator that was
			// installed before this fixture's own.
			Random* before_ = GetGlobalRandom();
			Random random_;
			// Declared before the system so that the definitions outlive the entities made from
			// them.
			std::vector<std::unique_ptr<EntityDefinition>> definitions_;
			EntitySystem system_;
			// Must come after system_, which it is constructed with.
			test::EntitySpawner spawner_{system_};
		};

		TEST_F(MotionComponentsTest, CreationDrawsOnlyWhatTheDefinitionsAskFor)
		{
			auto still = std::make_shared<MovementComponentDefinition>();
			auto restless = std::make_shared<MovementComponentDefinition>();
			restless->checkEdgeTimer = 2.0f;
			restless->turbulence = {0.0f, 3.0f};
			auto clumping = std::make_shared<PhysicsComponentDefinition>();
			clumping->declumpifyTimer = 4.0f;
			clumping->gravityMultiplier = 0.25f;

			// A twin of random_ with the same seed. As long as both have made the same number of
			// draws, their states match, so comparing W and Z reveals an extra draw.
			Random expected(12345);
			MovementComponent& quiet = Spawn<MovementComponent>(Walking(still));
			EXPECT_EQ(random_.GetW(), expected.GetW()) << "no draw without edge timer, turbulence or declump";
			EXPECT_EQ(random_.GetZ(), expected.GetZ());
			EXPECT_EQ(quiet.edgeCheckTimer, 0.0f);
			EXPECT_EQ(quiet.turbulencePhase, 0.0f);
			EXPECT_EQ(quiet.physics, quiet.GetSiblingComponent<PhysicsComponent>());
			ASSERT_NE(quiet.physics, nullptr);
			EXPECT_EQ(quiet.physics->declumpTimer, 0.0f);

			// The physics component is made first, so it draws first; then the
			// edge timer, then the turbulence phase.
			MovementComponent& busy = Spawn<MovementComponent>(Walking(restless, clumping));
			// Three separate statements fix the order of the draws; inside a single expression the
			// order could vary.
			const float declumpDraw = expected.NextUnit();
			const float edgeDraw = expected.NextUnit();
			const float phaseDraw = expected.NextUnit();
			// The start is the interval times a unit draw, so a draw of 0.5 would start this 4
			// second timer at 2. It spreads entities of one kind over the interval.
			EXPECT_EQ(busy.physics->declumpTimer, 4.0f * declumpDraw);
			EXPECT_EQ(busy.edgeCheckTimer, 2.0f * edgeDraw);
			EXPECT_EQ(busy.turbulencePhase, phaseDraw);
			EXPECT_EQ(busy.physics->gravityMultiplier, 0.25f);
			// Matching states after three draws show that creation made no further ones.
			EXPECT_EQ(random_.GetW(), expected.GetW());

			// A second entity of the same kind takes the next draw.
			PhysicsComponent& next = Spawn<PhysicsComponent>(Physical(clumping));
			EXPECT_EQ(next.declumpTimer, 4.0f * expected.NextUnit());
		}

		// A tool or a test that makes bodies and walkers without the
		// system's generator gets them at the start of their intervals.
		TEST_F(MotionComponentsTest, CreationWithoutTheSystemsGeneratorStartsTheIntervals)
		{
			auto restless = std::make_shared<MovementComponentDefinition>();
			restless->checkEdgeTimer = 2.0f;
			restless->turbulence = {0.0f, 3.0f};
			auto clumping = std::make_shared<PhysicsComponentDefinition>();
			clumping->declumpifyTimer = 4.0f;
			// With no generator, creation must skip the draws and leave the timers and the phase
			// at 0, even though the definitions ask for them.
			SetGlobalRandom(nullptr);
			MovementComponent& walker = Spawn<MovementComponent>(Walking(restless, clumping));
			EXPECT_EQ(walker.edgeCheckTimer, 0.0f);
			EXPECT_EQ(walker.turbulencePhase, 0.0f);
			ASSERT_NE(walker.physics, nullptr);
			EXPECT_EQ(walker.physics->declumpTimer, 0.0f);
		}

		TEST_F(MotionComponentsTest, NewComponentsStartAtTheirDefaults)
		{
			auto light = std::make_shared<LightComponentDefinition>();
			auto physicsDefinition = std::make_shared<PhysicsComponentDefinition>();
			physicsDefinition->gravityMultiplier = 2.0f;
			// Physics and light come before the wisp and fly records, which link to them at
			// creation.
			const EntityDefinition& wispKind = Define({{PhysicsComponent::ComponentTypeIndex, physicsDefinition},
				{LightComponent::ComponentTypeIndex, light},
				{WispMovementComponent::ComponentTypeIndex, std::make_shared<WispMovementComponentDefinition>()},
				{FlyMovementComponent::ComponentTypeIndex, std::make_shared<FlyMovementComponentDefinition>()}});
			Entity& entity = spawner_.Spawn(wispKind);

			const PhysicsComponent& physics = *entity.GetComponentIfPresent<PhysicsComponent>();
			EXPECT_TRUE(physics.resting);
			EXPECT_EQ(physics.gravityMultiplier, 2.0f);
			EXPECT_TRUE(physics.solid);
			EXPECT_TRUE(physics.canBeHooked);
			EXPECT_EQ(physics.attachedCell, (iVector2{-1, -1}));
			EXPECT_EQ(physics.physicalObject, nullptr);
			// A new body has no transient velocity and is in no force field.
			EXPECT_FALSE(physics.IsMovedExternally());

			const WispMovementComponent& wisp = *entity.GetComponentIfPresent<WispMovementComponent>();
			EXPECT_EQ(wisp.state, WispState::Gone);
			EXPECT_EQ(wisp.physics, &physics);
			EXPECT_EQ(wisp.light, entity.GetComponentIfPresent<LightComponent>());
			EXPECT_NE(wisp.light, nullptr);

			const FlyMovementComponent& fly = *entity.GetComponentIfPresent<FlyMovementComponent>();
			EXPECT_EQ(fly.physics, &physics);
			EXPECT_EQ(DataOf(fly), Bytes(28, 0));
		}

		TEST_F(MotionComponentsTest, MovedExternallyByForceFieldsAndTransientVelocity)
		{
			PhysicsComponent physics;
			physics.motion.transientVelocity = {0.0f, -2.0f};
			EXPECT_TRUE(physics.IsMovedExternally());
			physics.motion.transientVelocity = {};
			// Ordinary velocity alone does not count as being moved from outside.
			physics.motion.velocity = {5.0f, 5.0f};
			EXPECT_FALSE(physics.IsMovedExternally());
			physics.inForceField = true;
			EXPECT_TRUE(physics.IsMovedExternally());
		}

		TEST_F(MotionComponentsTest, MovementSavesSeventyTwoBytesAndRestoresAWalk)
		{
			MovementComponent fresh;
			// The zeros also show that speedFactor is not stored, as it starts at 1.
			EXPECT_EQ(DataOf(fresh), Bytes(72, 0));

			MovementComponent walking;
			walking.moveToStuckFrames = 3;
			walking.moveToLastX = 1.0f;
			const Bytes tail = DataOf(walking);
			ASSERT_EQ(tail.size(), 72u);
			// The stuck count is a 4-byte integer with the low byte first, and 0x3F800000 is 1.0f.
			EXPECT_EQ(Bytes(tail.end() - 8, tail.end()), (Bytes{0x03, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F}))
				<< "the stuck count goes before the last x";

			walking.moveInput = {-1, 1};
			walking.running = true;
			walking.stepped = true;
			walking.knockbackTime = 0.5f;
			walking.knockbackVelocity = {-300.0f, -100.0f};
			walking.turbulenceOffset = {1.5f, -2.5f};
			walking.movingToTarget = true;
			walking.moveToStartX = 100.0f;
			walking.moveToTargetX = 480.0f;
			walking.moveToFacing = -1.0f;
			walking.moveToSnap = true;
			walking.speedFactor = 0.5f;
			walking.staggerTime = 0.2f;
			walking.inputLockTime = 1.0f;
			walking.jumpCooldown = 0.7f;

			MovementComponent restored;
			ASSERT_EQ(LoadInto(restored, DataOf(walking)), "");
			// Comparing the bytes covers the stored fields that are not checked one by one below.
			EXPECT_EQ(DataOf(restored), DataOf(walking));
			EXPECT_EQ(restored.moveInput, (iVector2{-1, 1}));
			EXPECT_TRUE(restored.movingToTarget);
			EXPECT_EQ(restored.moveToTargetX, 480.0f);
			EXPECT_EQ(restored.moveToStuckFrames, 3);
			EXPECT_EQ(restored.moveToLastX, 1.0f);
			// From here on the fields were set in the source but are not in the record, so the
			// restored component keeps its own defaults.
			EXPECT_FALSE(restored.moveToSnap);
			EXPECT_EQ(restored.speedFactor, 1.0f);
			EXPECT_EQ(restored.staggerTime, 0.0f);
			EXPECT_EQ(restored.inputLockTime, 0.0f);
			EXPECT_EQ(restored.jumpCooldown, 0.0f);

			Bytes badBool = DataOf(walking);
			// Byte 12 falls on a stored flag, which accepts just 0 and 1.
			badBool[12] = 2;
			EXPECT_EQ(LoadInto(restored, badBool), "Invalid bool value");
			// One byte short of the full record.
			EXPECT_EQ(LoadInto(restored, Bytes(71, 0)), "Unexpected end of stream");
		}

		TEST_F(MotionComponentsTest, PhysicsSnapshotsCarryTheMotionRecordFirst)
		{
			PhysicsComponent fresh;
			// The eight 0xFF bytes are the attached cell's two coordinates, both -1.
			EXPECT_EQ(DataOf(fresh, 0), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x01, 0x00}));

			PhysicsComponent far;
			// Both values need five bytes as varints instead of one, so the record grows from 12
			// to 12 + 4 + 4 = 20.
			far.ignoredEntity = 0xFFFFFFFFu;
			far.liquid = 0x10000000u;
			EXPECT_EQ(DataOf(far, 0).size(), 20u);
			// These sit on either side of the varint limit: 128 needs two bytes and 127 still fits
			// in one, giving 13.
			far.ignoredEntity = 128;
			far.liquid = 127;
			EXPECT_EQ(DataOf(far, 0).size(), 13u);

			PhysicsComponent moving;
			moving.bodyPosition = {1.0f, 2.0f};
			// Ten different numbers, so two swapped fields cannot cancel out.
			moving.motion = {{3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
			moving.gravityMultiplier = 0.5f;
			moving.attachedCell = {4, 9};
			moving.solid = false;
			for (const uint8_t saveKind : {1, 2})
			{
				const Bytes bytes = DataOf(moving, saveKind);
				// The first 57 bytes are the body position (8), the tag (4), the version (1), five
				// motion vectors (40) and the gravity multiplier (4). The other 12 are the same
				// record that save kind 0 writes alone.
				ASSERT_EQ(bytes.size(), 57u + 12u);
				EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 13), (Bytes{'P', 'O', 'B', 'S', 0}));
				float first = 0;
				// Copied out because byte 13 need not be aligned for a float.
				std::memcpy(&first, bytes.data() + 13, 4);
				EXPECT_EQ(first, 3.0f);
				EXPECT_EQ(Bytes(bytes.begin() + 57, bytes.end()), DataOf(moving, 0));

				PhysicsComponent restored;
				ASSERT_EQ(LoadInto(restored, bytes, saveKind), "");
				EXPECT_EQ(DataOf(restored, saveKind), bytes);
				EXPECT_EQ(restored.motion.transientVelocity, (fpVector2{11, 12}));
			}

			// A level's persistent data keeps what creation gave the motion.
			PhysicsComponent kept;
			kept.gravityMultiplier = 3.0f;
			kept.motion.gravity = {0.0f, 9.0f};
			kept.bodyPosition = {7.0f, 7.0f};
			ASSERT_EQ(LoadInto(kept, DataOf(moving, 0), 0), "");
			EXPECT_EQ(kept.gravityMultiplier, 3.0f);
			EXPECT_EQ(kept.motion.gravity, (fpVector2{0.0f, 9.0f}));
			EXPECT_EQ(kept.bodyPosition, (fpVector2{7.0f, 7.0f}));
			EXPECT_EQ(kept.attachedCell, (iVector2{4, 9}));
			EXPECT_FALSE(kept.solid);

			const Bytes whole = DataOf(moving, 1);
			Bytes wrongTag = whole;
			// The tag fills bytes 8 to 11 and the version is byte 12, so each of these two copies
			// breaks one of them.
			wrongTag[11] = 'X';
			Bytes newer = whole;
			newer[12] = 1;
			const struct
			{
				Bytes bytes;
				const char* error;
			} bad[] = {
				{wrongTag, "Invalid tag"},
				{newer, "Invalid version"},
				{Bytes(whole.begin(), whole.begin() + 40), "Unexpected end of stream"},
			};
			for (const auto& c : bad)
			{
				PhysicsComponent target;
				EXPECT_EQ(LoadInto(target, c.bytes, 1), c.error);
			}
		}

		TEST_F(MotionComponentsTest, SaveKindOfTheBlockSelectsThePhysicsLayout)
		{
			auto definition = std::make_shared<PhysicsComponentDefinition>();
			Entity& entity = spawner_.Spawn(Physical(definition));
			PhysicsComponent& physics = *entity.GetComponentIfPresent<PhysicsComponent>();
			physics.motion.velocity = {10.0f, -20.0f};
			physics.liquid = 99;
			for (const uint8_t saveKind : {0, 1})
			{
				SCOPED_TRACE(saveKind);
				OutputArchive out;
				system_.Save({&entity}, saveKind, out);
				// Cleared so that a value seen after the load must have come from the archive.
				physics.motion.velocity = {};
				physics.liquid = 0;
				InputArchive in(out.ShareBytes(), out.GetSize());
				// Load is not told the save kind; it has to take it from the saved block to pick
				// the right physics layout.
				system_.Load(in);
				EXPECT_EQ(physics.liquid, 99u);
				// Save kind 0 holds no motion, so the cleared velocity stays at zero.
				EXPECT_EQ(physics.motion.velocity, saveKind == 0 ? fpVector2() : (fpVector2{10.0f, -20.0f}));
				// The kind 0 round leaves the velocity at zero, so it is set again for the next
				// round. The liquid needs no such step because both kinds restore it.
				physics.motion.velocity = {10.0f, -20.0f};
			}
		}

		TEST_F(MotionComponentsTest, FlyKnockbackResumesWithTheTimeLeft)
		{
			FlyMovementComponent fly;
			fly.knockbackVelocity = {250.0f, -50.0f};
			fly.knockbackTime = 0.15f;
			fly.flyInput = {1.0f, 0.0f};
			fly.bounceTime = 0.3f;
			const Bytes bytes = DataOf(fly);
			ASSERT_EQ(bytes.size(), 28u);
			FlyMovementComponent restored;
			ASSERT_EQ(LoadInto(restored, bytes), "");
			EXPECT_EQ(restored.knockbackTime, 0.15f);
			EXPECT_EQ(restored.knockbackVelocity, (fpVector2{250.0f, -50.0f}));
			EXPECT_EQ(restored.bounceTime, 0.3f);
			EXPECT_EQ(LoadInto(restored, Bytes(bytes.begin(), bytes.end() - 1)), "Unexpected end of stream");
		}

		TEST_F(MotionComponentsTest, WispChecksItsEnumsAndLeavesTheSeekTime)
		{
			WispMovementComponent fresh;
			const Bytes gone = DataOf(fresh);
			// Signed varints store a non-negative number doubled, so the first byte 0x06 is state
			// 3. The second byte is approach mode 0.
			EXPECT_EQ(gone, (Bytes{0x06, 0x00, 0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));

			WispMovementComponent heading;
			heading.state = WispState::Idle;
			heading.approachMode = 1;
			heading.targetPoint = {640.0f, 360.0f};
			heading.lookAtEntity = 300;
			heading.errorIntegral = {0.5f, -0.5f};
			heading.seekTime = 2.0f;
			WispMovementComponent restored;
			// Neither the default nor the saved 2.0, so a stored seek time would be noticed.
			restored.seekTime = 4.0f;
			ASSERT_EQ(LoadInto(restored, DataOf(heading)), "");
			EXPECT_EQ(DataOf(restored), DataOf(heading));
			EXPECT_EQ(restored.approachMode, 1);
			EXPECT_EQ(restored.targetEntity, 0u);
			EXPECT_EQ(restored.targetPoint, (fpVector2{640.0f, 360.0f}));
			EXPECT_EQ(restored.seekTime, 4.0f) << "not stored";

			// States run from 0 to 3 and approach modes from 0 to 1. The first row takes the upper
			// limit of both; the others go one step past an end of one range.
			const struct
			{
				int32_t state;
				int32_t approachMode;
				const char* error;
			} cases[] = {
				{3, 1, ""}, {4, 0, "Invalid enum value."}, {-1, 0, "Invalid enum value."}, {0, 2, "Invalid enum value."},
				{0, -1, "Invalid enum value."},
			};
			for (const auto& c : cases)
			{
				OutputArchive out;
				out.WriteSignedVarint(c.state);
				out.WriteSignedVarint(c.approachMode);
				// State and mode take one byte each in the fresh record, so skipping two bytes
				// leaves the remainder. Only the two numbers written above vary between the cases.
				const Bytes rest(gone.begin() + 2, gone.end());
				out.WriteBytes(rest.data(), static_cast<uint32_t>(rest.size()));
				WispMovementComponent target;
				EXPECT_EQ(LoadInto(target, test::BytesOf(out)), c.error)
					<< c.state << ", " << c.approachMode;
			}
		}

		TEST_F(MotionComponentsTest, MotionRecordsStayPutWhileEntitiesAreAdded)
		{
			const EntityDefinition& kind = Physical();
			PhysicsComponent& first = Spawn<PhysicsComponent>(kind);
			// The id allows a fresh lookup later that does not rely on the reference.
			const EntityId firstId = first.GetEntityId();
			// Held as the physical object will hold it.
			MotionState* motion = &first.motion;
			motion->velocity = {1.0f, 2.0f};
			// Enough entities to make the component storage grow while the pointer is held.
			for (int i = 0; i < 10000; ++i)
				spawner_.Spawn(kind);
			// Written through the old pointer and read back through the lookup, which shows that
			// both still reach the same record.
			motion->acceleration = {3.0f, 4.0f};
			PhysicsComponent* found = system_.GetComponent<PhysicsComponent>(firstId);
			ASSERT_NE(found, nullptr);
			EXPECT_EQ(&found->motion, motion);
			EXPECT_EQ(found->motion.velocity, (fpVector2{1.0f, 2.0f}));
			EXPECT_EQ(found->motion.acceleration, (fpVector2{3.0f, 4.0f}));
			std::string failure;
			EXPECT_TRUE(system_.CheckConsistency(&failure)) << failure;
		}
	}
}
