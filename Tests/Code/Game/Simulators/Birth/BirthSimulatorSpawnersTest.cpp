/*
 * Tests how spawners time their triggers, place what they spawn and keep count of it. A test takes
 * a fresh record from Definition(), changes it and hands it to Spawner() for a live spawner
 * entity, then usually drives the simulator with Step() or TriggerTimes(). Results are read from
 * the sound cues, from the entities that Bats() finds and from the spawner's own fields. The
 * simulator's clock carries on from step to step, so tests that loop over cases set it back to
 * zero and switch the old spawner off before the next case.
 */
#include "Game/Simulators/Birth/BirthSimulator.h"

#include "Code/Game/Simulators/EntityLevelFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Simulators/Level/LevelSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Spawners made from records built here over "sp_base" (a body of its
		// own) or "sp_cell" (a cell component), spawning "sp_bat", whose body
		// of (0, 0, 20, 40) collides with blocks and which has a drop
		// component. Their trigger and spawn sounds are "sp_trigger" and
		// "sp_spawn".
		class BirthSimulatorSpawnersTest : public test::EntityLevelFixture
		{
		protected:
			static void SetUpTestSuite()
			{
				EntityLevelFixture::SetUpTestSuite();
				// The static initialiser runs once per process, so a second set-up of the suite,
				// as in a repeated run, does not load the same definitions again.
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
						<Entity Name="sp_base" Persistent="false"><Physics><Bounds>-5;-5;10;10</Bounds></Physics></Entity>
						<Entity Name="sp_cell" Persistent="false"><Cell><CollisionType>texture</CollisionType>
							<Bounds>0;0;100;100</Bounds></Cell></Entity>
						<Entity Name="sp_bat"><Physics><CollideWith>block</CollideWith><Bounds>0;0;20;40</Bounds></Physics>
							<Drop/></Entity>
						<Entity Name="sp_puff" Persistent="false"/>
						<Entity Name="sp_wall" Persistent="false"><Physics><CollisionType>block</CollisionType>
							<Bounds>-100;-100;200;200</Bounds></Physics></Entity>
						</EntityDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			// The pause is fixed at 10 s, longer than the tests that keep it run, so a second
			// active period cannot mix into their results. The reference stays valid when records_
			// grows, because the vector holds shared pointers and not the records themselves.
			SpawnerComponentDefinition& Definition()
			{
				auto record = std::make_shared<SpawnerComponentDefinition>();
				record->entity = InternString("sp_bat");
				record->intervalMin = record->intervalMax = 10.0f;
				record->triggerSound = InternString("sp_trigger");
				record->spawnSound = InternString("sp_spawn");
				records_.push_back(record);
				return *record;
			}

			// The record must come from Definition(): it is looked up in records_ by address, and
			// one from elsewhere would leave the spawner component set without its record. Both
			// spawn phases run here, so the returned component belongs to a finished entity.
			SpawnerComponent& Spawner(const SpawnerComponentDefinition& record, const char* base = "sp_base",
				fpVector2 position = {600.0f, 600.0f}, fpVector2 direction = {1.0f, 0.0f})
			{
				// The base is copied so that the shared table stays as loaded; the copy keeps the
				// base's name.
				EntityDefinition& definition =
					definitions_.emplace_back(*DefinitionTable<EntityDefinition>::Instance().Find(InternString(base)));
				definition.components.Set(SpawnerComponent::ComponentTypeIndex);
				for (const auto& shared : records_)
					if (shared.get() == &record)
						definition.records.push_back({SpawnerComponent::ComponentTypeIndex, shared});
				Entity& entity = *Birth().CreateFromDefinition(definition, position, direction, 0, fpRect{});
				Birth().FinishSpawn(entity);
				return *entity.GetComponentIfPresent<SpawnerComponent>();
			}

			// One step of the birth simulator with every entity in the update
			// list; the sounds it asked for, by cue.
			std::vector<std::string> Step(float seconds)
			{
				// The list is rebuilt before each update so that entities spawned in earlier steps
				// take part. Old sound requests are dropped so that the returned cues belong to
				// this step alone.
				Level().updateList = System().GetAll<Entity>();
				Level().audioRequests.clear();
				Birth().Update(UpdateContext{seconds, 0.0});
				std::vector<std::string> cues;
				for (const auto& request : Level().audioRequests)
					cues.push_back(request.cue.ToStdString());
				return cues;
			}

			// The clock times of the steps of 0.25 s that triggered, over the
			// seconds.
			std::vector<double> TriggerTimes(double seconds)
			{
				std::vector<double> times;
				// The limit is a clock time, not a duration, so nothing runs if the clock is
				// already there. The last step may land on the limit: with 5.0 the loop is entered
				// at 4.75 and still records a trigger at 5.0. Steps of 0.25 are exact in binary,
				// so callers can compare the times for equality.
				while (Birth().time < seconds)
					for (const std::string& cue : Step(0.25f))
						if (cue == "sp_trigger")
							times.push_back(Birth().time);
				return times;
			}

			// Entities are matched by definition name; spawners carry the name of their base and
			// are not counted.
			std::vector<Entity*> Bats()
			{
				std::vector<Entity*> found;
				const ComponentListHandle all = System().GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
					if (entry.Get<Entity>().definition->name == InternString("sp_bat"))
						found.push_back(&entry.Get<Entity>());
				return found;
			}

			std::vector<std::shared_ptr<SpawnerComponentDefinition>> records_;
			// A deque leaves earlier elements in place when emplace_back adds another, so entities
			// can go on pointing to the definition they were made from.
			std::deque<EntityDefinition> definitions_;
		};

		// Three triggers over 1.5 s lie 0.5 s apart, counted from the step that opens the period.
		// Running on to 3.0 s shows that no fourth one follows during the pause.
		TEST_F(BirthSimulatorSpawnersTest, ActivePeriodSpreadsItsTriggersEvenly)
		{
			struct Case
			{
				int32_t spawnsPerActiveTime;
				std::vector<double> expected;
			};
			// The period starts with the first step, at 0.25 s.
			const Case cases[] = {
				{3, {0.25, 0.75, 1.25}},
				{0, {}},
			};
			for (const Case& c : cases)
			{
				Birth().time = Birth().previousTime = 0.0;
				SpawnerComponentDefinition& record = Definition();
				record.activeTime = 1.5f;
				record.spawnsPerActiveTime = c.spawnsPerActiveTime;
				SpawnerComponent& spawner = Spawner(record);
				EXPECT_EQ(TriggerTimes(3.0), c.expected) << c.spawnsPerActiveTime;
				EXPECT_FALSE(spawner.inActivePeriod) << "pausing for the interval";
				spawner.active = false;
			}
		}

		TEST_F(BirthSimulatorSpawnersTest, DeactivateAfterActiveTimeSwitchesItOff)
		{
			SpawnerComponentDefinition& record = Definition();
			record.activeTime = 1.0f;
			record.deactivateAfterActiveTime = true;
			SpawnerComponent& spawner = Spawner(record);
			Step(0.25f);
			EXPECT_TRUE(spawner.inActivePeriod);
			// The first step opened the period, and four more of 0.25 s use up the 1 s of active
			// time. The timer then holds the 10 s interval although the spawner is off.
			for (int i = 0; i < 4; ++i)
				Step(0.25f);
			EXPECT_FALSE(spawner.active);
			EXPECT_FLOAT_EQ(spawner.timer, 10.0f) << "the timers are kept";
		}

		// Five steps take the clock to 1.25 s, with triggers due at 0.25, 0.75 and 1.25; the first
		// two fill both slots. In a step that does both, the spawn sound is asked for before the
		// trigger sound.
		TEST_F(BirthSimulatorSpawnersTest, FullSlotsStopTriggersUntilASpawnDies)
		{
			SpawnerComponentDefinition& record = Definition();
			record.activeTime = 1.5f;
			record.spawnsPerActiveTime = 3;
			SpawnerComponent& spawner = Spawner(record);
			spawner.maxCount = 2;
			std::vector<std::string> all;
			for (int i = 0; i < 5; ++i)
				for (const std::string& cue : Step(0.25f))
					all.push_back(cue);
			EXPECT_EQ(all, (std::vector<std::string>{"sp_spawn", "sp_trigger", "sp_spawn", "sp_trigger"}))
				<< "the third trigger finds no slot: no sound";
			ASSERT_EQ(Bats().size(), 2u);
			for (Entity* bat : Bats())
			{
				EXPECT_TRUE(bat->forceNotPersistent);
				const DropComponent* drop = bat->GetComponentIfPresent<DropComponent>();
				ASSERT_NE(drop, nullptr);
				EXPECT_TRUE(drop->disableXpDrop);
				EXPECT_TRUE(drop->disableResourceDrop);
			}

			// The id is kept because the slot is filled again below, and only a comparison with
			// the old id shows that a new entity took it.
			const EntityId dead = spawner.livingSpawns[0];
			Birth().KillEntity(dead);
			System().FlushRemovedEntities();
			EXPECT_EQ(spawner.FindFreeSlot(), 0);
			// A pending spawn with its timer run out makes the next step spawn without waiting for
			// a trigger. The new bat takes slot 0, so the count is two again.
			spawner.pendingSpawns = 1;
			spawner.spawnTimer = 0.0f;
			Step(0.25f);
			EXPECT_NE(spawner.livingSpawns[0], dead);
			EXPECT_NE(spawner.livingSpawns[0], 0u);
			EXPECT_EQ(Bats().size(), 2u);
		}

		// Facing (-1, 0) turns the offset by half a circle, from (50, -20) to (-50, 20), which
		// gives the point (550, 620). Mirroring x alone would give y = 580.
		TEST_F(BirthSimulatorSpawnersTest, OffsetTurnsWithTheSpawnerAndTheBodyIsCentred)
		{
			SpawnerComponentDefinition& record = Definition();
			record.offset = {50.0f, -20.0f};
			SpawnerComponent& spawner = Spawner(record, "sp_base", {600.0f, 600.0f}, {-1.0f, 0.0f});
			const BirthSimulator::SpawnPlacement placement = Birth().ComputeSpawnPlacement(spawner);
			EXPECT_NEAR(placement.point.x, 550.0f, 1e-3f);
			EXPECT_NEAR(placement.point.y, 620.0f, 1e-3f);
			EXPECT_EQ(placement.direction, (fpVector2{-1.0f, 0.0f}));

			// Half of the 20 × 40 body is taken off the point, so the bat's position is (540,
			// 600).
			ASSERT_TRUE(Birth().SpawnFromSpawner(spawner));
			ASSERT_EQ(Bats().size(), 1u);
			const Entity& bat = *Bats()[0];
			// The body of (0, 0, 20, 40) has its centre on the spawn point.
			EXPECT_NEAR(bat.position.x + 10.0f, 550.0f, 1e-3f);
			EXPECT_NEAR(bat.position.y + 20.0f, 620.0f, 1e-3f);
		}

		TEST_F(BirthSimulatorSpawnersTest, ProjectileSpawnsAreFiredAndAFailedShotIsSilent)
		{
			SpawnerComponentDefinition& record = Definition();
			record.isProjectile = true;
			record.offset = {30.0f, 0.0f};
			// Facing (-1, 0) selects entry 7, whose type is fired in place of "sp_bat". The offset
			// of 30 is turned as well, so the shot starts at x = 570.
			record.directionalOverrides[7] = InternString("sp_bolt_west");
			SpawnerComponent& spawner = Spawner(record, "sp_base", {600.0f, 600.0f}, {-1.0f, 0.0f});
			// Requests made while the spawner was being built must not count against the silent
			// failure checked below.
			Level().audioRequests.clear();
			// The stand-in fires nothing: the spawn fails without its sound.
			EXPECT_FALSE(Birth().SpawnFromSpawner(spawner));
			EXPECT_TRUE(Level().audioRequests.empty());
			const auto& fired = game_.fakes.projectile->fired;
			ASSERT_EQ(fired.size(), 1u);
			EXPECT_EQ(fired[0].type, "sp_bolt_west") << "the override of the spawner's compass direction";
			EXPECT_EQ(fired[0].owner, spawner.owner->id);
			EXPECT_NEAR(fired[0].position.x, 570.0f, 1e-3f);
			EXPECT_EQ(fired[0].direction, (fpVector2{-1.0f, 0.0f}));
		}

		// Half a phase of the 2 s period moves the triggers 1 s earlier, from 2 and 4 to 1, 3 and
		// 5. The clock's start at 0 does not itself count as a trigger.
		TEST_F(BirthSimulatorSpawnersTest, GlobalTimingFollowsTheClockShiftedByThePhase)
		{
			struct Case
			{
				float activeTime;
				float interval;
				float phase;
				std::vector<double> expected;
			};
			// A period of 1 + 1 s: phase 0 at k × 2, phase 0.5 at k × 2 − 1; a
			// period of no length never triggers.
			const Case cases[] = {
				{1.0f, 1.0f, 0.0f, {2.0, 4.0}},
				{1.0f, 1.0f, 0.5f, {1.0, 3.0, 5.0}},
				{0.0f, 0.0f, 0.0f, {}},
			};
			for (const Case& c : cases)
			{
				// Both clock values go back together, so that no span of time from the last case
				// reaches into this one.
				Birth().time = Birth().previousTime = 0.0;
				SpawnerComponentDefinition& record = Definition();
				record.useGlobalTime = true;
				record.activeTime = c.activeTime;
				record.intervalMin = record.intervalMax = c.interval;
				record.spawnsPerActiveTime = 1;
				SpawnerComponent& spawner = Spawner(record);
				spawner.phase = c.phase;
				EXPECT_EQ(TriggerTimes(5.0), c.expected) << "phase " << c.phase;
				spawner.active = false;
			}
		}

		TEST_F(BirthSimulatorSpawnersTest, DelayedSpawnTriggersAtOnceAndFailsInAnOccupiedPlace)
		{
			SpawnerComponentDefinition& record = Definition();
			record.activeTime = 10.0f;
			record.spawnsPerActiveTime = 1;
			// A delay of 0.3 s is longer than one step of 0.25 s but shorter than two, so the
			// trigger and the spawn fall into separate steps.
			record.spawnDelay = 0.3f;
			// The spawn point is (900, 600), and the wall put there later covers x 800 to 1000 and
			// y 500 to 700.
			record.offset = {300.0f, 0.0f};
			Spawner(record);
			EXPECT_EQ(Step(0.25f), std::vector<std::string>{"sp_trigger"});
			EXPECT_TRUE(Bats().empty());
			// Something hard moves into the spawn place before the delay runs out.
			Spawn("sp_wall", {900.0f, 600.0f});
			EXPECT_TRUE(Step(0.25f).empty()) << "no spawn sound";
			EXPECT_TRUE(Bats().empty());

			// Free, the same delay ends in a spawn with its sound.
			SpawnerComponentDefinition& open = Definition();
			open.activeTime = 10.0f;
			open.spawnsPerActiveTime = 1;
			open.spawnDelay = 0.3f;
			// At y = 1800 and with no offset, this spawner is well clear of the wall. The first
			// one is still active, but its single trigger per 10 s is spent, so the cues below
			// come from this one.
			Spawner(open, "sp_base", {600.0f, 1800.0f});
			EXPECT_EQ(Step(0.25f), std::vector<std::string>{"sp_trigger"});
			EXPECT_EQ(Step(0.25f), std::vector<std::string>{"sp_spawn"});
			ASSERT_EQ(Bats().size(), 1u);
			const PhysicsComponent& body = *Bats()[0]->GetComponentIfPresent<PhysicsComponent>();
			ASSERT_NE(body.physicalObject, nullptr);
		}

		TEST_F(BirthSimulatorSpawnersTest, CellSpawnerCoversTheStripInFrontOfIt)
		{
			SpawnerComponentDefinition& record = Definition();
			// Its centre lies in tile (2, 3); it faces right from tile (3, 3).
			SpawnerComponent& facing = Spawner(record, "sp_cell", {250.0f, 410.0f}, {1.0f, 0.0f});
			iVector2 stop{0, 0};
			// The hard tile is looked up in the level, so the expected strip follows the map
			// instead of fixed numbers.
			game_.collection->GetLevelSimulator().WalkUntilHardTile(stop, {3, 3}, {1, 0});
			const fpRect strip = facing.owner->GetComponentIfPresent<CellComponent>()->boundsOverride;
			// The strip ends one tile before the hard one: a stop at x = 8 gives tiles 3 to 7, so
			// x = 360 and a width of 600. If tile 3 itself is hard, min and max swap the ends and
			// the strip covers tiles 2 and 3.
			const float firstX = static_cast<float>(std::min(3, stop.x - 1));
			const float lastX = static_cast<float>(std::max(3, stop.x - 1));
			EXPECT_EQ(strip, (fpRect{firstX * 120.0f, 360.0f, (lastX - firstX + 1.0f) * 120.0f, 120.0f}));

			// Facing off the axes there is no strip: the rectangle stays.
			SpawnerComponent& diagonal = Spawner(record, "sp_cell", {250.0f, 410.0f}, {0.6f, 0.8f});
			EXPECT_TRUE(diagonal.owner->GetComponentIfPresent<CellComponent>()->boundsOverride.IsZero());
		}
	}
}
