/*
 * Spawns foreground liquids, moves and drains them, and checks their surface, their finished state
 * and the foam effects along their top edge. A liquid is made in a rectangle or across the whole
 * level, given a target and a speed, and then carried along by Step. Heights grow downwards, so
 * draining raises the surface's y and the highest surface is the smallest one. Foam depends on the
 * level's update list, which NearCamera replaces by hand, and the effects made are read from a
 * recording particle handler. The last test checks the random texture offset that liquid regions
 * get when they spawn.
 */
#include "Game/Simulators/World/LiquidSimulator.h"

#include "Code/Game/Simulators/EntityLevelFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/ForegroundLiquidDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Support/RecordingParticleHandler.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <initializer_list>
#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		// A liquid body type with a surface foam 5 units above its top edge,
		// scrolled as a liquid by (2, 3) a second; foreground liquids of it
		// facing up ("lq_rising") and sideways ("lq_side"), and a still pool
		// without foam.
		class LiquidSimulatorTest : public test::EntityLevelFixture
		{
		protected:
			static void SetUpTestSuite()
			{
				EntityLevelFixture::SetUpTestSuite();
				static const bool loaded = [] {
					// The entity types name their liquids before the liquid table is loaded. The
					// empty problem list expected here shows that this order is accepted.
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
						<Entity Name="lq_pool" Persistent="false"><Physics><CollisionType>liquid</CollisionType></Physics>
							<Combine><Group>lq</Group><RenderingMode>liquid</RenderingMode>
							<TextureMovementSpeed>2;3</TextureMovementSpeed></Combine>
							<Liquid><Type>lq_water</Type></Liquid></Entity>
						<Entity Name="lq_still" Persistent="false"><Combine><Group>lqs</Group></Combine>
							<Liquid><Type>lq_plain</Type></Liquid></Entity>
						</EntityDefinitions>)"),
						std::vector<std::string>{});
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<LiquidDefinition>::Instance(), R"(<LiquidDefinitions>
						<Liquid Name="lq_water"><SurfaceParticleEffect>lq_foam</SurfaceParticleEffect>
							<SurfaceEffectOffset>-5</SurfaceEffectOffset></Liquid>
						<Liquid Name="lq_plain"/>
						</LiquidDefinitions>)"),
						std::vector<std::string>{});
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<ForegroundLiquidDefinition>::Instance(),
								  R"(<ForegroundLiquids>
						<ForegroundLiquid Name="lq_rising"><Entity>lq_pool</Entity><Direction>0;-1</Direction></ForegroundLiquid>
						<ForegroundLiquid Name="lq_side"><Entity>lq_pool</Entity><Direction>1;0</Direction></ForegroundLiquid>
						</ForegroundLiquids>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			LiquidSimulatorTest()
			{
				SetGlobalRandom(&random_);
				auto handler = std::make_unique<test::RecordingParticleHandler>();
				// The level takes over the handler on the next line; this plain pointer is kept to
				// read what was recorded, and is valid as long as the level keeps the handler.
				particles_ = handler.get();
				Level().particles = std::move(handler);
			}
			// Hands back the earlier generator before random_ is destroyed.
			~LiquidSimulatorTest() override { SetGlobalRandom(previous_); }

			void Step(float seconds) { liquids.Update(UpdateContext{seconds, 0.0}); }

			// Only these entities are near the camera in this step.
			void NearCamera(std::initializer_list<EntityId> ids)
			{
				// Builds the update list directly, so a test decides which entities count as near
				// without placing a camera or running the entity simulator. An empty set of ids
				// gives an empty list, not a missing one.
				ComponentListHandle list;
				ComponentList::Acquire(list);
				list->system = &System();
				for (const EntityId id : ids)
					list->entries.push_back({id, System().GetComponent<Entity>(id)});
				Level().updateList = list;
			}

			Entity& EntityOf(EntityId id) { return *System().GetComponent<Entity>(id); }

			Random random_{77};
			Random* previous_ = GetGlobalRandom();
			test::RecordingParticleHandler* particles_ = nullptr;
			// Built before the constructor body puts the particle handler into the level, so the
			// simulator has to fetch the handler when it needs it.
			LiquidSimulator liquids{*game_.collection, *game_.world};
		};

		TEST_F(LiquidSimulatorTest, LinearDrainLowersTheSurfaceAndKeepsTheBottom)
		{
			const EntityId id = liquids.SpawnForegroundLiquidInRect(InternString("lq_rising"), {0.0f, 100.0f, 240.0f, 300.0f});
			ASSERT_NE(id, 0u);
			Entity& pool = EntityOf(id);
			EXPECT_FALSE(pool.excludeFromSnapshot);
			// Easing 0 is linear. The surface has 300 units to go, from 100 to the bottom at 400,
			// which takes 3 seconds at 100 a second.
			liquids.DrainForegroundLiquid(id, 0, 100.0f);
			EXPECT_FLOAT_EQ(liquids.FindForegroundLiquid(id)->duration, 3.0f);
			EXPECT_TRUE(liquids.IsAnyForegroundLiquidMoving());

			Step(1.0f);
			// One second lowers the surface by 100 and takes the same 100 off the height. The two
			// changes together keep the bottom at 400.
			EXPECT_FLOAT_EQ(pool.position.y, 200.0f);
			EXPECT_FLOAT_EQ(pool.bounds.height, 200.0f);
			EXPECT_FLOAT_EQ(pool.position.y + pool.bounds.y + pool.bounds.height, 400.0f) << "bottom unchanged";
			EXPECT_FLOAT_EQ(liquids.GetHighestSurfaceY(), 200.0f);
			EXPECT_FALSE(liquids.IsForegroundLiquidDone(id));

			// 3.5 seconds in all, past the 3 that the move lasts: the surface stops at 400 and
			// does not overshoot.
			Step(2.5f);
			EXPECT_FLOAT_EQ(pool.position.y, 400.0f);
			EXPECT_TRUE(liquids.IsForegroundLiquidDone(id));
			EXPECT_FALSE(liquids.IsAnyForegroundLiquidMoving());
		}

		TEST_F(LiquidSimulatorTest, MovesEndAsTheirSpeedAndEasingSay)
		{
			struct Case
			{
				int32_t easing;
				float speed;
				float step;
				float expectedY; // after one step from 100 towards 400
			};
			// The way from 100 to 400 takes 3 seconds at 100 a second, which is why the unknown
			// curve ends in the third case. In the last case 1.5 seconds make 150 units, so the
			// surface is at 250.
			const Case cases[] = {
				{0, 0.0f, 0.001f, 400.0f},   // no speed: done at the next update
				{12, 100.0f, 1.0f, 100.0f},  // no such curve: held at the start...
				{12, 100.0f, 3.0f, 400.0f},  // ...until the move ends
				{0, 100.0f, 1.5f, 250.0f},
			};
			for (const Case& c : cases)
			{
				const EntityId id =
					liquids.SpawnForegroundLiquidInRect(InternString("lq_rising"), {0.0f, 100.0f, 240.0f, 300.0f});
				liquids.MoveForegroundLiquidTo(id, {0.0f, 400.0f}, c.easing, c.speed);
				Step(c.step);
				EXPECT_FLOAT_EQ(EntityOf(id).position.y, c.expectedY) << c.easing << " at " << c.speed;
				// Removed after each case, so that no liquid is left for the check of the highest
				// surface below.
				System().RemoveEntity(id);
				System().FlushRemovedEntities();
			}
			EXPECT_FLOAT_EQ(liquids.GetHighestSurfaceY(), FLT_MAX) << "removed liquids no longer count";
			// 0 is what a failed spawn returns. It counts as done, like an unknown id, so that
			// waiting for a liquid that was never made comes to an end.
			EXPECT_TRUE(liquids.IsForegroundLiquidDone(0));
			EXPECT_TRUE(liquids.IsForegroundLiquidDone(9999));
			EXPECT_EQ(liquids.SpawnForegroundLiquid(InternString("lq_missing"), {0.0f, 0.0f}), 0u);
		}

		TEST_F(LiquidSimulatorTest, ALiquidFlowsWhileItsSurfaceIsOffItsTarget)
		{
			const EntityId id = liquids.SpawnForegroundLiquidInRect(InternString("lq_rising"), {0.0f, 100.0f, 240.0f, 300.0f});
			const EntityId side = liquids.SpawnForegroundLiquidInRect(InternString("lq_side"), {0.0f, 900.0f, 240.0f, 300.0f});
			// This one does move, but it faces sideways, so draining it must not count as flowing.
			liquids.DrainForegroundLiquid(side, 0, 100.0f);
			EXPECT_FALSE(liquids.IsAnyLiquidFlowing()) << "no move given; a sideways liquid has no level";

			// Up by 100 to 0, then drained to the bottom at 400.
			liquids.MoveForegroundLiquidTo(id, {0.0f, 0.0f}, 0, 100.0f);
			struct Case
			{
				float step;
				bool flowing;
			};
			// The steps add up to 1 second, the time for 100 units. The surface is on its way
			// after 0.5 and 0.9 seconds and reaches its target in the last step.
			for (const Case& c : {Case{0.5f, true}, Case{0.4f, true}, Case{0.1f, false}})
			{
				Step(c.step);
				EXPECT_EQ(liquids.IsAnyLiquidFlowing(), c.flowing) << "rising, at " << EntityOf(id).position.y;
			}
			liquids.DrainForegroundLiquid(id, 0, 100.0f);
			EXPECT_TRUE(liquids.IsAnyLiquidFlowing()) << "draining";
			// The surface now starts at 0, so the 400 units down to the bottom take 4 seconds.
			Step(4.0f);
			EXPECT_FLOAT_EQ(EntityOf(id).position.y, 400.0f);
			EXPECT_FALSE(liquids.IsAnyLiquidFlowing()) << "at rest on the bottom";
		}

		TEST_F(LiquidSimulatorTest, ALiquidGoneMidMoveCountsAsDone)
		{
			const EntityId id = liquids.SpawnForegroundLiquidInRect(InternString("lq_rising"), {0.0f, 100.0f, 240.0f, 300.0f});
			liquids.DrainForegroundLiquid(id, 0, 100.0f);
			Step(1.0f);
			ASSERT_FALSE(liquids.IsForegroundLiquidDone(id));
			// The entity is removed without telling the liquid simulator, whose move is only a
			// third done. The step further down must cope with the missing entity as well.
			System().RemoveEntity(id);
			System().FlushRemovedEntities();
			EXPECT_TRUE(liquids.IsForegroundLiquidDone(id)) << "a script waiting on it goes on";
			EXPECT_FALSE(liquids.IsAnyForegroundLiquidMoving());
			EXPECT_FALSE(liquids.IsAnyLiquidFlowing());
			Step(1.0f);
			EXPECT_TRUE(liquids.IsForegroundLiquidDone(id));
		}

		TEST_F(LiquidSimulatorTest, ATargetBelowTheBottomStopsTheSurfaceThere)
		{
			const EntityId id = liquids.SpawnForegroundLiquidInRect(InternString("lq_rising"), {0.0f, 100.0f, 240.0f, 300.0f});
			liquids.MoveForegroundLiquidTo(id, {0.0f, 700.0f}, 0, 100.0f);
			// The target of 700 is cut to the bottom at 400 before the duration is worked out. The
			// move therefore takes 300 / 100 = 3 seconds and not 6.
			EXPECT_FLOAT_EQ(liquids.FindForegroundLiquid(id)->targetLevel, 400.0f);
			EXPECT_FLOAT_EQ(liquids.FindForegroundLiquid(id)->duration, 3.0f);
			Step(5.0f);
			const Entity& pool = EntityOf(id);
			EXPECT_FLOAT_EQ(pool.position.y, 400.0f);
			EXPECT_FLOAT_EQ(pool.bounds.height, 0.0f) << "never negative";
			EXPECT_TRUE(liquids.IsForegroundLiquidDone(id));
		}

		TEST_F(LiquidSimulatorTest, FullLevelLiquidOnlyMoves)
		{
			const EntityId id = liquids.SpawnForegroundLiquid(InternString("lq_rising"), {0.0f, 600.0f});
			ASSERT_NE(id, 0u);
			Entity& flood = EntityOf(id);
			// Unlike a liquid made in a rectangle, one across the whole level is kept out of the
			// snapshot.
			EXPECT_TRUE(flood.excludeFromSnapshot);
			// One view width of 1200 is added on each side of the 6000 units of the level, so the
			// liquid starts at -1200 and its width grows by 2400.
			EXPECT_FLOAT_EQ(flood.position.x, -1200.0f) << "from the view's left edge";
			// 50 × 20 tiles and a view of 1200 × 720.
			EXPECT_FLOAT_EQ(flood.bounds.width, 120.0f * 50.0f + 2400.0f);
			const float height = flood.bounds.height;
			liquids.MoveForegroundLiquidTo(id, {0.0f, 300.0f}, 0, 300.0f);
			Step(0.5f);
			// Half a second at 300 a second raises the surface from 600 to 450. The height stays
			// as it was, so here the bottom moves along with the surface.
			EXPECT_FLOAT_EQ(flood.position.y, 450.0f);
			EXPECT_FLOAT_EQ(flood.bounds.height, height);
		}

		TEST_F(LiquidSimulatorTest, PlainBoundsGetSurfaceEffectsATileApartWhileNearTheCamera)
		{
			const EntityId id = liquids.SpawnForegroundLiquidInRect(InternString("lq_side"), {1000.0f, 500.0f, 350.0f, 200.0f});
			NearCamera({id});
			Step(0.1f);
			auto& surface = EntityOf(id).GetComponentIfPresent<LiquidComponent>()->surfaceEffects;
			// A width of 350 takes three tiles of 120, the last of them only partly filled. The
			// effects sit at the tile centres, 1060, 1180 and 1300, and 5 units above the top edge
			// at 500.
			ASSERT_EQ(surface.size(), 3u);
			ASSERT_EQ(particles_->created.size(), 3u);
			for (std::size_t i = 0; i < 3; ++i)
			{
				EXPECT_EQ(particles_->created[i].definition, "lq_foam");
				EXPECT_EQ(particles_->created[i].effect->position, (fpVector2{1060.0f + 120.0f * static_cast<float>(i), 495.0f}));
				EXPECT_EQ(particles_->created[i].effect->restarts, 1);
			}

			Step(0.1f);
			EXPECT_EQ(particles_->created.size(), 3u) << "kept, not made again";

			// Away from the camera the effects are dropped, not paused. Coming back makes three
			// new ones, which brings the number created to 6.
			NearCamera({});
			Step(0.1f);
			EXPECT_TRUE(surface.empty());

			NearCamera({id});
			Step(0.1f);
			EXPECT_EQ(surface.size(), 3u);
			EXPECT_EQ(particles_->created.size(), 6u);
		}

		TEST_F(LiquidSimulatorTest, SurfaceEffectsFollowAMovingSurface)
		{
			const EntityId id = liquids.SpawnForegroundLiquidInRect(InternString("lq_rising"), {0.0f, 100.0f, 120.0f, 300.0f});
			NearCamera({id});
			// A step of no length makes the effect without moving anything. The width of 120 is
			// one tile, so there is a single effect at x 60.
			Step(0.0f);
			ASSERT_EQ(particles_->created.size(), 1u);
			liquids.DrainForegroundLiquid(id, 0, 100.0f);
			Step(1.0f);
			// The surface has dropped from 100 to 200 and the offset of -5 puts the effect at 195.
			// It is the first effect made, so it was moved and not replaced.
			EXPECT_EQ(particles_->created[0].effect->position, (fpVector2{60.0f, 195.0f}));
		}

		TEST_F(LiquidSimulatorTest, LiquidRegionsGetARandomTexturePhase)
		{
			// The phase f in [0, 100] scales the scroll speed (2, 3).
			Entity* pool = Birth().SpawnInArea(InternString("lq_pool"), {0.0f, 0.0f, 120.0f, 120.0f});
			const fpVector2 offset = pool->GetComponentIfPresent<CombineComponent>()->textureOffset;
			const float phase = offset.x / 2.0f;
			// Both parts come from one phase: a phase of 7 would give (14, 21), so dividing by the
			// speeds has to give the same number twice.
			EXPECT_NEAR(offset.y / 3.0f, phase, 1e-3f);
			EXPECT_GE(phase, 0.0f);
			EXPECT_LE(phase, 100.0f);
			EXPECT_GT(phase, 0.0f) << "this seed draws no 0";

			// This type has neither the liquid rendering mode nor a scroll speed, so its offset
			// stays at zero.
			Entity* still = Birth().SpawnInArea(InternString("lq_still"), {0.0f, 0.0f, 120.0f, 120.0f});
			EXPECT_EQ(still->GetComponentIfPresent<CombineComponent>()->textureOffset, (fpVector2{0.0f, 0.0f}));

			// A pool rebuilt from a snapshot keeps the phase it was saved with.
			Entity* restored = Birth().CreateEntity(InternString("lq_pool"), {0.0f, 0.0f}, {1.0f, 0.0f}, 0,
				{0.0f, 0.0f, 120.0f, 120.0f});
			ASSERT_NE(restored, nullptr);
			// Spawn state 2 marks the entity as restored and has to be set before FinishSpawn,
			// which would otherwise draw a new phase over the saved offset. That is why the pool
			// is made with CreateEntity and finished by hand.
			restored->spawnState = 2;
			restored->GetComponentIfPresent<CombineComponent>()->textureOffset = {14.0f, 21.0f};
			Birth().FinishSpawn(*restored);
			EXPECT_EQ(restored->GetComponentIfPresent<CombineComponent>()->textureOffset, (fpVector2{14.0f, 21.0f}));
		}
	}
}
