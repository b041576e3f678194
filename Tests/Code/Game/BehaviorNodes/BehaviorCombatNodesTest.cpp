/*
 * Tests the combat nodes of behaviour trees, from their markup to their effect in a level. The
 * frame tests compile a node and compare the bytes of its fields and the log lines. The fixture
 * tests spawn an entity with the node as its behaviour, run it, and read back the entity's
 * components or the calls that fake simulators recorded. Those recordings belong to the level and
 * gather calls from every entity in a test, so loops clear them before a run and other checks
 * count on from earlier calls.
 */
#include "Code/Game/BehaviorNodes/BehaviorNodesFixture.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/DropComponentDefinition.h"
#include "Game/Definitions/InteractableComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Definitions/TurretComponentDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Support/ArchiveBytes.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Sixteen characters, one more than the longest name that fits any field tested here.
		const std::string LongWeapon = "abcdefghijklmnop";

		// The expected bytes include the zeros that fill up a frame, so a change in the order or
		// width of a field shows: Attack takes 1 + 16 + 1 + 2 = 20 bytes, StartAttack 1 + 13 + 2 =
		// 16.
		TEST(BehaviorCombatFramesTest, EachKindCompilesItsAttributesAtTheirOffsets)
		{
			LogCapture log;
			// A target of 'none' is stored as 1, 'enemy' or no target as 0. Spawn holds the index
			// of its name instead of the text. In the long Drop row the fourth byte is 0 because
			// that row leaves one flag out, and 't' counts as true.
			const struct
			{
				const char* node;
				std::vector<uint8_t> fields;
			} cases[] = {
				{"<Attack Target='none' Weapon='claw'/>", FrameBytes().U8(1).Text("claw", 16).U8(0).Zeros(2).data},
				{"<Attack Weapon='claw'/>", FrameBytes().U8(0).Text("claw", 16).U8(0).Zeros(2).data},
				{"<StartAttack Target='enemy' Weapon='bite'/>", FrameBytes().U8(0).Text("bite", 13).Zeros(2).data},
				{"<InterruptAttack/>", {}},
				{"<IsReady Weapon='bite'/>", FrameBytes().Text("bite", 14).Zeros(2).data},
				{"<Armor Type='stone'/>", FrameBytes().Text("stone", 16).data},
				// 15 characters fit.
				{"<Armor Type='abcdefghijklmno'/>", FrameBytes().Text("abcdefghijklmno", 16).data},
				{"<ResetEnemyKillCounter/>", {}},
				{"<Turret Enable='true' test='1'/>", FrameBytes().U8(1).U8(1).Zeros(2).data},
				// Only the lower-case spelling is the test.
				{"<Turret Test='1'/>", FrameBytes().Zeros(4).data},
				{"<ExpireProjectile/>", {}},
				{"<Spread Entity='moss'/>", FrameBytes().Text("moss", 12).data},
				{"<Kill/>", {}},
				{"<Spawn Definition='bat' Offset='100,-5' UseEntityDirection='1'/>",
					FrameBytes().I32(1).F32(100).F32(-5).U8(1).Zeros(3).data},
				// Trigger is on unless given; the others: absent 0, true 1, false 2.
				{"<Drop/>", FrameBytes().U8(1).Zeros(7).data},
				{"<Drop Trigger='false' Creative='1' DisableEntityDrop='0' DisableXpDrop='false' DisableOrbDrop='t'/>",
					FrameBytes().U8(0).U8(1).U8(2).U8(0).U8(2).U8(1).Zeros(2).data},
				{"<Interact Test='true'/>", FrameBytes().U8(1).Zeros(3).data},
			};
			for (const auto& c : cases)
				EXPECT_EQ(FieldsOf(c.node), c.fields) << c.node;
			// No row goes past a limit, so none may warn; the 15-character armour would reveal a
			// limit that is one too low.
			EXPECT_TRUE(log.Lines().empty());
		}

		TEST(BehaviorCombatFramesTest, NamesThatDoNotFitWarnAndAreCutOrDropped)
		{
			// The '%' stands for the limit, which differs by node: 15, 12 and 13, each one less
			// than its field width of 16, 13 and 14 because of the closing zero.
			const std::string weaponWarning = "WARNING: Max weapon name length: %, weapon: " + LongWeapon + "\n";
			const auto warning = [&](const char* limit) {
				std::string line = weaponWarning;
				line.replace(line.find('%'), 1, limit);
				return line;
			};
			const struct
			{
				std::string node;
				std::vector<std::string> lines;
				std::vector<uint8_t> fields;
			} cases[] = {
				{"<Attack Weapon='" + LongWeapon + "'/>", {warning("15")},
					FrameBytes().U8(0).Text("abcdefghijklmno", 16).U8(0).Zeros(2).data},
				{"<StartAttack Weapon='" + LongWeapon + "'/>", {warning("12")},
					FrameBytes().U8(0).Text("abcdefghijkl", 13).Zeros(2).data},
				{"<IsReady Weapon='" + LongWeapon + "'/>", {warning("13")},
					FrameBytes().Text("abcdefghijklm", 14).Zeros(2).data},
				{"<Spread Entity='abcdefghijkl'/>", {"WARNING: Max entity name length: 11, entity: abcdefghijkl\n"},
					FrameBytes().Text("abcdefghijk", 12).data},
				// Sixteen characters leave no room for the zero: the empty armour.
				{"<Armor Type='" + LongWeapon + "'/>", {"WARNING: Armor type is too long (max=16)\n"},
					FrameBytes().Zeros(16).data},
				{"<Spawn/>", {"WARNING: No Definition set for Spawn behavior node\n"},
					FrameBytes().I32(0).F32(0).F32(0).U8(0).Zeros(3).data},
			};
			for (const auto& c : cases)
			{
				// A new capture for each row, so that a row is compared with its own warnings
				// only.
				LogCapture log;
				EXPECT_EQ(FieldsOf(c.node), c.fields) << c.node;
				EXPECT_EQ(log.Lines(), c.lines) << c.node;
			}
		}

		// Indices are given out in order of first use, starting at 1: imp gets 1, bat 2, the
		// second imp reuses 1, and the empty name is 0.
		TEST(BehaviorCombatFramesTest, SpawnNamesAreIndicesIntoTheBehavioursTable)
		{
			Tree tree("<Sequence><Spawn Definition='imp'/><Spawn Definition='bat'/><Spawn Definition='imp'/>"
					  "<Spawn Definition=''/></Sequence>");
			const BehaviorProgramSet& set = tree.definition.programSet;
			const BehaviorProgram& program = set.programs[0];
			std::vector<int32_t> indices;
			// Node 0 is the Sequence, so the Spawns start at 1.
			for (std::size_t node = 1; node < program.nodes.size(); ++node)
				indices.push_back(ReadFrameField<int32_t>(program.data.data() + program.nodes[node].dataOffset, 8));
			EXPECT_EQ(indices, (std::vector<int32_t>{1, 2, 1, 0}));
			EXPECT_EQ(BehaviorName(set, 1), InternString("imp"));
			EXPECT_EQ(BehaviorName(set, 2), InternString("bat"));
			// The empty name for 0 and for what a foreign save might hold.
			EXPECT_TRUE(BehaviorName(set, 0).empty());
			EXPECT_TRUE(BehaviorName(set, 3).empty());
			EXPECT_TRUE(BehaviorName(set, -7).empty());
		}

		// Keeps the armours it is asked to set, and takes them as told.
		class ArmorHealthSimulator : public LevelHealthSimulator
		{
		public:
			using LevelHealthSimulator::LevelHealthSimulator;
			// The call is recorded before it is answered, so an armour that was refused is in the
			// list too.
			bool SetArmor(EntityId entity, const char* armor) override
			{
				armors.emplace_back(entity, armor);
				return accept;
			}
			std::vector<std::pair<EntityId, std::string>> armors;
			bool accept = true;
		};

		class BehaviorCombatNodesTest : public BehaviorGameNodesTest
		{
		protected:
			BehaviorCombatNodesTest()
			{
				// The override must be in place before the collection is rebuilt, because the
				// simulators are made while a collection is being built; the one the base fixture
				// made does not have this fake.
				level.fakes.overrides.health = [this](SimulatorCollection& c,
												   GameWorld& w) -> std::unique_ptr<HealthSimulator> {
					auto fake = std::make_unique<ArmorHealthSimulator>(c, w);
					// The collection takes ownership through the returned pointer; health only
					// borrows the fake and is valid as long as the collection lives.
					health = fake.get();
					return fake;
				};
				// The old collection is destroyed first, so that two of them never exist on the
				// same world at once.
				level.collection.reset();
				level.collection = std::make_unique<SimulatorCollection>(*level.world);
			}

			ArmorHealthSimulator* health = nullptr;

			// Indexing the map creates a default definition for each name. An empty list gives an
			// attack component without weapons, which the kill counter test uses.
			static ComponentRecord Weapons(std::vector<const char*> names)
			{
				auto attack = std::make_shared<AttackComponentDefinition>();
				for (const char* name : names)
					attack->weapons[InternString(name)];
				return Record(AttackComponent::ComponentTypeIndex, attack);
			}

			// Targets in the order of the calls, so a table row can list what it expects; an empty
			// list means that no attack was started.
			std::vector<EntityId> AttackTargets() const
			{
				std::vector<EntityId> targets;
				for (const LevelAttackSimulator::Attack& attack : level.attack->attacks)
					targets.push_back(attack.target);
				return targets;
			}
		};

		// Follows one attack from its start to its end, then checks the states in which none may
		// start. The number of recorded attacks matters as much as the results: it must stay at 1
		// throughout.
		TEST_F(BehaviorCombatNodesTest, AttackLastsWhileTheWeaponIsInUse)
		{
			const Entity& enemy = Spawn("", {}, {900.0f, 600.0f});
			Entity& fighter = Spawn("<Attack Weapon='claw'/>", {Weapons({"claw", "bite"})}, {600.0f, 600.0f});
			Target(fighter, enemy);
			AttackComponent& attack = Of<AttackComponent>(fighter);

			EXPECT_EQ(Run(fighter), R);
			ASSERT_EQ(level.attack->attacks.size(), 1u);
			EXPECT_EQ(level.attack->attacks[0].weapon, "claw");
			EXPECT_EQ(level.attack->attacks[0].target, enemy.id);
			// The test sets the weapon's active flag by hand. While it is set the node keeps
			// running without asking for another attack, and the first run after it clears ends
			// the node.
			attack.weaponInfos[InternString("claw")].active = true;
			EXPECT_EQ(Run(fighter), R);
			EXPECT_EQ(Run(fighter), R);
			attack.weaponInfos[InternString("claw")].active = false;
			EXPECT_EQ(Run(fighter), S);
			EXPECT_EQ(level.attack->attacks.size(), 1u);

			// A weapon cooling down, or another one under way, starts nothing.
			attack.weaponInfos[InternString("claw")].cooldown = 0.5f;
			EXPECT_EQ(Run(fighter), F);
			attack.weaponInfos[InternString("claw")].cooldown = 0.0f;
			attack.weaponInfos[InternString("bite")].active = true;
			EXPECT_EQ(Run(fighter), F);
			// Still 1, so neither of the two refused runs reached the attack simulator.
			EXPECT_EQ(level.attack->attacks.size(), 1u);

			// Without an attack component there is no weapon to look up.
			Entity& unarmed = Spawn("<Attack Weapon='claw'/>", {}, {300.0f, 600.0f});
			EXPECT_EQ(Run(unarmed), F);
		}

		TEST_F(BehaviorCombatNodesTest, WeaponStartsTakeTheirSlotsTarget)
		{
			const Entity& enemy = Spawn("", {}, {900.0f, 600.0f});
			const struct
			{
				const char* node;
				bool active;
				BehaviorResult result;
				// {0} means an attack started without a target entity, which is not the same as an
				// empty list, where none started at all.
				std::vector<EntityId> targets;
			} cases[] = {
				{"<Attack Target='none' Weapon='claw'/>", false, R, {0}},
				{"<StartAttack Weapon='claw'/>", false, S, {enemy.id}},
				{"<StartAttack Target='none' Weapon='claw'/>", false, S, {0}},
				{"<StartAttack Weapon='claw'/>", true, F, {}},
				{"<IsReady Weapon='claw'/>", false, S, {}},
				{"<IsReady Weapon='claw'/>", true, F, {}},
				{"<IsReady Weapon='tail'/>", false, F, {}},
				// The name cut to 12 characters names no weapon.
				{"<StartAttack Weapon='abcdefghijklmnop'/>", false, F, {}},
			};
			LogCapture log;
			for (const auto& c : cases)
			{
				// The 16-character weapon exists under its full name, so the last row can fail
				// only because the node looks for the shortened one.
				Entity& fighter
					= Spawn(c.node, {Weapons({"claw", "bite", "abcdefghijklmnop"})}, {600.0f, 600.0f});
				Target(fighter, enemy);
				// The flag goes on bite while the nodes name claw, so these rows show that any
				// weapon in use blocks the others.
				if (c.active)
					Of<AttackComponent>(fighter).weaponInfos[InternString("bite")].active = true;
				// The recording is shared by all rows, so the attacks of the row before must go
				// first.
				level.attack->attacks.clear();
				EXPECT_EQ(Run(fighter), c.result) << c.node;
				EXPECT_EQ(AttackTargets(), c.targets) << c.node;
			}
		}

		TEST_F(BehaviorCombatNodesTest, ArmorKillCounterTurretAndProjectileActOnTheirComponents)
		{
			Entity& armored = Spawn("<Armor Type='stone'/>", {}, {600.0f, 600.0f});
			EXPECT_EQ(Run(armored), S);
			// The same node now meets a refusal, and its result must follow the simulator's
			// answer.
			health->accept = false;
			EXPECT_EQ(Run(armored), F);
			LogCapture log;
			Entity& plain = Spawn("<Armor Type='abcdefghijklmnop'/>", {}, {600.0f, 600.0f});
			// The refusal is still switched on. The type is too long, so it reaches the simulator
			// as an empty name, the last entry of the list below.
			EXPECT_EQ(Run(plain), F);
			const std::vector<std::pair<EntityId, std::string>> armors{
				{armored.id, "stone"}, {armored.id, "stone"}, {plain.id, ""}};
			EXPECT_EQ(health->armors, armors);

			Entity& killer = Spawn("<ResetEnemyKillCounter/>", {Weapons({})}, {600.0f, 600.0f});
			Of<AttackComponent>(killer).killCount = 7;
			EXPECT_EQ(Run(killer), S);
			EXPECT_EQ(Of<AttackComponent>(killer).killCount, 0);
			// Without an attack component there is nothing to reset, and that still counts as
			// done, whereas Turret and ExpireProjectile below give F when their component is
			// absent.
			EXPECT_EQ(Run(Spawn("<ResetEnemyKillCounter/>", {}, {600.0f, 600.0f})), S);

			// Spawns a turret in a known state, runs the node once, and returns the result
			// together with the state afterwards, so that one comparison also shows whether a node
			// changed the turret.
			const auto turret = [&](const char* node, bool active) -> std::pair<BehaviorResult, bool> {
				Entity& entity = Spawn(node, {Plain<TurretComponent, TurretComponentDefinition>()}, {600.0f, 600.0f});
				Of<TurretComponent>(entity).active = active;
				const BehaviorResult result = Run(entity);
				return {result, Of<TurretComponent>(entity).active};
			};
			// With test set, the result follows the active flag alone: Enable is ignored and the
			// flag stays as it was.
			EXPECT_EQ(turret("<Turret test='true' Enable='true'/>", false), std::make_pair(F, false));
			EXPECT_EQ(turret("<Turret test='true' Enable='false'/>", true), std::make_pair(S, true));
			// Without test, the node sets the flag to Enable, and a missing Enable switches the
			// turret off.
			EXPECT_EQ(turret("<Turret Enable='true'/>", false), std::make_pair(S, true));
			EXPECT_EQ(turret("<Turret/>", true), std::make_pair(S, false));
			EXPECT_EQ(Run(Spawn("<Turret/>", {}, {600.0f, 600.0f})), F);

			auto shot = std::make_shared<ProjectileComponentDefinition>();
			// The two limits differ, so an age and a distance that were mixed up would fail below.
			shot->expireTime = 2.0f;
			shot->expireDistance = 500.0f;
			Entity& arrow = Spawn("<ExpireProjectile/>", {Record(ProjectileComponent::ComponentTypeIndex, shot)},
				{600.0f, 600.0f});
			EXPECT_EQ(Run(arrow), S);
			// At its limits, its next update expires it.
			EXPECT_EQ(Of<ProjectileComponent>(arrow).age, 2.0f);
			EXPECT_EQ(Of<ProjectileComponent>(arrow).distance, 500.0f);
			EXPECT_EQ(Run(Spawn("<ExpireProjectile/>", {}, {600.0f, 600.0f})), F);
		}

		TEST_F(BehaviorCombatNodesTest, SpawnTurnsItsOffsetWithTheFacing)
		{
			// With UseEntityDirection the offset's x runs along the facing: facing (-1, 0) turns
			// (100, 20) into (-100, -20), so 600, 600 becomes 500, 580. Without it the offset is
			// added as it stands and the direction is (1, 0), whatever the spawner faces.
			const struct
			{
				const char* node;
				fpVector2 facing;
				fpVector2 at;
				fpVector2 direction;
			} cases[] = {
				{"<Spawn Definition='bat' Offset='100,0' UseEntityDirection='true'/>", {0.0f, -1.0f},
					{600.0f, 500.0f}, {0.0f, -1.0f}},
				{"<Spawn Definition='bat' Offset='100,0'/>", {0.0f, -1.0f}, {700.0f, 600.0f}, {1.0f, 0.0f}},
				{"<Spawn Definition='bat' Offset='100,20' UseEntityDirection='true'/>", {-1.0f, 0.0f},
					{500.0f, 580.0f}, {-1.0f, 0.0f}},
			};
			for (const auto& c : cases)
			{
				// Cleared for each row, so that entry 0 below is this row's spawn.
				level.birth->spawns.clear();
				Entity& spawner = Spawn(c.node, {}, {600.0f, 600.0f}, c.facing);
				EXPECT_EQ(Run(spawner), S) << c.node;
				ASSERT_EQ(level.birth->spawns.size(), 1u) << c.node;
				const LevelBirthSimulator::Spawn& spawn = level.birth->spawns[0];
				EXPECT_EQ(spawn.type, "bat");
				// Positions in the hundreds have coarser float steps than unit directions, hence
				// the wider tolerance.
				EXPECT_NEAR(spawn.position.x, c.at.x, 1e-3f) << c.node;
				EXPECT_NEAR(spawn.position.y, c.at.y, 1e-3f) << c.node;
				EXPECT_NEAR(spawn.direction.x, c.direction.x, 1e-6f) << c.node;
				EXPECT_NEAR(spawn.direction.y, c.direction.y, 1e-6f) << c.node;
			}
		}

		TEST_F(BehaviorCombatNodesTest, DropKillAndInteractFinishAtOnce)
		{
			Entity& creature = Spawn("<Drop DisableXpDrop='false'/>",
				{Plain<DropComponent, DropComponentDefinition>()}, {600.0f, 600.0f});
			DropComponent& drop = Of<DropComponent>(creature);
			// These flags start as true and the node gives only DisableXpDrop, so that one alone
			// may change; attributes left out must not reset the others.
			drop.creative = true;
			drop.disableXpDrop = true;
			drop.disableOrbDrop = true;
			EXPECT_EQ(Run(creature), S);
			EXPECT_FALSE(drop.disableXpDrop);
			EXPECT_TRUE(drop.creative);
			EXPECT_TRUE(drop.disableOrbDrop);
			EXPECT_FALSE(drop.disableEntityDrop);
			EXPECT_EQ(level.fakes.drop->dropped, (std::vector<EntityId>{creature.id}));
			// Trigger='0' still applies the flags but drops nothing, so the count of drops stays
			// at the one from the first creature.
			Entity& quiet = Spawn("<Drop Trigger='0' Creative='1'/>", {Plain<DropComponent, DropComponentDefinition>()},
				{600.0f, 600.0f});
			EXPECT_EQ(Run(quiet), S);
			EXPECT_TRUE(Of<DropComponent>(quiet).creative);
			EXPECT_EQ(level.fakes.drop->dropped.size(), 1u);
			EXPECT_EQ(Run(Spawn("<Drop/>", {}, {600.0f, 600.0f})), F);

			Entity& doomed = Spawn("<Kill/>", {}, {600.0f, 600.0f});
			EXPECT_EQ(Run(doomed), S);
			// Kill queues the removal with cause 2. The entity after this one is queued with cause
			// 1 beforehand, so an overwritten cause would show.
			EXPECT_EQ(doomed.removalCause, 2);
			EXPECT_TRUE(level.Entities().IsQueuedForRemoval(doomed.id));
			// Pending already: left as it is.
			Entity& leaving = Spawn("<Kill/>", {}, {600.0f, 600.0f});
			// The component is fetched before the entity is queued for removal, and the program is
			// then run on it directly instead of through Run.
			BehaviorComponent& last = Behavior(leaving);
			level.Remove(leaving.id, 1);
			EXPECT_EQ(RunBehaviorProgram(last.definition->programSet, last.states, 0, Frame60, level.world.get(),
						  level.collection.get(), leaving.id),
				S);
			EXPECT_EQ(leaving.removalCause, 1);

			Entity& lever = Spawn("<Interact Test='true'/>",
				{Plain<InteractableComponent, InteractableComponentDefinition>()}, {600.0f, 600.0f});
			// With Test set, the result follows the component's on flag, which starts as false.
			EXPECT_EQ(Run(lever), F);
			Of<InteractableComponent>(lever).on = true;
			EXPECT_EQ(Run(lever), S);
			EXPECT_EQ(Run(Spawn("<Interact/>", {}, {600.0f, 600.0f})), F);
		}

		TEST_F(BehaviorCombatNodesTest, SpreadHandsTheCentresTileAndItsOwnSpreadOn)
		{
			Entity& moss = Spawn("<Spread Entity='moss'/>", {}, {610.0f, 250.0f});
			EXPECT_EQ(Run(moss), S);
			const auto& spreads = level.fakes.projectile->spreads;
			ASSERT_EQ(spreads.size(), 1u);
			// The simulator is handed the tile that contains position (610, 250), not the position
			// itself.
			EXPECT_EQ(spreads[0].tile, (iVector2{5, 2}));
			EXPECT_EQ(spreads[0].type, "moss");
			EXPECT_EQ(spreads[0].source, nullptr) << "it has no spread component of its own";
			EXPECT_FALSE(spreads[0].inPlace);
		}

		// Saves a behaviour in the middle of an attack, loads it into a second entity whose tree
		// was compiled anew, and checks that it carries on from there. This needs the compiler to
		// give names the same indices each time, since the frames hold indices.
		TEST_F(BehaviorCombatNodesTest, SavedRunningAttackAndSpawnFramesMeanTheSameInANewRun)
		{
			const std::string tree = "<Sequence><Spawn Definition='bat'/><Spawn Definition='imp'/>"
									 "<Attack Weapon='claw'/></Sequence>";
			Entity& fighter = Spawn(tree, {Weapons({"claw"})}, {600.0f, 600.0f});
			// This run passes both Spawns and stops at the Attack, so the saved state holds a node
			// under way.
			EXPECT_EQ(Run(fighter), R);
			Of<AttackComponent>(fighter).weaponInfos[InternString("claw")].active = true;
			BehaviorState& state = Behavior(fighter).states[0];
			OutputArchive out;
			WriteBehaviorState(out, state);
			const Bytes saved = BytesOf(out);

			// The same tree compiled again, as the next start of the game does.
			Entity& restored = Spawn(tree, {Weapons({"claw"})}, {900.0f, 600.0f});
			// The weapon's state is not part of the saved behaviour, so the test sets it to match
			// the attack the frame remembers.
			Of<AttackComponent>(restored).weaponInfos[InternString("claw")].active = true;
			BehaviorComponent& behavior = Behavior(restored);
			InputArchive in = ArchiveOf(saved);
			ReadBehaviorState(in, behavior.states[0], true, &behavior.definition->programSet.programs[0]);
			OutputArchive again;
			WriteBehaviorState(again, behavior.states[0]);
			// Writing the loaded state again must give the same bytes, so nothing that is saved
			// gets lost or altered by reading.
			EXPECT_EQ(BytesOf(again), saved);

			// Counted before the restored entity runs, because the first fighter's attack is
			// already in the list.
			const std::size_t attacks = level.attack->attacks.size();
			EXPECT_EQ(Run(restored), R);
			Of<AttackComponent>(restored).weaponInfos[InternString("claw")].active = false;
			EXPECT_EQ(Run(restored), S);
			// Still the first weapon use: nothing started anew.
			EXPECT_EQ(level.attack->attacks.size(), attacks);

			// The Spawn frames' indices name the same definitions in both.
			const BehaviorProgramSet& first = Behavior(fighter).definition->programSet;
			const BehaviorProgramSet& second = behavior.definition->programSet;
			const BehaviorProgram& program = second.programs[0];
			// Nodes 1 and 2 are the Spawns; node 0 is the Sequence.
			for (const int32_t node : {1, 2})
			{
				const auto index = ReadFrameField<int32_t>(program.data.data() + program.nodes[node].dataOffset, 8);
				EXPECT_EQ(BehaviorName(second, index), BehaviorName(first, index)) << node;
			}
			// The comparison above would also pass if both names were empty, so one is checked by
			// value: bat comes first and gets 1, imp gets 2.
			EXPECT_EQ(BehaviorName(second, 2), InternString("imp"));
		}
	}
}
