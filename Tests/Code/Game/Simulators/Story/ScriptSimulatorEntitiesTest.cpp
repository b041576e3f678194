/*
 * Checks what script nodes do to entities and tiles. Most tests spawn an entity with chosen
 * components, make a node of a named kind, fill in its fields and pass it to Run, whose bool is
 * the node's answer; the effect is then read from the entity, its component, the level, recorded
 * calls or the log. A walk lasts several waves, so its fixture drives the node through a small
 * graph instead. The tile fixture builds its own layer and swaps the global random generator for a
 * seeded one until the test ends.
 */
#include "Code/Game/Simulators/Story/ScriptHandlerFixture.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Shared/Random.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/World/Tileset.h"
#include "Support/SimulatorFakes.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		class ScriptEntityActionTest : public ScriptHandlerFixture
		{
		protected:
			// Dereferences the lookup's pointer without a check, so call it only for an entity
			// spawned with a T.
			template<class T>
			T& Of(EntityId id)
			{
				return *Level().entitySystem.GetComponent<T>(id);
			}
		};

		TEST_F(ScriptEntityActionTest, MissingEntitiesOrComponentsDoNothingAndAnswerTrue)
		{
			const EntityId bare = Spawn({}).id;
			// Ids 0 and 4242 name no entity, while bare names one that exists but was given no
			// components, so both ways of missing the target are covered.
			for (const EntityId id : {EntityId(0), EntityId(4242), bare})
			{
				auto& destroy = Make<ScriptNodeDestroyEntity>("DestroyEntity");
				auto& force = Make<ScriptNodeForceUpdate>("ForceUpdate");
				auto& velocity = Make<ScriptNodeSetVelocity>("SetVelocity");
				auto& position = Make<ScriptNodeSetPosition>("SetPosition");
				auto& animation = Make<ScriptNodeAnimation>("Animation");
				auto& gravity = Make<ScriptNodeSetGravity>("SetGravity");
				auto& fade = Make<ScriptNodeFade>("Fade");
				destroy.entity = force.entity = velocity.entity = position.entity = id;
				animation.entity = gravity.entity = fade.entity = id;
				// The bare entity survives only when the removal comes last.
				for (ScriptNode_WithCallback* node : std::vector<ScriptNode_WithCallback*>{
						 &force, &velocity, &position, &animation, &gravity, &fade, &destroy})
					EXPECT_TRUE(Run(*node)) << node->typeName << " on " << id;
			}
			// Silence is part of the rule for these kinds. SetCutsceneFreeze, tested further down,
			// does log a warning for the same missing id 4242.
			EXPECT_TRUE(log.Problems().empty());
		}

		TEST_F(ScriptEntityActionTest, DestroyEntityMarksHowTheEntityWent)
		{
			struct Case
			{
				bool silently;
				int32_t cause;
			};
			for (const Case c : {Case{true, 1}, Case{false, 2}})
			{
				const EntityId id = Spawn({}).id;
				auto& destroy = Make<ScriptNodeDestroyEntity>("DestroyEntity");
				destroy.entity = id;
				destroy.removeSilently = c.silently;
				// Taken before the run and read after it. That works because the node only queues
				// the removal: the entity is still there when its cause is checked, 1 for a silent
				// removal and 2 otherwise.
				Entity& entity = EntityOf(id);
				EXPECT_TRUE(Run(destroy));
				EXPECT_EQ(entity.removalCause, c.cause);
				EXPECT_TRUE(Level().entitySystem.IsQueuedForRemoval(id));
			}
		}

		TEST_F(ScriptEntityActionTest, ForceUpdateCarriesThePossessedEntityAlong)
		{
			const EntityId ghost = Spawn({}).id;
			const EntityId host = Spawn({{PossessComponent::ComponentTypeIndex, nullptr}}).id;
			// The node is given the host alone; this link is the way the ghost's id gets into the
			// update list as well.
			Of<PossessComponent>(host).ghost = ghost;
			auto& force = Make<ScriptNodeForceUpdate>("ForceUpdate");
			force.entity = host;
			EXPECT_TRUE(Run(force));
			// Sorted in a copy because the order of the list is not part of the rule; min and max
			// below put the expected pair in the same order whichever id is smaller.
			std::vector<EntityId> ids = Level().alwaysUpdateIds;
			std::sort(ids.begin(), ids.end());
			EXPECT_EQ(ids, (std::vector<EntityId>{std::min(ghost, host), std::max(ghost, host)}));
			// Switching the flag off takes out both ids, not just the host's, so the list ends up
			// empty.
			force.forceUpdate = false;
			EXPECT_TRUE(Run(force));
			EXPECT_TRUE(Level().alwaysUpdateIds.empty());
		}

		TEST_F(ScriptEntityActionTest, VelocityAndGravityGoToTheBody)
		{
			const EntityId id = Spawn({{PhysicsComponent::ComponentTypeIndex, nullptr}}).id;
			PhysicsComponent& body = Of<PhysicsComponent>(id);
			// Starts away from zero so that the zero checked below proves that setting a velocity
			// also clears the acceleration.
			body.motion.acceleration = fpVector2{3.0f, 4.0f};
			auto& velocity = Make<ScriptNodeSetVelocity>("SetVelocity");
			velocity.entity = id;
			velocity.velocity = fpVector2{-50.0f, 25.0f};
			EXPECT_TRUE(Run(velocity));
			EXPECT_EQ(body.motion.velocity, (fpVector2{-50.0f, 25.0f}));
			EXPECT_EQ(body.motion.acceleration, (fpVector2{0.0f, 0.0f}));

			auto& gravity = Make<ScriptNodeSetGravity>("SetGravity");
			gravity.entity = id;
			gravity.gravity = 1.0f;
			EXPECT_TRUE(Run(gravity));
			// The gravity at multiplier 1 serves as the yardstick, so the test holds whatever the
			// full value is: 0.5 must give half of it on both axes.
			const fpVector2 full = body.motion.gravity;
			gravity.gravity = 0.5f;
			EXPECT_TRUE(Run(gravity));
			EXPECT_EQ(body.gravityMultiplier, 0.5f);
			EXPECT_EQ(body.motion.gravity, (fpVector2{full.x * 0.5f, full.y * 0.5f}));
		}

		TEST_F(ScriptEntityActionTest, SetPositionKeepsThePictureWithVisualOffsetAndFacingWithoutDirection)
		{
			struct Case
			{
				bool visualOffset;
				bool hasTarget;
				fpVector2 direction;
				fpVector2 position;
				fpVector2 displacement;
				fpVector2 facing;
			};
			// The displacement is the old position minus the new one: (100 - 40, 50 - 10) = (60,
			// 40), which keeps the picture where it was while the entity jumps. A direction of (0,
			// 0) leaves the facing at the (1, 0) the entity was spawned with.
			const Case cases[] = {
				{true, true, {0.0f, 0.0f}, {40.0f, 10.0f}, {60.0f, 40.0f}, {1.0f, 0.0f}},
				{false, true, {-1.0f, 0.0f}, {40.0f, 10.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}},
				// Without a shape only the facing changes.
				{true, false, {-1.0f, 0.0f}, {100.0f, 50.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}},
			};
			for (const Case& c : cases)
			{
				const EntityId id = Spawn({{VisualEffectComponent::ComponentTypeIndex, nullptr}}).id;
				EntityOf(id).position = fpVector2{100.0f, 50.0f};
				auto& set = Make<ScriptNodeSetPosition>("SetPosition");
				set.entity = id;
				set.useVisualOffset = c.visualOffset;
				set.hasTarget = c.hasTarget;
				set.target = fpVector2{40.0f, 10.0f};
				set.direction = c.direction;
				EXPECT_TRUE(Run(set));
				EXPECT_EQ(EntityOf(id).position, c.position);
				EXPECT_EQ(Of<VisualEffectComponent>(id).displacement, c.displacement);
				EXPECT_EQ(EntityOf(id).direction, c.facing);
			}
		}

		TEST_F(ScriptEntityActionTest, FadeSetsFlagTimeAndWithInstantTheValue)
		{
			struct Case
			{
				bool fadeOut;
				bool instant;
				float invisibility;
			};
			// The value jumps to 1 or 0 only in the instant cases. In the others it stays at 0.3,
			// which is neither end of the range, so a wrongly applied jump would show.
			for (const Case c : {Case{true, true, 1.0f}, Case{false, true, 0.0f}, Case{true, false, 0.3f},
					 Case{false, false, 0.3f}})
			{
				const EntityId id = Spawn({{VisualEffectComponent::ComponentTypeIndex, nullptr}}).id;
				VisualEffectComponent& effect = Of<VisualEffectComponent>(id);
				effect.invisibility = 0.3f;
				// Starts as the opposite of the expected flag, so the check cannot pass unless the
				// node wrote it.
				effect.invisible = !c.fadeOut;
				auto& fade = Make<ScriptNodeFade>("Fade");
				fade.entity = id;
				fade.fadeOut = c.fadeOut;
				fade.instant = c.instant;
				fade.timeOverride = 2.5f;
				EXPECT_TRUE(Run(fade));
				EXPECT_EQ(effect.invisible, c.fadeOut);
				EXPECT_EQ(effect.invisibility, c.invisibility);
				EXPECT_EQ(effect.invisibilityFadeTime, 2.5f);
			}
		}

		TEST_F(ScriptEntityActionTest, AnimationTriggersOnlyOnTrueAndSetsOtherInputs)
		{
			// Declared outside the loop because the state machines built from it in each case
			// depend on it for as long as they exist.
			HFSMDefinition<AnimationDefinition::AnimationStateData> machine;
			const int32_t open = machine.AddInput(InternString("open"), HFSMInputDefinition::Trigger);
			const int32_t lit = machine.AddInput(InternString("lit"), HFSMInputDefinition::Bool);
			struct Case
			{
				const char* input;
				bool value;
				uint8_t open;
				uint8_t lit;
			};
			// A trigger is raised by true and left alone by false, while a Bool input takes the
			// value given, false included.
			const Case cases[] = {{"open", false, 0, 0}, {"open", true, 1, 0}, {"lit", true, 0, 1}, {"lit", false, 0, 0},
				// Declared by no machine: set, and ignored by the machine.
				{"unknown", true, 0, 0}};
			for (const Case& c : cases)
			{
				const EntityId id = Spawn({{AnimationComponent::ComponentTypeIndex,
											   std::make_shared<AnimationComponentDefinition>()},
					{PhysicsComponent::ComponentTypeIndex, nullptr}}).id;
				AnimationComponent& component = Of<AnimationComponent>(id);
				component.stateMachines.push_back(std::make_shared<AnimationComponent::StateMachine>(machine));
				// Holds for the {"lit", false} case alone. The input is raised first, so the 0
				// expected afterwards shows that the node wrote false rather than did nothing.
				if (c.lit == 0 && std::string(c.input) == "lit")
					component.stateMachines[0]->SetInput(InternString("lit"), true);
				auto& animation = Make<ScriptNodeAnimation>("Animation");
				animation.entity = id;
				animation.input = InternString(c.input);
				animation.value = c.value;
				EXPECT_TRUE(Run(animation));
				const PooledVector<uint8_t>& inputs = component.stateMachines[0]->GetInputs();
				EXPECT_EQ(inputs[std::size_t(open)], c.open) << c.input << " " << c.value;
				EXPECT_EQ(inputs[std::size_t(lit)], c.lit) << c.input << " " << c.value;
				// The machines must not outlive their definition.
				component.stateMachines.clear();
			}
			EXPECT_TRUE(log.Problems().empty());
		}

		TEST_F(ScriptEntityActionTest, ArmorBehaviourSpawnAndFreezeGoThroughTheirOwners)
		{
			const EntityId id = Spawn({}).id;
			auto& armor = Make<ScriptNodeSetArmor>("SetArmor");
			armor.entity = id;
			armor.armor = InternString("plate");
			EXPECT_TRUE(Run(armor));
			// A default name asks for a reset instead of a new armor: the list of set calls still
			// holds just the plate, and the reset call carries the entity's id as its value.
			armor.armor = {};
			EXPECT_TRUE(Run(armor));
			EXPECT_EQ(game_.calls.NamesStartingWith("set armor"), std::vector<std::string>{"set armor plate"});
			EXPECT_EQ(game_.calls.ValueOf("reset armor"), float(id));

			auto& freeze = Make<ScriptNodeSetCutsceneFreeze>("SetCutsceneFreeze");
			freeze.entity = id;
			freeze.frozen = true;
			EXPECT_TRUE(Run(freeze));
			EXPECT_TRUE(EntityOf(id).scriptFlag);

			log.Sink().Clear();
			// Both failures below answer true all the same and show up only as warnings in the
			// log.
			freeze.entity = 4242;
			EXPECT_TRUE(Run(freeze));
			auto& spawn = Make<ScriptNodeSpawn>("Spawn");
			spawn.definitionName = InternString("no_such_type");
			EXPECT_TRUE(Run(spawn));
			EXPECT_TRUE(log.Contains("WARNING: Entity=4242 missing\n"));
			EXPECT_TRUE(log.Contains("WARNING: Script tried to spawn \"no_such_type\" but failed.\n"));
		}

		// A walk driven by the node's own evaluation in a graph, with one true
		// input in the first wave.
		class ScriptMoveToTest : public ScriptEntityActionTest
		{
		protected:
			class FirstWave : public ScriptNode
			{
			public:
				void Evaluate(ScriptEvaluationContext& context) override
				{
					// The signal goes out before the flag is set, so the first wave sends true and
					// later ones send false. The walk has to keep itself going once its input has
					// dropped.
					SignalOutputs(!fired, context);
					fired = true;
				}
				bool fired = false;
			};
			// Where the walk's answer goes.
			class Sink : public ScriptNode
			{
			public:
				void Evaluate(ScriptEvaluationContext&) override {}
			};

			ScriptMoveToTest()
			{
				auto source = std::make_unique<FirstWave>();
				auto node = std::make_unique<ScriptNodeMoveTo>();
				node->typeName = "MoveTo";
				moveTo = node.get();
				auto sink = std::make_unique<Sink>();
				// References are taken before the unique_ptrs are moved into the graph. The nodes
				// themselves stay where they are, so these references and moveTo remain good while
				// the graph owns them.
				ScriptNode& first = *source;
				ScriptNode& last = *sink;
				graph.AddNode(std::move(source));
				graph.AddNode(std::move(node));
				graph.AddNode(std::move(sink));
				graph.AddRoot(first);
				graph.AddConnection(first, *moveTo);
				// Must stay the last connection added: Walk reads the node's answer from the back
				// of the list.
				graph.AddConnection(*moveTo, last);
				// Lets the graph call the node through the fixture's Run, as the other tests do
				// directly. The captured fixture owns the graph, so it is there whenever a wave
				// runs.
				moveTo->handler = [this](ScriptNode_WithCallback& self) { return Run(self); };
			}

			EntityId SpawnWalker(const fpVector2& at)
			{
				const EntityId id = Spawn({{PhysicsComponent::ComponentTypeIndex, nullptr},
					{MovementComponent::ComponentTypeIndex, std::make_shared<MovementComponentDefinition>()}}).id;
				EntityOf(id).position = at;
				// Also aims the node at the new entity, so a test that calls this need not set the
				// entity itself.
				moveTo->entity = id;
				return id;
			}

			// The node's answer in one wave.
			bool Walk(float dt = 0.25f)
			{
				graph.Run(UpdateContext{dt, 0.0});
				return graph.connections.back().value;
			}

			ScriptGraph graph;
			ScriptNodeMoveTo* moveTo = nullptr;
		};

		TEST_F(ScriptMoveToTest, AlreadyThereEndsAtOnceWithTheFacing)
		{
			// The walker stands at the target's x but 500 away in y. Arrival looks at x alone, so
			// the first wave already answers true and no move input is left.
			const EntityId id = SpawnWalker({300.0f, 0.0f});
			moveTo->target = fpVector2{300.0f, 500.0f};
			moveTo->direction = fpVector2{-1.0f, 0.0f};
			EXPECT_TRUE(Walk());
			EXPECT_EQ(EntityOf(id).direction, (fpVector2{-1.0f, 0.0f}));
			EXPECT_EQ(Of<MovementComponent>(id).moveInput, (iVector2{0, 0}));
		}

		TEST_F(ScriptMoveToTest, ThePlayerWalksFrozenUntilArrivalAndThenGetsItsStateBack)
		{
			const EntityId id = SpawnWalker({0.0f, 0.0f});
			// The freeze checked below concerns the player's input, so the walker has to be the
			// level's player.
			Level().playerId = id;
			moveTo->target = fpVector2{200.0f, 0.0f};
			moveTo->walkMultiplier = 2.0f;
			MovementComponent& movement = Of<MovementComponent>(id);
			// A vertical input set beforehand shows that the walk replaces the whole input: (0, 1)
			// becomes (1, 0), not (1, 1).
			movement.moveInput = iVector2{0, 1};

			EXPECT_FALSE(Walk());
			EXPECT_EQ(movement.moveInput, (iVector2{1, 0}));
			EXPECT_EQ(movement.speedFactor, 2.0f);
			EXPECT_TRUE(scripts.playerInputFrozen);
			// The input has gone; the walk goes on.
			movement.moveInput = iVector2{0, 0};
			// Nothing here moves the entity by itself; the test sets its x by hand. At 150 of 200
			// the walk is still on, and at 210 it has gone past and ends.
			EntityOf(id).position.x = 150.0f;
			EXPECT_FALSE(Walk());
			EXPECT_EQ(movement.moveInput, (iVector2{1, 0}));
			// Passing the target counts as arriving.
			EntityOf(id).position.x = 210.0f;
			EXPECT_TRUE(Walk());
			EXPECT_EQ(movement.speedFactor, 1.0f);
			EXPECT_FALSE(scripts.playerInputFrozen);
			EXPECT_EQ(EntityOf(id).direction, (fpVector2{1.0f, 0.0f}));
		}

		TEST_F(ScriptMoveToTest, TheSpentBudgetEndsAWalkAsArrivalWould)
		{
			const EntityId id = SpawnWalker({500.0f, 0.0f});
			Level().playerId = id;
			scripts.playerInputFrozen = false;
			moveTo->target = fpVector2{0.0f, 0.0f};
			moveTo->walkMultiplier = 0.5f;
			// With waves of 0.25, the first stays within the budget of 0.3 and the second brings
			// the total to 0.5, which ends the walk. The time of the first wave therefore counts
			// too. The walker is still at x = 500, so arrival cannot be the cause.
			moveTo->timeBudget = 0.3f;
			EXPECT_FALSE(Walk());
			EXPECT_EQ(Of<MovementComponent>(id).moveInput, (iVector2{-1, 0}));
			EXPECT_TRUE(scripts.playerInputFrozen);
			EXPECT_TRUE(Walk());
			EXPECT_EQ(Of<MovementComponent>(id).speedFactor, 1.0f);
			EXPECT_FALSE(scripts.playerInputFrozen);
			EXPECT_FALSE(moveTo->moving);
		}

		TEST_F(ScriptMoveToTest, AnEntityThatCannotWalkIsReportedAndDone)
		{
			moveTo->entity = Spawn({}).id;
			moveTo->target = fpVector2{900.0f, 0.0f};
			// The answer is true at once, so a script waiting for the walk goes on instead of
			// hanging on an entity that will never arrive.
			EXPECT_TRUE(Walk());
			EXPECT_EQ(log.Lines(),
				std::vector<std::string>{"WARNING: Tried to use MoveTo script on entity without a MovementComponent.\n"});
		}

		// A foreground layer of 5 × 4 cells: rows 0 and 1 soft named tiles,
		// row 2 harder ones, row 3 an unnamed kind and soft tiles that are not
		// solid. Ten cells qualify.
		class ScriptDamageTileTest : public ScriptEntityActionTest
		{
		protected:
			ScriptDamageTileTest()
			{
				auto tileset = std::make_shared<Tileset>();
				// Cells hold an index into these tiles. Index 0 keeps no name and is the unnamed
				// kind used in row 3.
				tileset->tiles.resize(3);
				tileset->tiles[1].name = InternString("dt_dirt");
				tileset->tiles[1].hardness = 1;
				tileset->tiles[2].name = InternString("dt_rock");
				tileset->tiles[2].hardness = 5;
				auto layer = std::make_shared<TilemapLayer>();
				layer->width = 5;
				layer->height = 4;
				layer->tileset = tileset;
				layer->cells = std::make_unique<uint16_t[]>(20);
				Level().tileFlags.Resize({5, 4});
				Level().tileFlags.Fill(0x01);
				for (int32_t column = 0; column < 5; ++column)
				{
					layer->cells[std::size_t(column)] = 1;
					layer->cells[std::size_t(5 + column)] = 1;
					layer->cells[std::size_t(10 + column)] = 2;
					// Cells are stored row by row, so column c of row 3 is at 15 + c. Each cell
					// here fails for one reason: column 0 keeps its flag but has the unnamed kind,
					// and the others are soft but lose the flag.
					layer->cells[std::size_t(15 + column)] = column == 0 ? 0 : 1;
					if (column > 0)
						Level().tileFlags.ClearBits({column, 3}, 0x01);
				}
				Level().level.layers.push_back(layer);
				Level().level.foregroundIndex = int32_t(Level().level.layers.size()) - 1;

				damage = &Make<ScriptNodeDamageTile>("DamageTile");
				// Tiles are 120 wide and high, so the area of 540 by 420 ends in the middle of the
				// last column and the last row and touches all 20 cells.
				damage->shapeArea = fpRect{0.0f, 0.0f, 4.0f * 120.0f + 60.0f, 3.0f * 120.0f + 60.0f};
				// Lets the tiles of hardness 1 through and keeps out those of hardness 5.
				damage->tileHardness = 2;
				damage->totalHits = 3;
				damage->damageCoverage = 0.25f;
				damage->silent = true;
				previous_ = GetGlobalRandom();
				SetGlobalRandom(&random_);
			}
			// Must put the former generator back: the global pointer refers to random_, a member
			// that is destroyed right after this body.
			~ScriptDamageTileTest() override { SetGlobalRandom(previous_); }

			std::vector<RecordingLevelSimulator::TileHit>& Hits() { return game_.fakes.level->tileHits; }

			// The cells damaged by one call, after checking what every hit carried.
			std::set<std::pair<int32_t, int32_t>> Call()
			{
				// Cleared at the start and not at the end, so a test can still read the hits of
				// the latest call, in order, after this returns.
				Hits().clear();
				EXPECT_TRUE(Run(*damage));
				std::set<std::pair<int32_t, int32_t>> cells;
				for (const auto& hit : Hits())
				{
					EXPECT_LE(hit.tile.y, 1) << "only the soft solid rows qualify";
					// Hits are aimed at the middle of the cell: tile (2, 1) gives (2 × 120 + 60, 1
					// × 120 + 60) = (300, 180).
					EXPECT_EQ(hit.request.hitPosition,
						(fpVector2{hit.tile.x * 120.0f + 60.0f, hit.tile.y * 120.0f + 60.0f}));
					EXPECT_EQ(hit.request.damage.totalHits, 3);
					EXPECT_EQ(hit.request.damage.tileHardness, 2);
					EXPECT_TRUE(hit.quietBlock);
					EXPECT_TRUE(hit.silent);
					cells.insert({hit.tile.x, hit.tile.y});
				}
				// The set drops duplicates, so the two sizes agree only if no cell was hit twice.
				EXPECT_EQ(cells.size(), Hits().size()) << "a cell is hit once per call";
				return cells;
			}

			ScriptNodeDamageTile* damage = nullptr;

		private:
			Random random_{77};
			Random* previous_ = nullptr;
		};

		TEST_F(ScriptDamageTileTest, CoverageFixesTheHitsPerCallWhileCellsRemain)
		{
			// A quarter of the 10 eligible cells is 2.5, cut down to 2 hits. The node's list keeps
			// all 10 cells, those already hit included.
			EXPECT_EQ(Call().size(), 2u);
			EXPECT_EQ(damage->tiles.size(), 10u);
			// Kept from the first call: a larger coverage changes nothing yet.
			damage->damageCoverage = 1.0f;
			EXPECT_EQ(Call().size(), 2u);
			// Fewer cells than the count: all of them.
			for (int32_t column = 0; column < 5; ++column)
				for (int32_t row = 0; row < 2; ++row)
					if (column != 3 || row != 1)
						Level().tileFlags.ClearBits({column, row}, 0x01);
			// Only (3, 1) still has its flag, so this call makes one hit though the count is 2.
			// The flags are thus looked at again on each call, not just when the list is made.
			EXPECT_EQ(Call(), (std::set<std::pair<int32_t, int32_t>>{{3, 1}}));
		}

		TEST_F(ScriptDamageTileTest, NoEligibleCellHitsNothingAndTheNextCallCountsAfresh)
		{
			// Below the softest tile's hardness of 1, so the list comes out empty while the hit
			// count still gets its minimum of 1.
			damage->tileHardness = 0;
			EXPECT_TRUE(Call().empty());
			EXPECT_EQ(damage->hitsPerActivation, 1);
			damage->tileHardness = 2;
			damage->damageCoverage = 1.0f;
			// Full coverage now gives 10 hits. The count of 1 is not kept, unlike in the test
			// above, because no cells had been found when it was made.
			EXPECT_EQ(Call().size(), 10u);
		}

		// The cells are listed column by column, then shuffled with the seeded
		// generator: this order pins the shuffle's draw (the high half of the
		// product of a draw and the cells left).
		TEST_F(ScriptDamageTileTest, TheShuffleGivesAFixedOrderForASeed)
		{
			// Full coverage makes one call hit all ten cells, which shows the whole shuffled
			// order. It is read from Hits because the set that Call returns is sorted.
			damage->damageCoverage = 1.0f;
			Call();
			std::vector<std::pair<int32_t, int32_t>> order;
			for (const auto& hit : Hits())
				order.push_back({hit.tile.x, hit.tile.y});
			EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{
								 {2, 0}, {3, 1}, {4, 1}, {0, 0}, {1, 0}, {4, 0}, {0, 1}, {3, 0}, {2, 1}, {1, 1}}));
		}

		TEST_F(ScriptDamageTileTest, CoverageZeroStillHitsOneCell)
		{
			damage->damageCoverage = 0.0f;
			// 0 × 10 gives no hits, which is raised to 1.
			EXPECT_EQ(Call().size(), 1u);
		}
	}
}
