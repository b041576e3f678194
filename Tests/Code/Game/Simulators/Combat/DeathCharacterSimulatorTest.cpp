/*
 * Checks the timed end of a death figure: a short wait, then the "dying" animation input, then
 * removal once a quarter second has passed and the animation has finished. The fixture replaces
 * the level's animation simulator with one that answers from the finished switch, so a test
 * decides when the animation ends. Tests spawn a figure, feed chosen frame times to the death
 * simulator and look at the queued input or at whether the entity still exists. Stages advance one
 * update at a time, so both the number of updates and their length matter.
 */
#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/DeathCharacterComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/DeathCharacterComponent.h"
#include "Game/Simulators/Combat/DeathCharacterSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vek::test
{
	namespace
	{
		// Answers whether the animation has played out from a switch the test holds.
		class SwitchedAnimationSimulator : public AnimationSimulator
		{
		public:
			SwitchedAnimationSimulator(SimulatorCollection& collection, GameWorld& world, const bool& finished)
				: AnimationSimulator(collection, world), finished(finished)
			{}
			bool IsAnimationFinished(AnimationComponent&) override { return finished; }

			// Held by reference, so a test can flip its switch in the middle of a run and the next
			// query sees the new value.
			const bool& finished;
		};

		class DeathCharacterSimulatorTest : public GameComponentTypesFixture
		{
		protected:
			DeathCharacterSimulatorTest()
			{
				// The override has to be in place before the collection is built, because the
				// collection creates its simulators through it.
				level.fakes.overrides.animation = [this](SimulatorCollection& c,
													  GameWorld& w) -> std::unique_ptr<AnimationSimulator> {
					return std::make_unique<SwitchedAnimationSimulator>(c, w, finished);
				};
				// The old collection is destroyed first, so that two of them never serve the same
				// world at once.
				level.collection.reset();
				level.collection = std::make_unique<SimulatorCollection>(*level.world);
				// Built last, since it takes a reference to the new collection; one made earlier
				// would refer to the destroyed one.
				deaths = std::make_unique<DeathCharacterSimulator>(*level.collection, *level.world);
			}

			EntityId Figure(bool animated = true)
			{
				auto death = std::make_shared<DeathCharacterComponentDefinition>();
				death->animationInput = InternString("dying");
				std::vector<ComponentRecord> records;
				if (animated)
					records.push_back({AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()});
				records.push_back({DeathCharacterComponent::ComponentTypeIndex, death});
				const EntityDefinition& type =
					level.Define(animated ? "dc_animated" : "dc_plain", std::move(records));
				// Returns the id and not a reference, because the tests go on asking about the
				// figure after it may have been removed.
				return level.Spawn(type, {600.0f, 600.0f}).id;
			}
			bool InputSet(EntityId id)
			{
				const AnimationComponent* a = level.Entities().GetComponent<AnimationComponent>(id);
				// A figure that was removed or never had an animation counts as having no input
				// set.
				return a && std::find(a->pendingSetInputs.begin(), a->pendingSetInputs.end(), InternString("dying")) !=
					a->pendingSetInputs.end();
			}
			bool Alive(EntityId id)
			{
				// Removal is deferred until this flush, so asking whether a figure is alive also
				// completes its pending removal.
				level.Entities().FlushRemovedEntities();
				return level.Entities().GetComponent<Entity>(id) != nullptr;
			}
			void Update(float dt) { deaths->Update(UpdateContext{dt, 0.0}); }

			// Declared before the level, so it outlives the animation simulator that refers to it.
			bool finished = true;
			TestLevelWorld level;
			std::unique_ptr<DeathCharacterSimulator> deaths;
		};

		TEST_F(DeathCharacterSimulatorTest, TheInputIsSetOnTheUpdateAfterTheWaitRanOut)
		{
			const EntityId id = Figure();
			// One update of 0.05 s must not use up the wait, while the second does. The input then
			// needs a third update, because the end of the wait and the input are separate steps.
			Update(0.05f);
			Update(0.05f); // the wait runs out here
			EXPECT_FALSE(InputSet(id));
			Update(0.05f);
			EXPECT_TRUE(InputSet(id));
		}

		TEST_F(DeathCharacterSimulatorTest, AFrameLongerThanTheWaitSetsTheInputOnTheSecondUpdate)
		{
			const EntityId id = Figure();
			Update(0.1f);
			EXPECT_FALSE(InputSet(id));
			Update(0.1f);
			EXPECT_TRUE(InputSet(id));
		}

		TEST_F(DeathCharacterSimulatorTest, RemovalWaitsForTheQuarterSecondAndTheAnimation)
		{
			const EntityId id = Figure();
			finished = false;
			// The first update ends the wait. The second sets the input and already counts its own
			// 0.1 s against the 0.25 s, the third leaves 0.05 s and the fourth passes zero.
			Update(0.1f);
			Update(0.1f); // input set, 0.15 s left
			Update(0.1f);
			EXPECT_TRUE(Alive(id));
			Update(0.1f); // the quarter second has passed, the animation plays on
			EXPECT_TRUE(Alive(id));
			// Ten more seconds show that no time limit overrides an unfinished animation.
			for (int i = 0; i < 100; ++i)
				Update(0.1f);
			EXPECT_TRUE(Alive(id)) << "an endless animation keeps the figure";
			finished = true;
			Update(0.1f);
			EXPECT_FALSE(Alive(id));
		}

		TEST_F(DeathCharacterSimulatorTest, WithoutAnAnimationTheFigureGoesAQuarterSecondAfterTheInput)
		{
			const EntityId id = Figure(false);
			Update(0.1f);
			Update(0.1f); // the input step: 0.15 s left
			EXPECT_TRUE(Alive(id));
			Update(0.1f);
			EXPECT_TRUE(Alive(id));
			// The 0.05 s left run out here, in the fourth update, and nothing else holds the
			// figure back.
			Update(0.1f);
			EXPECT_FALSE(Alive(id));
			EXPECT_EQ(level.Entities().GetComponent<Entity>(id), nullptr);
		}

		TEST_F(DeathCharacterSimulatorTest, ARestoredFigureGoesOnFromItsSavedStage)
		{
			const EntityId id = Figure();
			Entity& entity = *level.Entities().GetComponent<Entity>(id);
			DeathCharacterComponent& figure = *entity.GetComponentIfPresent<DeathCharacterComponent>();
			// As a snapshot's restore announces it: playing, 0.2 s to go.
			figure.deathStage = 3;
			figure.stageTimer = 0.2f;
			entity.spawnState = 2;
			// Announcing the components again must not restart the sequence: the stage and the
			// timer have to come through unchanged.
			level.Entities().FireComponentsAdded(entity);
			entity.spawnState = 3;
			EXPECT_EQ(figure.deathStage, 3);
			EXPECT_EQ(figure.stageTimer, 0.2f);

			Update(0.1f);
			EXPECT_FALSE(InputSet(id)) << "the input was set before the save";
			EXPECT_TRUE(Alive(id));
			// 0.1 s of the restored 0.2 s remain, so 0.15 s passes the end, and the switch reports
			// a finished animation by default.
			Update(0.15f);
			EXPECT_FALSE(Alive(id));
		}
	}
}
