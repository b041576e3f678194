/*
 * Tests how entities are created, announced, placed, killed and replaced. Creation has two phases:
 * CreateEntity() builds the entity, and FinishSpawn() announces it and enters it in the level's
 * lists. The SpawnInArea(), SpawnPickup() and SpawnText() calls return an entity even where an
 * expected component is missing, while an unknown type gives null. Outcomes are read from the
 * entity, the level state, the recorded log and the calls kept by the fixture's fakes.
 */
#include "Code/Game/Simulators/EntityLevelFixture.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Support/EntitySpawner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek
{
	namespace
	{
		using BirthSimulatorTest = test::EntityLevelFixture;

		// The id after 0xFFFFFFFF would be 0, which is skipped, so the entity gets 1. Listeners
		// are told while spawnState is still 1, and it becomes 3 only afterwards. A second
		// FinishSpawn() must not enter the id in alwaysUpdateIds again.
		TEST_F(BirthSimulatorTest, IdsWrapPastZeroAndSpawnsAnnounceBetweenTheTwoPhases)
		{
			System().lastId = 0xFFFFFFFFu;
			test::RecordingEntityListener listener(System());
			std::vector<int32_t> statesSeen;
			auto seen = System().GetSlot<Entity>().added.Connect(
				[&](IEntityComponent& component) { statesSeen.push_back(static_cast<Entity&>(component).spawnState); });

			Entity* entity = Birth().CreateEntity(InternString("el_always"), {5.0f, 6.0f}, {1.0f, 0.0f});
			ASSERT_NE(entity, nullptr);
			EXPECT_EQ(entity->id, 1u);
			EXPECT_EQ(entity->spawnState, 1);
			EXPECT_TRUE(listener.records.empty());
			EXPECT_TRUE(Level().alwaysUpdateIds.empty());

			Birth().FinishSpawn(*entity);
			EXPECT_EQ(statesSeen, std::vector<int32_t>{1});
			EXPECT_EQ(entity->spawnState, 3);
			Birth().FinishSpawn(*entity);
			EXPECT_EQ(Level().alwaysUpdateIds, std::vector<EntityId>{1});
		}

		TEST_F(BirthSimulatorTest, UnknownTypesAndSlantedDirectionsAreWarnedAbout)
		{
			EXPECT_EQ(Spawn("el_nothing_of_that_name"), nullptr);
			EXPECT_TRUE(log_.Contains("Tried to spawn missing entity type: el_nothing_of_that_name"));

			// The direction (3, 4) has length 5. It is warned about but stored as given, so
			// callers have to normalise it themselves.
			Entity* slanted = Spawn("el_plain", {0.0f, 0.0f}, {3.0f, 4.0f});
			ASSERT_NE(slanted, nullptr);
			EXPECT_TRUE(log_.Contains("Entity direction is not normalized"));
			EXPECT_EQ(slanted->direction, (fpVector2{3.0f, 4.0f}));
		}

		// Rounding halves to even would turn 0.5 and -0.5 into 0, while here they become 1 and -1.
		// Each axis is rounded by itself, so (0.5, -0.5) ends up as a diagonal longer than 1.
		TEST_F(BirthSimulatorTest, RoundDirectionRoundsHalvesAwayFromZero)
		{
			struct Case
			{
				fpVector2 given;
				fpVector2 stored;
			};
			const Case cases[] = {
				{{0.5f, -0.5f}, {1.0f, -1.0f}},
				{{-0.49f, 0.51f}, {-0.0f, 1.0f}},
				{{1.0f, 0.0f}, {1.0f, 0.0f}},
			};
			for (const Case& c : cases)
			{
				Entity* entity = Spawn("el_rounder", {0.0f, 0.0f}, c.given);
				ASSERT_NE(entity, nullptr);
				EXPECT_EQ(entity->direction, c.stored) << c.given.x << ";" << c.given.y;
			}
		}

		TEST_F(BirthSimulatorTest, PlacementComesFromTheDefinitionUnlessAnAreaIsGiven)
		{
			Entity* left = Spawn("el_box", {100.0f, 50.0f}, {-1.0f, 0.0f});
			ASSERT_NE(left, nullptr);
			// Facing left, the box lies on the left of its position, from x = 70 to x = 100 in the
			// level.
			EXPECT_EQ(left->bounds, (fpRect{-30.0f, 0.0f, 30.0f, 10.0f}));
			EXPECT_FALSE(left->explicitBounds);

			// The area's corner becomes the position and the bounds are kept relative to it, so
			// they start at (0, 0) with the area's size.
			Entity* area = Birth().SpawnInArea(InternString("el_pool"), {240.0f, 360.0f, 120.0f, 60.0f});
			ASSERT_NE(area, nullptr);
			EXPECT_EQ(area->position, (fpVector2{240.0f, 360.0f}));
			EXPECT_EQ(area->bounds, (fpRect{0.0f, 0.0f, 120.0f, 60.0f}));
			EXPECT_TRUE(area->explicitBounds);
			const CombineComponent& combine = *area->GetComponentIfPresent<CombineComponent>();
			EXPECT_TRUE(combine.boundsShape);
			EXPECT_TRUE(combine.overridesTileFlags);
			EXPECT_EQ(area->spawnState, 3);
		}

		// Only the first kill is announced. The entity is not destroyed at once: its removalCause
		// can still be read through the pointer, although a lookup by id already finds nothing.
		TEST_F(BirthSimulatorTest, KillingTwiceInOneFrameActsOnceAndUnknownIdsAreIgnored)
		{
			Entity* entity = Spawn("el_plain");
			ASSERT_NE(entity, nullptr);
			const EntityId id = entity->id;
			test::RecordingEntityListener listener(System());
			Birth().KillEntity(id);
			Birth().KillEntity(id);
			Birth().KillEntity(id + 100);
			EXPECT_EQ(listener.Types(false).size(), 1u);
			EXPECT_EQ(entity->removalCause, 2);
			EXPECT_EQ(System().GetComponent<Entity>(id), nullptr);
		}

		TEST_F(BirthSimulatorTest, PickupsFlyAtTheOrbSpeedAndLackingOneTheyStillSpawn)
		{
			// The speed may differ from orb to orb, so twenty are spawned and each is held to the
			// range of 200 to 400. The direction (0, -1) makes y negative, hence the minus signs.
			for (int32_t i = 0; i < 20; ++i)
			{
				Entity* orb = Birth().SpawnPickup(InternString("el_orb"), {0.0f, 0.0f}, {0.0f, -1.0f});
				ASSERT_NE(orb, nullptr);
				const fpVector2 velocity = orb->GetComponentIfPresent<PhysicsComponent>()->motion.velocity;
				EXPECT_EQ(velocity.x, 0.0f);
				EXPECT_LE(-velocity.y, 400.0f);
				EXPECT_GE(-velocity.y, 200.0f);
			}
			// Without the pickup component there is only a warning; the entity is still returned
			// with both phases done.
			Entity* bare = Birth().SpawnPickup(InternString("el_bare"), {0.0f, 0.0f}, {1.0f, 0.0f});
			ASSERT_NE(bare, nullptr);
			EXPECT_TRUE(log_.Contains("Pickup el_bare is missing pickup component."));
			EXPECT_EQ(bare->spawnState, 3);

			Entity* text = Birth().SpawnText(InternString("el_text"), {0.0f, 0.0f}, "+5");
			ASSERT_NE(text, nullptr);
			EXPECT_EQ(text->GetComponentIfPresent<TextComponent>()->text, "+5");
			EXPECT_NE(Birth().SpawnText(InternString("el_bare"), {0.0f, 0.0f}, "x"), nullptr);
			EXPECT_TRUE(log_.Contains("Text el_bare is missing text component."));
		}

		TEST_F(BirthSimulatorTest, ReplacementsFaceAsTheSourceAndTakeItsCharacterAndFlip)
		{
			Entity* source = Spawn("el_char", {0.0f, 0.0f}, {-1.0f, 0.0f});
			ASSERT_NE(source, nullptr);
			Entity* copy = Birth().SpawnReplacement(InternString("el_char"), *source, {10.0f, 0.0f}, true);
			ASSERT_NE(copy, nullptr);
			EXPECT_EQ(copy->direction, (fpVector2{-1.0f, 0.0f}));
			// This is a reference to the fake's list, so it also shows the calls made further
			// down. A single entry proves that spawning the source made no such call.
			const auto& setups = game_.fakes.rigidCharacter->setups;
			ASSERT_EQ(setups.size(), 1u);
			EXPECT_EQ(setups[0].target, copy->GetComponentIfPresent<RigidCharacterComponent>());
			EXPECT_EQ(setups[0].file, "hero.rc");
			// With false as the last argument the character is not taken over, so the number of
			// set-ups stays at one.
			EXPECT_NE(Birth().SpawnReplacement(InternString("el_char"), *source, {0.0f, 0.0f}, false), nullptr);
			EXPECT_EQ(setups.size(), 1u);

			// The source faces left, and the effect takes that over as its flip.
			Entity* flash = Birth().SpawnReplacement(InternString("el_flash"), *source, {0.0f, 0.0f}, false);
			ASSERT_NE(flash, nullptr);
			EXPECT_TRUE(flash->GetComponentIfPresent<EffectComponent>()->flip);
			// An effect without a body is kept in every update.
			EXPECT_EQ(Level().alwaysUpdateIds, std::vector<EntityId>{flash->id});
		}
	}
}
