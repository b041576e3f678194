/*
 * Hits, slides, drops and eases push blocks on a tile grid and checks the state the movement
 * simulator leaves in them. A hit goes to OnPushBlockHit, which counts it and, on a grounded
 * block, sets moveDirection; the next movement update turns direction and ground into a velocity,
 * a barrier, a delayed fall or an effect. A moveDirection of {0, 1} is rest, {1, 0} and {-1, 0}
 * are slides. New blocks are not grounded, so a test either sets the flag or lets updates find the
 * floor.
 */
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/PushComponentDefinition.h"
#include "Game/Definitions/TextureComponentDefinition.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		// Blocks one tile square standing on the floor (y 1440); the position
		// is the centre of the bottom edge.
		class PushBlockTest : public MovementSimulatorTest
		{
		protected:
			// With tiles of 120 a block is on the grid when its x is 60 past a tile edge: at 660
			// it covers 600 to 720, which is column 5.
			static constexpr fpRect BlockBounds{-60.0f, -120.0f, 120.0f, 120.0f};

			// Makes a new object each time, also as the default argument of SpawnBlock, so a test
			// can change its tuning without reaching another block.
			static std::shared_ptr<PushComponentDefinition> Tuning()
			{
				auto push = std::make_shared<PushComponentDefinition>();
				push->velocity = {300.0f, 600.0f};
				push->easeBackVelocity = {2.0f, 0.0f};
				push->hits = 3;
				// Keyed by hits taken; the third hit needs no entry because it breaks the block.
				push->textureChanges = {{1, InternString("block_cracked")}, {2, InternString("block_broken")}};
				return push;
			}

			EntityDefinition& BlockType(const std::string& name, std::shared_ptr<PushComponentDefinition> push)
			{
				auto body = TestLevelWorld::Body(CollisionType::Block, CollisionType::Hard, BlockBounds);
				// The pass drives the block's velocity whole, its fall included.
				body->gravityMultiplier = 0.0f;
				auto texture = std::make_shared<TextureComponentDefinition>();
				texture->file = InternString("block");
				return level.Define(name, {{PhysicsComponent::ComponentTypeIndex, body},
											  {InterpolatedEntityComponent::ComponentTypeIndex, nullptr},
											  {TextureComponent::ComponentTypeIndex, texture},
											  {VisualEffectComponent::ComponentTypeIndex,
												  std::make_shared<VisualEffectComponentDefinition>()},
											  {PushComponent::ComponentTypeIndex, std::move(push)}});
			}

			PushComponent& SpawnBlock(float x, std::shared_ptr<PushComponentDefinition> push = Tuning(),
				float y = FloorTop)
			{
				Entity& entity = level.Spawn(BlockType("block" + std::to_string(++types_), std::move(push)), {x, y});
				return *entity.GetComponentIfPresent<PushComponent>();
			}

			static PhysicalObject& ObjectOf(const PushComponent& block)
			{
				return *TestLevelWorld::PhysicsOf(*block.owner).physicalObject;
			}

			static DamageRequest Hit(float directionX)
			{
				DamageRequest request;
				request.damage.amount = 1.0f;
				request.direction = {directionX, 0.0f};
				return request;
			}

			int types_ = 0;
		};

		TEST_F(PushBlockTest, HitsCountChangeTheTextureAndBreakTheBlock)
		{
			struct Case
			{
				const char* name;
				void (*tweak)(DamageRequest&);
				int hits;
				int32_t hitsTaken;
				const char* texture;
				bool killed;
			};
			const Case cases[] = {
				{"one hit", [](DamageRequest&) {}, 1, 1, "block_cracked", false},
				{"two hits", [](DamageRequest&) {}, 2, 2, "block_broken", false},
				{"the third hit breaks it", [](DamageRequest&) {}, 3, 3, "block_broken", true},
				{"insta destroy", [](DamageRequest& r) { r.damage.instaDestroyPush = true; }, 1, 3, "", true},
				{"a full percentage", [](DamageRequest& r) { r.damage.percentAmount = 1.0f; }, 1, 3, "", true},
				{"a minor hit", [](DamageRequest& r) { r.damage.minorHit = true; }, 2, 0, "", false},
				{"a poke", [](DamageRequest& r) { r.damage.poke = true; }, 2, 0, "", false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				PushComponent& block = SpawnBlock(600.0f);
				// A breaking hit removes the entity and with it the component behind the block
				// reference, so the id is taken first and looked up afterwards.
				const EntityId id = block.GetEntityId();
				TextureComponent& texture = *block.owner->GetComponentIfPresent<TextureComponent>();
				DamageRequest request = Hit(0.0f);
				c.tweak(request);
				for (int i = 0; i < c.hits; ++i)
					Movement().OnPushBlockHit(block, request);
				EXPECT_EQ(level.Entities().GetComponent<Entity>(id) == nullptr, c.killed);
				// For a killed block the expected count and texture in the table are not compared,
				// as there is no component left to read.
				if (c.killed)
					continue;
				EXPECT_EQ(block.hitsTaken, c.hitsTaken);
				EXPECT_EQ(texture.textureName.ToStdString(), c.texture);
				level.Remove(id, 1);
			}
		}

		TEST_F(PushBlockTest, OnlyABlockOnTheGroundSlidesAwayFromTheHit)
		{
			auto unbreakable = Tuning();
			unbreakable->hits = 0;
			PushComponent& block = SpawnBlock(600.0f, unbreakable);
			Movement().OnPushBlockHit(block, Hit(-0.8f));
			EXPECT_EQ(block.moveDirection, (iVector2{0, 1})) << "not grounded yet";
			EXPECT_EQ(block.hitsTaken, 0) << "an unbreakable block counts nothing";

			block.grounded = true;
			Movement().OnPushBlockHit(block, Hit(-0.8f));
			EXPECT_EQ(block.moveDirection, (iVector2{-1, 0}));
			// Back to rest, so that the next check cannot pass on a leftover slide. Only the sign
			// of the hit's direction counts: -0.8 gave -1, and 7 gives 1.
			block.moveDirection = {0, 1};
			Movement().OnPushBlockHit(block, Hit(7.0f));
			EXPECT_EQ(block.moveDirection, (iVector2{1, 0})) << "a long direction still slides at one speed";
		}

		TEST_F(PushBlockTest, AnUngroundedBlockStillCountsHits)
		{
			PushComponent& block = SpawnBlock(600.0f);
			// Counting does not wait for the ground, only the slide does.
			Movement().OnPushBlockHit(block, Hit(1.0f));
			EXPECT_EQ(block.hitsTaken, 1);
			EXPECT_EQ(block.moveDirection, (iVector2{0, 1}));
		}

		TEST_F(PushBlockTest, ASlideStopsAtTheEdgeOfTheTileWhereTheGroundEnds)
		{
			struct Case
			{
				const char* name;
				int32_t push;
				int32_t pitFrom, pitTo;
				float x;
				int32_t kind;
				float value;
				iVector2 trailingTile;
			};
			// The leading probe 1 unit inside the block's front edge hangs over
			// the pit; the trailing one still stands on the floor.
			const Case cases[] = {
				{"right", 1, 10, 19, 1150.0f, PhysicalObject::BarrierMaxX, 1320.0f, {9, 12}},
				{"left", -1, 0, 4, 650.0f, PhysicalObject::BarrierMinX, 480.0f, {5, 12}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				// Fills the floor again first, since the case before has dug its own pit into it.
				level.SetSolid(0, 12, 19, 14);
				level.SetSolid(c.pitFrom, 12, c.pitTo, 14, false);
				// At x 1150 the block covers 1090 to 1210, so its probes at 1209 and 1091 fall in
				// columns 10 and 9. Column 10 is the first without ground, and its far edge, 1320,
				// becomes the barrier. To the left, 650 gives column 4 and 480 in the same way.
				PushComponent& block = SpawnBlock(c.x);
				block.grounded = true;
				block.moveDirection = {c.push, 0};
				level.collision->touched.clear();
				UpdateMovement();
				EXPECT_EQ(ObjectOf(block).barrierKind, c.kind);
				EXPECT_FLOAT_EQ(ObjectOf(block).barrierValue, c.value);
				ASSERT_EQ(level.collision->touched.size(), 1u);
				EXPECT_EQ(level.collision->touched[0], c.trailingTile);
				EXPECT_TRUE(block.grounded);
				EXPECT_FLOAT_EQ(TestLevelWorld::PhysicsOf(*block.owner).motion.velocity.x, 300.0f * float(c.push));
				level.Remove(block.GetEntityId(), 1);
			}
		}

		TEST_F(PushBlockTest, ADugAwayFloorShakesTheBlockThenDropsItOntoTheGroundBelow)
		{
			auto tuning = Tuning();
			tuning->fallShakeSound = InternString("block_shake");
			tuning->collideEffect = InternString("block_land");
			// A one-tile shelf at row 8 over the floor; the block stands a
			// little right of the grid.
			level.SetSolid(5, 8, 5, 8);
			PushComponent& block = SpawnBlock(661.0f, tuning, 960.0f);
			Entity& entity = *block.owner;
			for (int i = 0; i < 3; ++i)
				level.Step(Dt);
			ASSERT_TRUE(block.grounded);
			EXPECT_TRUE(level.birth->spawns.empty()) << "settling at the start is no landing";

			level.SetSolid(5, 8, 5, 8, false);
			// Tells the resting block to look for its ground again now that the tiles have
			// changed.
			block.needsSettle = true;
			level.Step(Dt);
			EXPECT_FALSE(block.grounded);
			EXPECT_FLOAT_EQ(block.fallDelay, 0.9f);
			ASSERT_FALSE(level.Level().audioRequests.empty());
			EXPECT_EQ(level.Level().audioRequests.back().cue.ToStdString(), "block_shake");
			EXPECT_EQ(level.Level().audioRequests.back().positional, 0);
			const VisualEffectComponent& visual = *entity.GetComponentIfPresent<VisualEffectComponent>();
			EXPECT_FLOAT_EQ(visual.shakeTimer, 0.9f);
			EXPECT_FLOAT_EQ(visual.shakeDuration, 0.9f);
			EXPECT_FLOAT_EQ(visual.shakeAmplitude, 5.0f);
			EXPECT_EQ(visual.shakeEasing, MathTools::InvLinear);

			// Held in place for the shake.
			const float shakeY = entity.position.y;
			// 50 steps are 0.83 s, just short of the 0.9 s delay, so the block still hangs there.
			for (int i = 0; i < 50; ++i)
				level.Step(Dt);
			EXPECT_NEAR(entity.position.y, shakeY, 0.5f);
			EXPECT_GT(block.fallDelay, 0.0f);

			bool fell = false;
			// Room for 2 s: what is left of the delay plus a fall of 480 at 600, which takes 0.8
			// s.
			for (int i = 0; i < 120 && !block.grounded; ++i)
			{
				level.Step(Dt);
				// The delay drops below zero once the block really falls, so the checks on the
				// fall wait for that.
				if (block.fallDelay < 0.0f)
				{
					// Down its grid column, the body as well as the picture.
					EXPECT_FLOAT_EQ(entity.position.x, 660.0f);
					fell = true;
					EXPECT_FLOAT_EQ(TestLevelWorld::PhysicsOf(entity).motion.velocity.y, 600.0f);
				}
			}
			EXPECT_TRUE(fell);
			EXPECT_TRUE(block.grounded);
			EXPECT_NEAR(entity.position.y, FloorTop, 1.0f);
			// The settling at the start left the list empty, so the single landing effect belongs
			// to this fall.
			ASSERT_EQ(level.birth->spawns.size(), 1u);
			EXPECT_EQ(level.birth->spawns[0].type, "block_land");
			EXPECT_NEAR(level.birth->spawns[0].position.x, 660.0f, 0.5f);
			EXPECT_NEAR(level.birth->spawns[0].position.y, FloorTop, 1.0f);
		}

		TEST_F(PushBlockTest, ARestingBlockEasesBackToTheGrid)
		{
			// 20 units right of the grid: the snapped centre is x 660.
			PushComponent& block = SpawnBlock(680.0f);
			UpdateMovement();
			// The speed is the distance still to go times easeBackVelocity.x, so it fades as the
			// block gets near: 660 - 680 = -20 gives -40.
			EXPECT_FLOAT_EQ(TestLevelWorld::PhysicsOf(*block.owner).motion.velocity.x, 2.0f * -20.0f);
			// The distance shrinks to about e^-8 of its start in these 4 s, far inside the
			// tolerance of 1.
			for (int i = 0; i < 240; ++i)
				level.Step(Dt);
			EXPECT_NEAR(block.owner->position.x, 660.0f, 1.0f);
		}

		TEST_F(PushBlockTest, TheMoveEffectFollowsASlideAndGoesWhenTheBlockStopsOrIsRemoved)
		{
			auto tuning = Tuning();
			tuning->moveEffect = InternString("dust");
			const EntityDefinition& markerType =
				level.Define("marker", {{PhysicsComponent::ComponentTypeIndex,
										   TestLevelWorld::Body(CollisionType::Actor, 0, {-1.0f, -1.0f, 2.0f, 2.0f})}});

			PushComponent& block = SpawnBlock(660.0f, tuning);
			block.grounded = true;
			block.moveDirection = {1, 0};
			UpdateMovement();
			ASSERT_EQ(level.birth->spawns.size(), 1u);
			EXPECT_EQ(level.birth->spawns[0].type, "dust");

			// The slide stops: its effect is killed.
			const EntityId first = level.Spawn(markerType, {0.0f, 0.0f}).id;
			// A real entity takes the place of the effect, so the test can look up whether it was
			// killed.
			block.moveEffect = first;
			block.moveDirection = {0, 1};
			UpdateMovement();
			EXPECT_EQ(block.moveEffect, 0u);
			EXPECT_EQ(level.Entities().GetComponent<Entity>(first), nullptr);

			// The block goes: so does its effect.
			const EntityId second = level.Spawn(markerType, {0.0f, 0.0f}).id;
			block.moveEffect = second;
			// No update follows: the removal of the block itself has to take the effect along.
			level.Remove(block.GetEntityId(), 2);
			EXPECT_EQ(level.Entities().GetComponent<Entity>(second), nullptr);
		}
	}
}
