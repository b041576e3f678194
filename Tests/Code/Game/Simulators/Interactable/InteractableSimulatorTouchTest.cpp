/*
 * Checks when a body overlapping a touch-activated interactable switches it on, keeps it on and
 * lets it go off again. Walker and Plant each define and spawn one entity in a small level, and
 * Update then steps the interactable simulator alone, so no movement step runs between two checks.
 * The tests read the plant's component directly after a step. Both entities have to be in place
 * before Update, because the touch is looked for during that step.
 */
#include "Game/Simulators/Interactable/InteractableSimulator.h"

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		using Definition = InteractableComponentDefinition;

		// Touch switches over real bodies in a 20 × 15 tile level (120 units
		// a tile) whose row 5 is rock: a body at y 580 of 40 units stands on it.
		class InteractableTouchTest : public test::GameComponentTypesFixture
		{
		protected:
			InteractableTouchTest() { level.SetSolid(0, 5, 19, 5); }

			Entity& Walker(const fpVector2& position, float gravity = 1.0f, bool withoutGravity = false)
			{
				// The box is centred on the position: at y 580 it spans 560 to 600, and 600 is the
				// top of row 5 (5 × 120).
				auto body = test::TestLevelWorld::Body(CollisionType::Actor, CollisionType::Tilemap, {-20.0f, -20.0f, 40.0f, 40.0f});
				body->gravityMultiplier = gravity;
				body->interactWithoutGravity = withoutGravity;
				return level.Spawn(level.Define("walker" + std::to_string(++made_), {{PhysicsComponent::ComponentTypeIndex, body}}),
					position);
			}

			InteractableComponent& Plant(const std::shared_ptr<Definition>& definition, const fpVector2& position)
			{
				Entity& plant = level.Spawn(
					level.Define("plant" + std::to_string(++made_), {{InteractableComponent::ComponentTypeIndex, definition}}),
					position);
				// The plant is defined without a physics body, so its 60 unit square is set by
				// hand once it has spawned.
				plant.bounds = {-30.0f, -30.0f, 60.0f, 60.0f};
				return *plant.GetComponentIfPresent<InteractableComponent>();
			}

			static std::shared_ptr<Definition> Touchable(float resetTime)
			{
				auto definition = std::make_shared<Definition>();
				definition->switchMode = Definition::InteractableSwitchMode::Repeatable;
				definition->isTouchActivated = true;
				definition->resetTime = resetTime;
				return definition;
			}

			void Update(float dt) { level.collection->GetInteractableSimulator().Update(UpdateContext{dt, 0.0}); }

			// Declared before level, so it is built first and destroyed last and covers the
			// level's whole life.
			test::LogCapture log;
			test::TestLevelWorld level;
			// Shared by Walker and Plant to keep definition names distinct: a plant made first is
			// plant1, the walker after it walker2.
			int made_ = 0;
		};

		// The step of 0.1 is longer than the timer of 0.01, so reading exactly 0.01 after three
		// steps in a row shows that the touch refills the timer each time.
		TEST_F(InteractableTouchTest, TouchSwitchesOnAndKeepsItsTimerToppedUp)
		{
			InteractableComponent& plant = Plant(Touchable(0.0f), {600.0f, 580.0f});
			Update(0.1f);
			EXPECT_FALSE(plant.on);
			const Entity& walker = Walker({610.0f, 580.0f});
			for (int i = 0; i < 3; ++i)
			{
				Update(0.1f);
				EXPECT_TRUE(plant.on);
				// A reset time of 0 still leaves a little to run.
				EXPECT_EQ(plant.timer, 0.01f);
			}
			EXPECT_EQ(plant.toucherId, walker.id);
			// Once nothing touches it, it runs out and goes off.
			level.Remove(walker.id, 1);
			level.Entities().FlushRemovedEntities();
			Update(0.1f);
			Update(0.1f);
			EXPECT_FALSE(plant.on);
		}

		TEST_F(InteractableTouchTest, TouchRulesChooseWhoMayTouch)
		{
			struct Case
			{
				const char* name;
				bool playerOnly;
				bool groundOnly;
				bool isPlayer;
				float y;
				float gravity;
				bool withoutGravity;
				bool expected;
			};
			const Case cases[] = {
				{"anyone", false, false, false, 300.0f, 1.0f, false, true},
				{"player only, not the player", true, false, false, 580.0f, 1.0f, false, false},
				{"player only, the player", true, false, true, 580.0f, 1.0f, false, true},
				{"ground only, standing", false, true, false, 580.0f, 1.0f, false, true},
				{"ground only, in the air", false, true, false, 300.0f, 1.0f, false, false},
				{"ground only, floating on the ground", false, true, false, 580.0f, 0.0f, false, false},
				{"ground only, touching without gravity", false, true, false, 580.0f, 0.0f, true, true},
			};
			// Pairs stay in the level after their case, so they stand 200 apart: the first walker
			// ends at x 120 and the second plant begins at 270.
			float x = 100.0f;
			for (const Case& c : cases)
			{
				auto definition = Touchable(1.0f);
				definition->touchPlayerOnly = c.playerOnly;
				definition->touchOnGroundOnly = c.groundOnly;
				InteractableComponent& plant = Plant(definition, {x, c.y});
				const Entity& walker = Walker({x, c.y}, c.gravity, c.withoutGravity);
				// Set anew for each case, since an earlier walker may still be the player; 0
				// leaves the level without one.
				level.Level().playerId = c.isPlayer ? walker.id : 0;
				Update(0.1f);
				EXPECT_EQ(plant.on, c.expected) << c.name;
				x += 200.0f;
			}
		}
	}
}
