/*
 * Tests the ghosts that belong to possessable objects: how they spawn, wander, possess and
 * teleport. The fixture runs the real GhostSimulator but swaps the birth simulator for one that
 * can build a ghost, then rebuilds the simulator collection so that the swap takes effect. The
 * tests link ghost and object, set component fields by hand, call Update with a chosen step and
 * read back timers, velocities and recorded events. Random numbers come from a seeded generator
 * owned by the fixture, so a test can repeat the draws from a copy.
 */
#include "Game/Simulators/Actors/GhostSimulator.h"

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/GhostComponentDefinition.h"
#include "Game/Definitions/PossessComponentDefinition.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Event bits as the behaviour fake records them; RaisedFor returns such values.
		constexpr uint32_t OutOfBounds = 256;
		constexpr uint32_t PossessChanged = 1024;
		constexpr fpRect Bounds{-20.0f, -20.0f, 40.0f, 40.0f};

		// Spawns the one type it is given for "ghost", in the two phases of a
		// real spawn; nothing for any other type.
		class GhostBirthSimulator : public LevelBirthSimulator
		{
		public:
			using LevelBirthSimulator::LevelBirthSimulator;
			Entity* CreateEntity(mapped_const_string_ref type, const fpVector2& position, const fpVector2& direction,
				EntityId id, const fpRect& area) override
			{
				// The call to the base class records the request in spawns, which the tests count
				// and inspect, so it comes before the early return. Its result is not used.
				LevelBirthSimulator::CreateEntity(type, position, direction, id, area);
				// Until a test sets ghostType, no request is met. The caller then gets null, as it
				// would for a type that cannot be spawned.
				if (ghostType == nullptr || type.ToStdString() != "ghost")
					return nullptr;
				EntitySystem& system = world.levelState.entitySystem;
				// The id is raised before use, so the new entity gets one that no earlier entity
				// took from this counter.
				system.lastId = system.lastId + 1;
				Entity* entity = system.CreateComponents(system.lastId, *ghostType);
				entity->position = position;
				entity->direction = direction;
				entity->bounds = Bounds;
				// State 1 marks an entity that is built but not yet announced. The caller can
				// still set properties on it before FinishSpawn fires the added callbacks and
				// moves it to state 3.
				entity->spawnState = 1;
				return entity;
			}
			void FinishSpawn(Entity& entity) override
			{
				world.levelState.entitySystem.FireComponentsAdded(entity);
				entity.spawnState = 3;
			}
			const EntityDefinition* ghostType = nullptr;
		};

		class GhostSimulatorTest : public GameComponentTypesFixture
		{
		protected:
			GhostSimulatorTest()
			{
				// Has to be in place before ghosts draw turns. The destructor takes it away again,
				// so the global pointer does not outlive the generator.
				SetGlobalRandom(&random);
				// Without a fake in this slot the collection builds the real ghost simulator, the
				// one under test.
				level.fakes.overrides.ghost = nullptr;
				// The collection owns the fake; birth is only a raw pointer to it and is valid as
				// long as that collection lives.
				level.fakes.overrides.birth = [this](SimulatorCollection& c,
												  GameWorld& w) -> std::unique_ptr<BirthSimulator> {
					auto fake = std::make_unique<GhostBirthSimulator>(c, w, level.calls);
					birth = fake.get();
					return fake;
				};
				// The level came with a collection built before the overrides were changed. The
				// reset destroys it first; a plain assignment would build the new one while the
				// old one still existed.
				level.collection.reset();
				level.collection = std::make_unique<SimulatorCollection>(*level.world);
				ghostDefinition = std::make_shared<GhostComponentDefinition>();
				// The expected numbers in the tests follow from these values. The definition is
				// shared with the ghosts spawned, so a test can still change a value after
				// spawning, as the possession test does with the speed.
				ghostDefinition->roamRadius = 100.0f;
				ghostDefinition->speed = 10.0f;
				ghostDefinition->turnRadiusMin = 1.0f;
				ghostDefinition->turnRadiusMax = 2.0f;
				ghostDefinition->turnTimer = 2.0f;
				ghostDefinition->possessRange = 30.0f;
				ghostDefinition->possessWaitTime = 0.5f;
				ghostDefinition->possessMoveTimeMax = 1.0f;
				ghostDefinition->possessMoveSpeedMax = 100.0f;
				ghostDefinition->possessCooldown = 3.0f;
				ghostDefinition->teleportPredictTime = 2.0f;
				ghostDefinition->teleportPredictMaxSpeedSample = 50.0f;
				ghostDefinition->teleportPredictDownwardBias = 2.0f;
				// A behaviour with a name and no tree. The ghost needs the component because the
				// teleport reads its target from register 0.
				auto behavior = std::make_shared<BehaviorDefinition>();
				behavior->name = InternString("ghost_tree");
				ghostType = &level.Define("ghost", {Record(PhysicsComponent::ComponentTypeIndex, Body()),
														   Record(BehaviorComponent::ComponentTypeIndex, behavior),
														   Record(GhostComponent::ComponentTypeIndex, ghostDefinition)});
				possessDefinition = std::make_shared<PossessComponentDefinition>();
				possessDefinition->possessTime = 5.0f;
			}
			// The generator is a member and dies with the fixture, so the global pointer must not
			// keep its address.
			~GhostSimulatorTest() override { SetGlobalRandom(nullptr); }

			static ComponentRecord Record(int32_t type, std::shared_ptr<IDefinition> definition)
			{
				return {type, std::move(definition)};
			}
			static std::shared_ptr<PhysicsComponentDefinition> Body()
			{
				return TestLevelWorld::Body(CollisionType::Actor, 0, Bounds);
			}

			Entity& SpawnGhost(const fpVector2& at) { return level.Spawn(*ghostType, at); }

			// A possessable object; set runs before its components are
			// announced, as a level's properties are applied.
			Entity& SpawnObject(const fpVector2& at, void (*set)(PossessComponent&) = nullptr)
			{
				// The type is defined on first use and shared by later objects, and so is its
				// possessDefinition: a change there reaches all of them.
				if (objectType == nullptr)
					objectType = &level.Define("possessable", {Record(PhysicsComponent::ComponentTypeIndex, Body()),
																 Record(PossessComponent::ComponentTypeIndex, possessDefinition)});
				// Built directly and not through the birth fake, so birth->spawns holds only what
				// the simulators asked for.
				EntitySystem& system = level.Entities();
				system.lastId = system.lastId + 1;
				Entity& entity = *system.CreateComponents(system.lastId, *objectType);
				entity.position = at;
				entity.bounds = Bounds;
				// The properties have to be set before the callbacks fire: the ghost is requested
				// from them, at a place that depends on roamAreaOffset.
				if (set)
					set(*entity.GetComponentIfPresent<PossessComponent>());
				entity.spawnState = 1;
				// This call makes the ghost simulator ask for a ghost. Where ghostType is unset
				// none comes, and the test sets possessTarget by hand.
				system.FireComponentsAdded(entity);
				entity.spawnState = 3;
				return entity;
			}

			static GhostComponent& GhostOf(const Entity& entity) { return *entity.GetComponentIfPresent<GhostComponent>(); }
			static PossessComponent& PossessOf(const Entity& entity)
			{
				return *entity.GetComponentIfPresent<PossessComponent>();
			}
			GhostSimulator& Ghosts() { return level.collection->GetGhostSimulator(); }
			void Update(float dt)
			{
				totalTime += dt;
				Ghosts().Update(UpdateContext{dt, totalTime});
			}
			// Returns one value per raise, in order, over the whole test unless the test clears
			// the record.
			std::vector<uint32_t> RaisedFor(EntityId id) const
			{
				std::vector<uint32_t> events;
				for (const LevelBehaviorSimulator::Raised& raised : level.behavior->raised)
					if (raised.entity == id)
						events.push_back(raised.events);
				return events;
			}

			// The fixed seed makes the draws repeatable. Declared before the level, it is
			// destroyed after it.
			Random random{7};
			TestLevelWorld level;
			GhostBirthSimulator* birth = nullptr;
			std::shared_ptr<GhostComponentDefinition> ghostDefinition;
			std::shared_ptr<PossessComponentDefinition> possessDefinition;
			const EntityDefinition* ghostType = nullptr;
			const EntityDefinition* objectType = nullptr;
			double totalTime = 0.0;
		};

		// ---- Spawning ----

		TEST_F(GhostSimulatorTest, EveryPossessableObjectGetsAGhostOfItsOwnOnce)
		{
			// Has to be set before the object is spawned, because the ghost is requested while its
			// components are announced.
			birth->ghostType = ghostType;
			Entity& object = SpawnObject({600.0f, 600.0f}, [](PossessComponent& p) { p.roamAreaOffset = {50.0f, -10.0f}; });
			ASSERT_EQ(birth->spawns.size(), 1u);
			EXPECT_EQ(birth->spawns[0].type, "ghost");
			// The object's place plus its offset: 600 + 50 and 600 - 10.
			EXPECT_EQ(birth->spawns[0].position.x, 650.0f);
			EXPECT_EQ(birth->spawns[0].position.y, 590.0f);
			const EntityId ghostId = PossessOf(object).ghost;
			Entity* ghost = level.Entities().GetComponent<Entity>(ghostId);
			ASSERT_NE(ghost, nullptr);
			GhostComponent& g = GhostOf(*ghost);
			EXPECT_EQ(g.possessTarget, object.id);
			// Its roam centre is where it came into the world, until an update
			// takes its object's.
			EXPECT_EQ(g.roamCenter.x, 650.0f);
			EXPECT_EQ(g.roamCenter.y, 590.0f);

			// Removing the object lets its possessing ghost go.
			g.possessTimer = 2.0f;
			// A running possession is set up by hand, so that the removal has something to end.
			g.possessState = GhostSimulator::Active;
			PossessComponent& possess = PossessOf(object);
			level.Remove(object.id, 1);
			// The removal clears both sides: the ghost loses its timer, state and target, and the
			// object its ghost id.
			EXPECT_EQ(g.possessTimer, 0.0f);
			EXPECT_EQ(g.possessState, GhostSimulator::Inactive);
			EXPECT_EQ(g.possessTarget, 0u);
			EXPECT_TRUE(possess.ghostReleased);
			EXPECT_EQ(possess.ghost, 0u);
			// A released object never gets another.
			Ghosts().OnPossessAdded(possess);
			// Still one request, since ghostReleased bars a second ghost even though the object's
			// ghost id is 0 again.
			EXPECT_EQ(birth->spawns.size(), 1u);
		}

		TEST_F(GhostSimulatorTest, AnObjectWithoutAGhostTypeStaysAlone)
		{
			// The birth fake has no ghost type here and returns null. The object stays without a
			// ghost, and one warning is all that is logged.
			LogCapture log;
			Entity& object = SpawnObject({600.0f, 600.0f});
			EXPECT_EQ(PossessOf(object).ghost, 0u);
			EXPECT_EQ(log.Lines(), (std::vector<std::string>{"WARNING: Could not find/spawn ghost for possessed object.\n"}));
		}

		// ---- Movement ----

		TEST_F(GhostSimulatorTest, TheRoamCentreFollowsTheObjectAndBoundsTheGhost)
		{
			Entity& ghost = SpawnGhost({600.0f, 600.0f});
			GhostComponent& g = GhostOf(ghost);
			EXPECT_EQ(g.roamCenter.x, 600.0f);
			// Without a target the roam centre stays where the ghost was spawned. No physics step
			// runs in these tests, so the ghost's velocity does not change its position.
			Update(0.1f);
			EXPECT_EQ(g.roamCenter.x, 600.0f);
			EXPECT_TRUE(RaisedFor(ghost.id).empty());

			Entity& object = SpawnObject({900.0f, 600.0f}, [](PossessComponent& p) {
				p.roamAreaOffset = {-250.0f, 0.0f};
				p.roamAreaScale = 0.5f;
			});
			g.possessTarget = object.id;
			Update(0.1f);
			// The object's place plus its offset: 900 - 250.
			EXPECT_EQ(g.roamCenter.x, 650.0f);
			EXPECT_EQ(g.roamScale, 0.5f);
			// 50 from the centre is the edge of a range of 100 × 0.5: inside.
			EXPECT_TRUE(RaisedFor(ghost.id).empty());
			// Moves the centre to 651, which is 51 from the ghost and past the range of 50, so the
			// event is raised.
			PossessOf(object).roamAreaOffset.x = -249.0f;
			Update(0.1f);
			EXPECT_EQ(RaisedFor(ghost.id), (std::vector<uint32_t>{OutOfBounds}));
		}

		TEST_F(GhostSimulatorTest, TurnsAreDrawnEveryTurnTimerAndFollowTheBias)
		{
			Entity& ghost = SpawnGhost({600.0f, 600.0f});
			GhostComponent& g = GhostOf(ghost);
			std::vector<int> draws;
			for (int i = 0; i < 9; ++i)
			{
				const float before = g.turnTimer;
				Update(0.5f);
				// The timer only rises when a new turn is drawn; between draws it counts down.
				if (g.turnTimer > before)
					draws.push_back(i);
				// The sign is the direction of the turn, so only the size is held against the
				// range of 1 to 2.
				EXPECT_GE(std::fabs(g.turnRate), 1.0f);
				EXPECT_LE(std::fabs(g.turnRate), 2.0f);
			}
			// Every four updates of 0.5 s.
			EXPECT_EQ(draws, (std::vector<int>{0, 3, 7}));

			// With a bias running at the draw: the full rate the short way round.
			for (const float offset : {1.0f, -1.0f, 3.0f, -3.0f})
			{
				// A timer at 0 forces a draw in the next update, and steerTimer keeps the bias
				// running through it.
				g.turnTimer = 0.0f;
				g.steerTimer = 5.0f;
				// Adding a full turn before fmod keeps the angle from going negative for offsets
				// of -1 and -3. Three is just below half a turn, so the short way round still has
				// the sign of the offset.
				g.steerAngle = std::fmod(g.heading + offset + TwoPi, TwoPi);
				Update(0.01f);
				EXPECT_EQ(g.turnRate, offset > 0.0f ? 2.0f : -2.0f) << offset;
			}
		}

		TEST_F(GhostSimulatorTest, TheSpeedFactorMovesToItsTarget)
		{
			Entity& ghost = SpawnGhost({600.0f, 600.0f});
			GhostComponent& g = GhostOf(ghost);
			// No rate has been set yet, so the factor takes its target at once.
			g.targetSpeedFactor = 3.0f;
			Update(0.25f);
			EXPECT_EQ(g.speedFactor, 3.0f);
			g.targetSpeedFactor = 2.0f;
			g.speedFactorRate = 2.0f;
			Update(0.25f);
			// With a rate of 2 the factor falls by 2 × 0.25, from 3 to 2.5.
			EXPECT_EQ(g.speedFactor, 2.5f);
			Update(0.5f);
			// A step of 0.5 could move the factor by 1, to 1.5, but it stops at its target.
			EXPECT_EQ(g.speedFactor, 2.0f);
			// The wandering speed is the definition's speed times the factor.
			const fpVector2 v = TestLevelWorld::PhysicsOf(ghost).motion.velocity;
			EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 20.0f, 1e-4f);
		}

		// ---- Possession ----

		TEST_F(GhostSimulatorTest, APossessionPullsTheGhostInAndTurnsActiveInRange)
		{
			Entity& ghost = SpawnGhost({100.0f, 600.0f});
			Entity& object = SpawnObject({1100.0f, 600.0f});
			GhostComponent& g = GhostOf(ghost);
			g.possessTarget = object.id;
			// With no wandering speed, the velocity read below is the pull alone.
			ghostDefinition->speed = 0.0f;
			// With false as the last argument the ghost first waits possessWaitTime; with true, as
			// used further down, the wait is 0.
			ASSERT_TRUE(Ghosts().SetPossessing(g, true, false));
			EXPECT_EQ(g.possessState, GhostSimulator::InProgress);
			EXPECT_EQ(g.possessWaitTimer, 0.5f);
			// Waiting: no pull yet.
			Update(0.25f);
			// The second step uses up the wait of 0.5 and still gives no pull.
			Update(0.25f);
			EXPECT_EQ(TestLevelWorld::PhysicsOf(ghost).motion.velocity.x, 0.0f);
			std::vector<float> speeds;
			for (int i = 0; i < 5; ++i)
			{
				Update(0.25f);
				speeds.push_back(TestLevelWorld::PhysicsOf(ghost).motion.velocity.x);
			}
			// The pull grows to 100 over one second, so each step of 0.25 adds 25, and then it
			// stays at the maximum.
			EXPECT_EQ(speeds, (std::vector<float>{25.0f, 50.0f, 75.0f, 100.0f, 100.0f}));
			EXPECT_EQ(ghost.direction.x, 1.0f);

			// Within range: active, the object and the ghost told.
			level.behavior->raised.clear();
			level.entity->forced.clear();
			// Moved by hand to 15 from the object, inside the range of 30.
			ghost.position = {1085.0f, 600.0f};
			Update(0.25f);
			EXPECT_EQ(g.possessState, GhostSimulator::Active);
			// The possession time runs from the update it starts in.
			EXPECT_EQ(g.possessTimer, 4.75f);
			EXPECT_EQ(g.possessCooldown, 3.0f);
			EXPECT_EQ(RaisedFor(object.id), (std::vector<uint32_t>{PossessChanged}));
			EXPECT_EQ(RaisedFor(ghost.id), (std::vector<uint32_t>{PossessChanged}));

			// It ends when the time runs out, and the cooldown starts running.
			for (int i = 0; i < 20; ++i)
				Update(0.25f);
			// The 4.75 left are gone after 19 of the 20 updates.
			EXPECT_EQ(g.possessState, GhostSimulator::Inactive);
			EXPECT_EQ(g.possessTimer, 0.0f);
			// The cooldown of 3 has hardly begun, so even an immediate start is refused. Twelve
			// more updates cover the full 3 seconds.
			EXPECT_FALSE(Ghosts().SetPossessing(g, true, true));
			for (int i = 0; i < 12; ++i)
				Update(0.25f);
			EXPECT_TRUE(Ghosts().SetPossessing(g, true, true));
			EXPECT_EQ(g.possessWaitTimer, 0.0f);
		}

		TEST_F(GhostSimulatorTest, NoPossessionStartsDuringAnAlarmOrTwice)
		{
			Entity& ghost = SpawnGhost({100.0f, 600.0f});
			GhostComponent& g = GhostOf(ghost);
			// Refused because the ghost has no object yet.
			EXPECT_FALSE(Ghosts().SetPossessing(g, true, true));
			g.possessTarget = SpawnObject({1100.0f, 600.0f}).id;
			level.Level().alarmState.remaining = 0.5f;
			// The time left on the alarm is enough to refuse a start, also an immediate one.
			EXPECT_FALSE(Ghosts().SetPossessing(g, true, true));
			level.Level().alarmState.remaining = 0.0f;
			EXPECT_TRUE(Ghosts().SetPossessing(g, true, true));
			// The result tells whether anything changed: starting twice and stopping twice both
			// give false the second time.
			EXPECT_FALSE(Ghosts().SetPossessing(g, true, true));
			EXPECT_TRUE(Ghosts().SetPossessing(g, false, false));
			EXPECT_FALSE(Ghosts().SetPossessing(g, false, false));
		}

		TEST_F(GhostSimulatorTest, AnAlarmHoldsThePossessionTimeUnlessTheObjectRunsOn)
		{
			const struct
			{
				bool alarm;
				bool duringAlarm;
				float left;
			} cases[] = {
				{false, false, 4.0f},
				{true, false, 5.0f},
				{true, true, 4.0f},
			};
			for (const auto& c : cases)
			{
				// The definition is shared by the objects of all the cases, so it is set anew in
				// each one.
				possessDefinition->duringAlarm = c.duringAlarm;
				level.Level().alarmState.on = c.alarm;
				Entity& ghost = SpawnGhost({100.0f, 600.0f});
				GhostComponent& g = GhostOf(ghost);
				g.possessTarget = SpawnObject({1100.0f, 600.0f}).id;
				// The possession is set directly, which leaves out SetPossessing and its alarm
				// check.
				g.possessState = GhostSimulator::Active;
				g.possessTimer = 5.0f;
				for (int i = 0; i < 4; ++i)
					Update(0.25f);
				// Four steps of 0.25 take one second off, from 5 to 4, or nothing while the alarm
				// holds the time.
				EXPECT_EQ(g.possessTimer, c.left) << c.alarm << c.duringAlarm;
			}
		}

		TEST_F(GhostSimulatorTest, AGhostWhoseObjectIsGoneEndsItsPossessionWithoutAnAlarm)
		{
			Entity& ghost = SpawnGhost({100.0f, 600.0f});
			// Something that is no possessable object any more.
			const Entity& plain = level.Spawn(level.Define("plain", {Record(PhysicsComponent::ComponentTypeIndex, Body())}),
				{900.0f, 600.0f});
			GhostComponent& g = GhostOf(ghost);
			// The entity still exists but has no PossessComponent, so it is the missing component
			// that ends the possession.
			g.possessTarget = plain.id;
			g.possessState = GhostSimulator::Active;
			g.possessTimer = 5.0f;
			g.roamScale = 3.0f;
			Update(0.25f);
			// The time drops from 5 straight to 0, where one ordinary step would have left 4.75.
			EXPECT_EQ(g.possessTimer, 0.0f);
			EXPECT_EQ(g.possessState, GhostSimulator::Inactive);
			EXPECT_EQ(g.roamScale, 1.0f);
			// Back at its roam centre, the object's centre.
			EXPECT_EQ(ghost.position.x, 900.0f);
		}

		// ---- Teleports ----

		TEST_F(GhostSimulatorTest, TheTeleportLandsAheadOfTheTargetAndShortOfWalls)
		{
			Entity& ghost = SpawnGhost({100.0f, 100.0f});
			const Entity& target = level.Spawn(
				level.Define("runner", {Record(PhysicsComponent::ComponentTypeIndex, Body())}), {600.0f, 600.0f});
			GhostComponent& g = GhostOf(ghost);
			ghostDefinition->teleportPredictTime = 10.0f;
			// Without a target the ghost stays.
			EXPECT_EQ(Ghosts().PredictTeleportPosition(g).x, 100.0f);
			// The target is read from register 0 of the ghost's behaviour.
			ghost.GetComponentIfPresent<BehaviorComponent>()->registers[0] = target.id;

			// Capped at 50 each; downward ones count double.
			g.velocitySamples.fill({0.0f, 0.0f});
			// Four samples of 400 are cut to 50 and four of 20 downward count as 40, so over eight
			// samples the average is 200 / 8 = 25 and 160 / 8 = 20.
			for (int i = 0; i < 4; ++i)
				g.velocitySamples[std::size_t(i)] = {400.0f, 0.0f};
			for (int i = 4; i < 8; ++i)
				g.velocitySamples[std::size_t(i)] = {0.0f, 20.0f};
			// The average (25, 20); 10 s ahead.
			const fpVector2 average{25.0f, 20.0f};
			const float length = std::sqrt(average.x * average.x + average.y * average.y);
			// The copy repeats the draws the simulator will make and has to take them in the same
			// order: first the direction, then the unit number. Putting start back before a later
			// call gives that call the same draws.
			const Random start = random;
			Random copy = start;
			const fpVector2 scatter = copy.NextDirection();
			// Three quarters of the target's direction and one quarter of chance, brought back to
			// length 1 below.
			const fpVector2 mixed{0.75f * average.x / length + 0.25f * scatter.x,
				0.75f * average.y / length + 0.25f * scatter.y};
			const float mixedLength = std::sqrt(mixed.x * mixed.x + mixed.y * mixed.y);
			const fpVector2 d2{mixed.x / mixedLength, mixed.y / mixedLength};
			// The average speed is about 32, so the distance is about 320 before the random
			// stretch.
			const float distance = length * 10.0f * (1.0f + 0.2f * copy.NextUnit());
			const fpVector2 open = Ghosts().PredictTeleportPosition(g);
			EXPECT_NEAR(open.x, 600.0f + d2.x * distance, 1e-3f);
			EXPECT_NEAR(open.y, 600.0f + d2.y * distance, 1e-3f);

			// A wall in the way: 150 short of the centre of the tile it hits.
			level.SetSolid(0, 0, 19, 14);
			// Clears the tile the target stands in, which spans 600 to 720 both ways. The
			// direction keeps about 0.59 and 0.47 from the average against at most 0.25 of
			// scatter, so the ray runs right and down through this tile and meets the wall beyond
			// it.
			level.SetSolid(5, 5, 5, 5, false);
			iVector2 tile;
			random = start;
			ASSERT_TRUE(level.collection->GetLevelSimulator().RaycastTile({600.0f, 600.0f}, d2, distance, tile));
			const fpVector2 walled = Ghosts().PredictTeleportPosition(g);
			// Tiles are 120 wide, so the centre lies 60 past the tile's edge; from there it goes
			// back 150 along the ray.
			EXPECT_NEAR(walled.x, float(tile.x) * 120.0f + 60.0f - d2.x * 150.0f, 1e-3f);
			EXPECT_NEAR(walled.y, float(tile.y) * 120.0f + 60.0f - d2.y * 150.0f, 1e-3f);

			// The teleport moves it there; its picture starts where it was.
			random = start;
			Ghosts().TeleportGhost(g);
			EXPECT_NEAR(ghost.position.x, walled.x, 1e-3f);
			EXPECT_NEAR(ghost.position.y, walled.y, 1e-3f);
		}

		// The first solid tile covers x 600 to 720 and y 240 to 360, the second x 240 to 360 and y
		// 720 to 840.
		TEST_F(GhostSimulatorTest, TheRayStopsAtTheFirstSolidTile)
		{
			level.SetSolid(5, 2, 5, 2);
			level.SetSolid(2, 6, 2, 6);
			const LevelSimulator& tiles = level.collection->GetLevelSimulator();
			// The first two rays differ only in length: from x 60 the tile begins 540 away, so 600
			// hits and 539 does not. The diagonal ray covers 119 on both axes and meets the tile
			// exactly at its corner. A zero direction or length hits nothing, and the infinite ray
			// outside the level has to come to an end.
			const struct
			{
				fpVector2 start;
				fpVector2 direction;
				float length;
				bool hit;
				iVector2 tile;
			} cases[] = {
				{{60.0f, 300.0f}, {1.0f, 0.0f}, 600.0f, true, {5, 2}},
				// The tile's near edge is 540 away.
				{{60.0f, 300.0f}, {1.0f, 0.0f}, 539.0f, false, {}},
				{{60.0f, 300.0f}, {-1.0f, 0.0f}, 600.0f, false, {}},
				{{300.0f, 60.0f}, {0.0f, 2.0f}, 10000.0f, true, {2, 6}},
				// Through the corner of (2, 6) diagonally, from its upper left.
				{{121.0f, 601.0f}, {1.0f, 1.0f}, 300.0f, true, {2, 6}},
				{{600.0f, 600.0f}, {0.0f, 0.0f}, 600.0f, false, {}},
				{{600.0f, 600.0f}, {1.0f, 0.0f}, 0.0f, false, {}},
				// Beyond the level nothing is solid, however far it goes.
				{{-600.0f, 300.0f}, {-1.0f, 0.0f}, std::numeric_limits<float>::infinity(), false, {}},
			};
			for (const auto& c : cases)
			{
				iVector2 tile{-1, -1};
				EXPECT_EQ(tiles.RaycastTile(c.start, c.direction, c.length, tile), c.hit) << c.start.x << "," << c.start.y;
				// The tile is compared only after a hit; for a miss the test makes no demand on
				// it.
				if (c.hit)
				{
					EXPECT_EQ(tile.x, c.tile.x) << c.start.x << "," << c.start.y;
					EXPECT_EQ(tile.y, c.tile.y) << c.start.x << "," << c.start.y;
				}
			}
		}
	}
}
