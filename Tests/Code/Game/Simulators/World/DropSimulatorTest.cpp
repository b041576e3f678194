/*
 * Kills creatures with hand-made drop records and checks what they leave: orbs, experience, money,
 * a bloodstone, a drop entity or an explosion fuse. A test fills a record from Definition, builds
 * a creature around it with Creature and ends it with Kill. It then counts the living entities by
 * type and reads what the recording player simulator was given. Entities stay in the level between
 * kills of one test, so later checks work with running totals or differences. The simulator is
 * also called directly for orbs at a point and for recording a kill.
 */
#include "Game/Simulators/World/DropSimulator.h"

#include "Code/Game/Simulators/EntityLevelFixture.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/Random.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/State/Persistent.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numbers>
#include <string>

namespace vek
{
	namespace
	{
		constexpr float Pi = std::numbers::pi_v<float>;

		// A creature 20 units square at (500, 300), the player at (300, 300)
		// within the 1000 units of "DropMaxDistance"; the orbs, the drop entity,
		// the fuse and a bloodstone of a one-unit body are types of their own.
		class DropSimulatorTest : public test::EntityLevelFixture
		{
		protected:
			// Adds this suite's types to the shared definition tables after the base fixture has
			// loaded its own. The static local makes this happen once per process, so repeating
			// the suite does not load the same names again. The checks are EXPECT and not ASSERT
			// because the lambda returns a value, which ASSERT does not allow.
			static void SetUpTestSuite()
			{
				EntityLevelFixture::SetUpTestSuite();
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
						<Entity Name="orb_health_drop"><Physics/><Pickup><OrbVelocity>300</OrbVelocity></Pickup></Entity>
						<Entity Name="orb_light_drop"><Physics/><Pickup><OrbVelocity>300</OrbVelocity></Pickup></Entity>
						<Entity Name="orb_water_drop"><Physics/><Pickup><OrbVelocity>300</OrbVelocity></Pickup></Entity>
						<Entity Name="orb_diesel_drop"><Physics/><Pickup><OrbVelocity>300</OrbVelocity></Pickup></Entity>
						<Entity Name="orb_all_drop"><Physics/><Pickup><OrbVelocity>300</OrbVelocity></Pickup></Entity>
						<Entity Name="projectile_deathplosion_fuse" Persistent="false"/>
						<Entity Name="dr_loot"><Physics><Bounds>-5;-5;10;10</Bounds></Physics></Entity>
						<Entity Name="dr_stone"><Physics><CollideWith>block</CollideWith>
							<Bounds>-0.5;-0.5;1;1</Bounds></Physics></Entity>
						<Entity Name="dr_body"><Physics><Bounds>-10;-10;20;20</Bounds></Physics><Health/></Entity>
						</EntityDefinitions>)"),
						std::vector<std::string>{});
					// The tier values are picked to be told apart in the results: 2 multiplies
					// experience, 3 is added to it, and 7.9 shows whether the bounty is rounded or
					// cut.
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
						<Upgrade Name="fate.xpx2"><Tier><Value>2</Value></Tier></Upgrade>
						<Upgrade Name="pickaxe.bounty"><Tier><Value>7.9</Value></Tier></Upgrade>
						<Upgrade Name="pickaxe.bonus_xp"><Tier><Value>3</Value></Tier></Upgrade>
						</UpgradeDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			DropSimulatorTest()
			{
				// previous_ was initialized before this body, so it already holds the generator
				// that is replaced here.
				SetGlobalRandom(&random_);
				game_.constants.dropMaxDistance = 1000.0f;
				Entity* player = Spawn("el_plain", {300.0f, 300.0f});
				Level().playerId = player->id;
			}
			// Runs before random_ is destroyed, so the global pointer does not outlive the
			// generator it points at.
			~DropSimulatorTest() override { SetGlobalRandom(previous_); }

			// Makes an empty record owned by records_ and returns a reference to it. The creature
			// shares the record and does not copy it, so a test can go on changing it between
			// kills.
			DropComponentDefinition& Definition()
			{
				auto record = std::make_shared<DropComponentDefinition>();
				records_.push_back(record);
				return *record;
			}

			// A creature with the drop record at the place; its body and health
			// come from "dr_body".
			Entity& Creature(const DropComponentDefinition& drop, fpVector2 position = {500.0f, 300.0f})
			{
				// Each creature gets its own copy of the definition, so the drop component is not
				// added to the table's "dr_body". The deque leaves earlier elements in place as it
				// grows, which a vector would not, so what still refers to them stays valid.
				EntityDefinition& definition =
					definitions_.emplace_back(*DefinitionTable<EntityDefinition>::Instance().Find(InternString("dr_body")));
				definition.components.Set(DropComponent::ComponentTypeIndex);
				// The record is found by address, because the definition needs the shared pointer
				// and the caller has only a reference. A record that did not come from Definition
				// would match nothing and the creature would get no drops.
				for (const auto& record : records_)
					if (record.get() == &drop)
						definition.records.push_back({DropComponent::ComponentTypeIndex, record});
				Entity& creature = *Birth().CreateFromDefinition(definition, position, {1.0f, 0.0f}, 0, fpRect{});
				Birth().FinishSpawn(creature);
				return creature;
			}

			// Goes through the kill path, which leads to rewards. Taking the entity out with
			// RemoveEntity gives none.
			void Kill(const Entity& creature) { Birth().KillEntity(creature.id); }

			// The living entities of a type, in the entity table's order.
			std::vector<Entity*> Made(const char* type)
			{
				std::vector<Entity*> found;
				const ComponentListHandle all = System().GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
				{
					Entity& entity = entry.Get<Entity>();
					// An entity with a removal cause can still be in the table until the removed
					// ones are flushed, so it is filtered out here.
					if (entity.definition && entity.definition->name == InternString(type) && entity.removalCause == 0)
						found.push_back(&entity);
				}
				return found;
			}

			// Orb type names to their counts.
			std::map<std::string, int> Orbs()
			{
				// Kinds without a living orb are left out of the map. An empty map therefore means
				// no orbs at all, and comparing whole maps also catches an orb of an unexpected
				// kind.
				std::map<std::string, int> counts;
				for (const char* type : {"orb_health_drop", "orb_light_drop", "orb_water_drop", "orb_diesel_drop",
						 "orb_all_drop"})
					if (const std::size_t n = Made(type).size())
						counts[type] = static_cast<int>(n);
				return counts;
			}

			void Own(const char* upgrade, int32_t tier = 1) { game_.persistent->upgrades.tiers[InternString(upgrade)] = tier; }

			test::RecordingPlayerSimulator& Player() { return *game_.fakes.player; }

			Random random_{4242};
			// Must be read before the constructor body replaces the global generator.
			Random* previous_ = GetGlobalRandom();
			DropSimulator drops{*game_.collection, *game_.world};
			std::vector<std::shared_ptr<DropComponentDefinition>> records_;
			std::deque<EntityDefinition> definitions_;
		};

		TEST_F(DropSimulatorTest, OutOfRangeKillDropsItsEntityFacingThePlayerAndNothingElse)
		{
			DropComponentDefinition& drop = Definition();
			drop.dropEntity = InternString("dr_loot");
			drop.dropEntityFacingPlayer = true;
			drop.experience = 10;
			drop.health = 3;
			drop.bloodstoneDropRate = 1.0f;
			drop.bloodstoneResource = InternString("dr_stone");
			// 1500 - 300 is 1200 units from the player, beyond the 1000 allowed. Only the drop
			// entity is exempt from that limit.
			Kill(Creature(drop, {1500.0f, 300.0f}));

			ASSERT_EQ(Made("dr_loot").size(), 1u);
			EXPECT_EQ(Made("dr_loot")[0]->direction, (fpVector2{-1.0f, 0.0f})) << "the player is to its left";
			EXPECT_TRUE(Player().experience.empty());
			EXPECT_TRUE(Orbs().empty());
			EXPECT_TRUE(Made("dr_stone").empty());

			// The same kill with "OutsideScreen" gives everything.
			drop.outsideScreen = true;
			Kill(Creature(drop, {1500.0f, 300.0f}));
			ASSERT_EQ(Player().experience.size(), 1u);
			EXPECT_EQ(Orbs()["orb_health_drop"], 3);
			EXPECT_EQ(Made("dr_stone").size(), 1u);
		}

		TEST_F(DropSimulatorTest, DoubledExperienceTradesTheOrbsUnlessTheKillIsCreative)
		{
			Own("fate.xpx2");
			DropComponentDefinition& drop = Definition();
			drop.experience = 10;
			drop.health = 2;
			drop.random = 1;
			Kill(Creature(drop));
			ASSERT_EQ(Player().experience.size(), 1u);
			// 10 experience times the upgrade's 2. In exchange the 2 health orbs and the random
			// one are not dropped.
			EXPECT_EQ(Player().experience[0].amount, 20);
			// "ShowMeter" (true by default) counts it through the meter.
			EXPECT_EQ(Player().experience[0].kind, 0);
			EXPECT_TRUE(Orbs().empty());

			Entity& creative = Creature(drop);
			// Set by hand here; in play RecordKill sets it. A creative kill keeps the doubled 20
			// experience and still gives its orbs, 2 health and 1 random, but all three come as
			// "orb_all_drop".
			creative.GetComponentIfPresent<DropComponent>()->creative = true;
			Kill(creative);
			ASSERT_EQ(Player().experience.size(), 2u);
			EXPECT_EQ(Player().experience[1].amount, 20);
			EXPECT_EQ(Orbs(), (std::map<std::string, int>{{"orb_all_drop", 3}}));
		}

		TEST_F(DropSimulatorTest, RandomOrbsAreOfOneKindAndEasyModeAddsOnlyToSome)
		{
			struct Case
			{
				int32_t random;
				int32_t randomEasy;
				bool easy;
				int expectedOrbs;
			};
			// Easy mode adds to a count that is already there: 3 + 2 gives 5, but 0 stays 0 even
			// with 2 extra.
			const Case cases[] = {
				{3, 2, true, 5},
				{3, 2, false, 3},
				{0, 2, true, 0},
			};
			Own("lamp", 2);
			Own("jackhammer");
			for (const Case& c : cases)
			{
				game_.persistent->header.easyMode = c.easy;
				DropComponentDefinition& drop = Definition();
				drop.random = c.random;
				drop.randomEasy = c.randomEasy;
				// Orbs of earlier cases are still lying in the level, so only the difference to
				// this count belongs to the kill.
				const std::map<std::string, int> before = Orbs();
				Kill(Creature(drop));
				std::map<std::string, int> added = Orbs();
				int total = 0;
				int kinds = 0;
				for (auto& [type, count] : added)
				{
					// A kind seen for the first time has no entry in the earlier map, where at()
					// would throw, so it counts from 0.
					const int more = count - (before.count(type) ? before.at(type) : 0);
					total += more;
					kinds += more > 0 ? 1 : 0;
				}
				EXPECT_EQ(total, c.expectedOrbs) << c.random << " easy " << c.easy;
				// At most one and not exactly one, because the last case drops no orbs.
				EXPECT_LE(kinds, 1) << "one kind per kill";
			}
		}

		TEST_F(DropSimulatorTest, LightOrbsTurnIntoWaterOrbsWithTheTankUpgrade)
		{
			Own("lamp", 2);
			DropComponentDefinition& drop = Definition();
			drop.light = 2;
			drop.health = 1;
			Kill(Creature(drop));
			EXPECT_EQ(Orbs(), (std::map<std::string, int>{{"orb_health_drop", 1}, {"orb_light_drop", 2}}));

			Own("watertank.light_orbs_to_water");
			// The second kill adds 1 health and 2 water orbs to what the first one left. The light
			// count stays at 2, so the upgrade changes new orbs and not those already lying there.
			Kill(Creature(drop));
			EXPECT_EQ(Orbs(),
				(std::map<std::string, int>{{"orb_health_drop", 2}, {"orb_light_drop", 2}, {"orb_water_drop", 2}}));
		}

		TEST_F(DropSimulatorTest, SingleOrbFliesAwayFromThePlayerWithinAQuarterTurn)
		{
			// The player stands left of, above and right of the creature.
			struct Case
			{
				fpVector2 creature;
				float expectedAngle;
			};
			// The angle is that of the line from the player at (300, 300) to the creature. For
			// (300, 500) that line is (0, 200), which atan2 gives as Pi / 2; for (100, 300) it is
			// (-200, 0), which gives Pi.
			const Case cases[] = {
				{{500.0f, 300.0f}, 0.0f},
				{{300.0f, 500.0f}, Pi / 2.0f},
				{{100.0f, 300.0f}, Pi},
			};
			for (int seed = 1; seed <= 8; ++seed)
			{
				for (const Case& c : cases)
				{
					// Seeded again for each case, so a failure can be repeated from the seed in
					// its message without running the earlier cases.
					random_.Seed(static_cast<uint32_t>(seed));
					// Clears the orb of the previous case so that exactly one is left to measure.
					// Made returns a vector of its own, so removing entities does not disturb this
					// loop.
					for (Entity* orb : Made("orb_health_drop"))
						System().RemoveEntity(orb->id);
					System().FlushRemovedEntities();
					drops.SpawnOrbs(1, 0, 0, c.creature);
					ASSERT_EQ(Made("orb_health_drop").size(), 1u);
					const fpVector2 velocity =
						Made("orb_health_drop")[0]->GetComponentIfPresent<PhysicsComponent>()->motion.velocity;
					float off = std::atan2(velocity.y, velocity.x) - c.expectedAngle;
					// Brings the difference into -Pi to Pi. Around Pi the two angles can have
					// opposite signs: -3.0 - 3.14 is -6.14, which becomes about 0.14, the real
					// distance between them.
					off = std::remainder(off, 2.0f * Pi);
					// The quarter turn is the whole spread, so the orb may be an eighth of a turn
					// off to either side. The small extra allows for rounding.
					EXPECT_LE(std::fabs(off), Pi / 4.0f + 1e-4f) << "seed " << seed;
				}
			}
		}

		TEST_F(DropSimulatorTest, SpawnOrbsMakesTheCountsAskedFor)
		{
			// The counts are for health, water and diesel in that order. The three differ, so a
			// swapped pair would show in the map.
			drops.SpawnOrbs(2, 1, 3, {400.0f, 300.0f});
			EXPECT_EQ(Orbs(), (std::map<std::string, int>{
								  {"orb_health_drop", 2}, {"orb_water_drop", 1}, {"orb_diesel_drop", 3}}));
			for (Entity* orb : Made("orb_diesel_drop"))
				EXPECT_EQ(orb->position, (fpVector2{400.0f, 300.0f}));
		}

		// A weapon's drops of a kind: one orb of that kind at the point,
		// scattered as a kill's are; an unknown kind drops nothing.
		TEST_F(DropSimulatorTest, DropsOfAKindAreOneOrbOfThatKind)
		{
			struct Case
			{
				int32_t kind;
				const char* orb;
			};
			const Case cases[] = {{0, "orb_health_drop"}, {1, "orb_light_drop"}, {2, "orb_water_drop"},
				{3, "orb_diesel_drop"}, {4, "orb_all_drop"}};
			std::map<std::string, int> expected;
			for (const Case& c : cases)
			{
				drops.SpawnDropsAt(c.kind, {400.0f, 300.0f});
				++expected[c.orb];
				// The orbs add up over the cases. Comparing the whole map each time shows that a
				// call adds one orb of its own kind and leaves the other counts alone.
				EXPECT_EQ(Orbs(), expected) << c.kind;
			}
			for (Entity* orb : Made("orb_all_drop"))
				EXPECT_EQ(orb->position, (fpVector2{400.0f, 300.0f}));
			// The values just below and just above the known kinds 0 to 4.
			for (const int32_t unknown : {-1, 5})
				drops.SpawnDropsAt(unknown, {400.0f, 300.0f});
			EXPECT_EQ(Orbs(), expected);
			EXPECT_TRUE(log_.Contains("WARNING: Unknown drop kind 5"));
		}

		TEST_F(DropSimulatorTest, BloodstoneTriesFivePlacesTenUnitsApart)
		{
			// A wall of that half width around the drop position; the stone's
			// one-unit body first fits 20 units out beyond a wall of 12, never
			// within the five tries beyond one of 50.
			struct Case
			{
				const char* wall;
				float expectedDistance;
			};
			// The five tries are at 0, 10, 20, 30 and 40 units. At 10 the stone reaches from 9.5
			// to 10.5, still inside the wall of 12, and at 20 it is clear. Even 40 lies inside the
			// wall of 50. A distance of -1 stands for no stone.
			const Case cases[] = {
				{"", 0.0f},
				{"-12;-12;24;24", 20.0f},
				{"-50;-50;100;100", -1.0f},
			};
			int run = 0;
			for (const Case& c : cases)
			{
				DropComponentDefinition& drop = Definition();
				drop.bloodstoneDropRate = 1.0f;
				drop.bloodstoneResource = InternString("dr_stone");
				drop.bloodstoneThrowStrength = 100.0f;
				// Each case is 200 units further down, so a wall of an earlier case, at most 50
				// units to a side, is not in the way.
				const fpVector2 at{500.0f, 1000.0f + 200.0f * static_cast<float>(run++)};
				if (*c.wall)
				{
					EntityDefinition& wall = definitions_.emplace_back(
						*DefinitionTable<EntityDefinition>::Instance().Find(InternString("el_box")));
					for (ComponentRecord& record : wall.records)
						if (record.type == PhysicsComponent::ComponentTypeIndex)
						{
							// The record is shared with the table's "el_box", so its body is
							// copied before the bounds change. Writing into it directly would
							// resize the boxes of other tests.
							auto body = std::make_shared<PhysicsComponentDefinition>(
								*static_cast<const PhysicsComponentDefinition*>(record.definition.get()));
							body->bounds = ParseFpRect(c.wall);
							record.definition = body;
						}
					Birth().FinishSpawn(*Birth().CreateFromDefinition(wall, at, {1.0f, 0.0f}, 0, fpRect{}));
				}
				const std::vector<Entity*> before = Made("dr_stone");
				// The third place, (500, 1400), is about 1118 units from the player. Without this
				// flag its stone would be missing because of the range and not because of the
				// wall.
				drop.outsideScreen = true;
				Kill(Creature(drop, at));
				std::vector<Entity*> stones = Made("dr_stone");
				// The table's order is not the order of making.
				std::erase_if(stones, [&](Entity* stone) { return std::ranges::count(before, stone) > 0; });
				if (c.expectedDistance < 0.0f)
				{
					EXPECT_TRUE(stones.empty()) << c.wall;
					continue;
				}
				ASSERT_EQ(stones.size(), 1u) << c.wall;
				const fpVector2 p = stones[0]->position;
				EXPECT_NEAR(std::hypot(p.x - at.x, p.y - at.y), c.expectedDistance, 1e-3f) << c.wall;
			}
		}

		TEST_F(DropSimulatorTest, KillsWithoutRewardsDropNothingOfThatKind)
		{
			DropComponentDefinition& drop = Definition();
			drop.experience = 10;
			drop.health = 1;
			drop.bountyEnabled = true;
			drop.bloodstoneDropRate = 1.0f;
			drop.bloodstoneResource = InternString("dr_stone");

			// Removed without being killed: nothing at all.
			Entity& left = Creature(drop);
			System().RemoveEntity(left.id);
			EXPECT_TRUE(Player().experience.empty());
			EXPECT_TRUE(Orbs().empty());

			// Made by a spawner: orbs only; a pickaxe kill gives no bounty.
			Own("pickaxe.bounty");
			Entity& spawned = Creature(drop);
			DropComponent& flags = *spawned.GetComponentIfPresent<DropComponent>();
			flags.disableXpDrop = true;
			flags.disableResourceDrop = true;
			// The kill counts as a pickaxe kill by the material of the last hit, which is set by
			// hand because no damage is dealt here.
			spawned.GetComponentIfPresent<HealthComponent>()->lastHitMaterialType = InternString("pickaxe");
			Kill(spawned);
			EXPECT_TRUE(Player().experience.empty());
			EXPECT_TRUE(Player().money.empty());
			EXPECT_TRUE(Made("dr_stone").empty());
			EXPECT_EQ(Orbs()["orb_health_drop"], 1);

			// The same pickaxe kill, rewarded: bonus experience and the bounty,
			// truncated, shown as kind 5.
			Own("pickaxe.bonus_xp");
			Entity& hunted = Creature(drop);
			hunted.GetComponentIfPresent<HealthComponent>()->lastHitMaterialType = InternString("pickaxe");
			Kill(hunted);
			ASSERT_EQ(Player().experience.size(), 1u);
			// 10 from the record plus the upgrade's 3.
			EXPECT_EQ(Player().experience[0].amount, 13);
			ASSERT_EQ(Player().money.size(), 1u);
			EXPECT_EQ(Player().money[0].amount, 7);
			EXPECT_EQ(Player().money[0].kind, 5);
		}

		TEST_F(DropSimulatorTest, DeathplosionComesOnlyWithoutADropEntity)
		{
			Own("fate.explosions");
			DropComponentDefinition& drop = Definition();
			drop.experience = 5;
			Kill(Creature(drop));
			ASSERT_EQ(Made("projectile_deathplosion_fuse").size(), 1u);
			EXPECT_EQ(Made("projectile_deathplosion_fuse")[0]->position, (fpVector2{500.0f, 300.0f}));

			drop.dropEntity = InternString("dr_loot");
			Kill(Creature(drop));
			// Still the fuse of the first kill: the second one left "dr_loot" in its place.
			EXPECT_EQ(Made("projectile_deathplosion_fuse").size(), 1u);
			EXPECT_EQ(Made("dr_loot").size(), 1u);
		}

		TEST_F(DropSimulatorTest, KillRecordsTheDamageTypeAndACreativeFaction)
		{
			DropComponentDefinition& drop = Definition();
			DropComponent& flags = *Creature(drop).GetComponentIfPresent<DropComponent>();
			// RecordKill only writes to the drop component it is given, so the creature need not
			// die. The first request carries no faction, the second one does.
			DamageRequest request;
			request.damage.damageType = InternString("fire");
			drops.RecordKill(request, flags);
			EXPECT_EQ(flags.killDamageType, InternString("fire"));
			EXPECT_FALSE(flags.creative) << "no faction is the player's, who has none";
			request.attackerFaction = InternString("wildlife");
			drops.RecordKill(request, flags);
			EXPECT_TRUE(flags.creative);
		}

		TEST_F(DropSimulatorTest, FlagsSurviveTheSnapshotButCreativeDoesNot)
		{
			// Bare components are enough, since saving and loading need no entity. Two of the
			// saved flags are set and two are not, so a load that set all or none of them would
			// fail.
			DropComponent saved;
			saved.disableResourceDrop = true;
			saved.disableEntityDrop = true;
			saved.creative = true;
			OutputArchive out;
			saved.SaveData(out, 0);
			DropComponent loaded;
			InputArchive in = test::ArchiveOf(test::BytesOf(out));
			loaded.LoadData(in, 0, 0);
			EXPECT_FALSE(loaded.disableXpDrop);
			EXPECT_TRUE(loaded.disableResourceDrop);
			EXPECT_FALSE(loaded.disableOrbDrop);
			EXPECT_TRUE(loaded.disableEntityDrop);
			EXPECT_FALSE(loaded.creative);

			InputArchive corrupt = test::ArchiveOf({1, 2, 0, 0});
			// Bad data has to end in an exception and not be taken over as flags.
			EXPECT_THROW(loaded.LoadData(corrupt, 0, 0), InputArchive::CorruptData);
		}
	}
}
