/*
 * Exercises the crusher's timed stroke (anticipate, stomp, hold, retract, rest), its proximity
 * trigger, its stomp effect and the shove it gives to touched bodies. A test spawns a piston with
 * Crusher(), puts it at a chosen extension with Place() and runs 0.1 s steps with Update(). No
 * test steps the physics, so the tests move the piston themselves, and the stage follows from both
 * the extension and the times stored in the component. With the fixture's numbers, 1.0 s of
 * anticipation and 240 units at 800 a second put full extension at 1.3 s, and the 0.5 s hold ends
 * at 1.8 s.
 */
#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/CrusherComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Combat/CrusherSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace vek::test
{
	namespace
	{
		using Stage = CrusherSimulator::Stage;
		constexpr float Step = 0.1f;

		// A piston of one tile whose position is the middle of its leading
		// (lower) face, so that it rests at extension 0 and stomps downwards.
		class CrusherSimulatorTest : public GameComponentTypesFixture
		{
		protected:
			// The change callback runs after the default times and effect are set, so it can
			// replace them. It cannot replace the cycle length or the speeds, which are written to
			// the spawned component afterwards.
			CrusherComponent& Crusher(const std::function<void(CrusherComponentDefinition&)>& change,
				const fpVector2& at = {300.0f, 240.0f})
			{
				auto crusher = std::make_shared<CrusherComponentDefinition>();
				crusher->anticipationTime = 1.0f;
				crusher->holdTime = 0.5f;
				crusher->stompEffect = InternString("cr_dust");
				change(*crusher);
				// The counter gives each piston a type name of its own, so one test can define
				// several with different tuning.
				const EntityDefinition& type = level.Define("cr_piston_" + std::to_string(++types_),
					{{PhysicsComponent::ComponentTypeIndex,
						 TestLevelWorld::Body(CollisionType::Block, CollisionType::Hard, {-60.0f, -120.0f, 120.0f, 120.0f})},
						{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()},
						{CrusherComponent::ComponentTypeIndex, crusher}});
				Entity& e = level.Spawn(type, at);
				CrusherComponent& c = *e.GetComponentIfPresent<CrusherComponent>();
				c.totalTime = 4.0f;
				c.stompSpeed = 800.0f;
				c.retractSpeed = 800.0f;
				return c;
			}
			void Place(CrusherComponent& c, float extension)
			{
				// Extension is measured downwards from the base position: with the base at y 240,
				// an extension of 100 puts the piston at y 340.
				level.collection->GetEntitySimulator().SetPosition(
					*c.owner, {c.basePosition.x, c.basePosition.y + extension});
			}
			void Update()
			{
				level.FillUpdateList();
				crushers.Update(UpdateContext{Step, 0.0});
			}
			static bool InputSet(const CrusherComponent& c, const char* input)
			{
				// Looks at the inputs still queued on the animation component, so it shows what
				// the simulator asked for and not what an animation has played.
				const auto& pending = c.animation->pendingSetInputs;
				return std::find(pending.begin(), pending.end(), InternString(input)) != pending.end();
			}

			// The level must stay declared before the simulator, whose initialiser takes
			// references to the level's collection and world.
			TestLevelWorld level;
			CrusherSimulator crushers{*level.collection, *level.world};
			int types_ = 0;
		};

		TEST_F(CrusherSimulatorTest, ATimerCycleAnticipatesStompsHoldsRetractsAndRestsUntilItWraps)
		{
			CrusherComponent& c = Crusher([](CrusherComponentDefinition&) {});
			EXPECT_EQ(c.basePosition.y, 240.0f);
			EXPECT_EQ(c.faceOffset.y, 0.0f);
			std::vector<Stage> seen;
			bool wrapped = false;
			// 45 steps cover 4.5 s, enough for one cycle of 4 s to wrap, and the bound ends the
			// loop if it never does.
			for (int i = 0; i < 45 && !wrapped; ++i)
			{
				// The bodies move as physics would: out by 1.3, home at once.
				const float t = c.cycleTime;
				// The tolerance absorbs the rounding of repeatedly adding 0.1. A hold start of
				// zero means that no hold has begun, so the piston is pushed out just for the
				// stomp and not again during the retraction.
				if (t >= 1.3f - 0.001f && c.holdStartTime == 0.0f)
					Place(c, 240.0f);
				// The stage is read after the piston was pushed out and before the step, so it
				// belongs to the clock value in t.
				const Stage before = CrusherSimulator::StageOf(c, CrusherSimulator::Extension(c));
				if (before == Stage::Retracting)
					Place(c, 0.0f);
				if (seen.empty() || seen.back() != before)
				{
					seen.push_back(before);
					if (before == Stage::Holding)
					{
						EXPECT_NEAR(t, 1.3f, 0.01f);
					}
					if (before == Stage::Retracting)
					{
						// The stage is sampled every 0.1 s, so the hold that ends at 1.8 may be
						// seen to end at 1.8 or at 1.9; the range accepts both.
						EXPECT_NEAR(t, 1.85f, 0.06f) << "held through 1.8";
					}
				}
				Update();
				// The clock only runs backwards when the cycle starts again.
				wrapped = c.cycleTime < t;
			}
			const std::vector<Stage> expected{
				Stage::Anticipating, Stage::Stomping, Stage::Holding, Stage::Retracting, Stage::Retracted};
			EXPECT_EQ(seen, expected);
			ASSERT_TRUE(wrapped);
			// The wrap may land on zero or up to one step past it, depending on how the additions
			// rounded.
			EXPECT_NEAR(c.cycleTime, 0.0f, 0.11f);
			EXPECT_EQ(c.holdStartTime, 0.0f);
			EXPECT_EQ(c.retractEndTime, 0.0f);
		}

		TEST_F(CrusherSimulatorTest, AHalfPhaseOfAFourSecondCycleStartsAtTwo)
		{
			CrusherComponent& c = Crusher([](CrusherComponentDefinition& d) { d.totalTime = 4.0f; });
			PropertyMap properties;
			properties.Set("TotalTime", 4.0f);
			properties.Set("Phase", 0.5f);
			c.ApplyProperties(properties);
			EXPECT_FLOAT_EQ(c.cycleTime, 2.0f);
			Update();
			// The clock is past the time at which a full stroke would have begun to retract, yet
			// the piston is still at home and no hold was recorded. The stage is therefore
			// Stomping: the clock alone doesn't decide it.
			EXPECT_EQ(CrusherSimulator::StageOf(c, CrusherSimulator::Extension(c)), Stage::Stomping);
		}

		TEST_F(CrusherSimulatorTest, AProximityCrusherWithNobodyNearStaysAnticipatingWithItsClockFrozen)
		{
			CrusherComponent& c = Crusher([](CrusherComponentDefinition& d) {
				d.proximity = true;
				d.frequency = 0.2f;
				d.anticipationDistance = 300.0f;
				d.stompDistance = 100.0f;
			});
			// An actor that does not trigger crushers stands right below.
			level.Spawn(level.Define("cr_bystander", {{PhysicsComponent::ComponentTypeIndex,
														 TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard,
															 {-20.0f, -80.0f, 40.0f, 80.0f})}}),
				{300.0f, 400.0f});
			// The bystander's box spans y 320 to 400, so its top is 80 below the face at 240 and
			// inside both distances. Only the missing trigger flag keeps the clock at zero through
			// these 3 s.
			for (int i = 0; i < 30; ++i)
				Update();
			EXPECT_EQ(c.cycleTime, 0.0f);
			EXPECT_FALSE(c.targetNear);
			EXPECT_FALSE(c.triggered);
			EXPECT_FALSE(InputSet(c, "anticipating"));
		}

		TEST_F(CrusherSimulatorTest, ATriggeringBodyNearbyStartsTheProximityStroke)
		{
			CrusherComponent& c = Crusher([](CrusherComponentDefinition& d) {
				d.proximity = true;
				d.frequency = 0.2f;
				d.anticipationDistance = 300.0f;
				d.stompDistance = 100.0f;
			});
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, {-20.0f, -80.0f, 40.0f, 80.0f});
			// This flag is the one difference from the bystander in the test above; size, place
			// and tuning are the same.
			body->triggerCrushers = true;
			level.Spawn(level.Define("cr_trigger", {{PhysicsComponent::ComponentTypeIndex, body}}), {300.0f, 400.0f});
			for (int i = 0; i < 3; ++i)
				Update();
			EXPECT_TRUE(c.targetNear);
			EXPECT_TRUE(c.triggered);
			EXPECT_GT(c.cycleTime, 0.0f);
		}

		TEST_F(CrusherSimulatorTest, ABrokenTileStopsTheStrokeAndTheEffectPlaysOnce)
		{
			CrusherComponent& c = Crusher([](CrusherComponentDefinition&) {});
			// 1.2 s lies inside the stomp, which runs from 1.0 to 1.3, and an extension of 100 is
			// well short of the full 240.
			c.cycleTime = 1.2f;
			Place(c, 100.0f);
			crushers.OnStomp(c);
			crushers.OnStomp(c);
			ASSERT_EQ(level.birth->spawns.size(), 1u);
			EXPECT_EQ(level.birth->spawns[0].type, "cr_dust");
			EXPECT_EQ(level.birth->spawns[0].position.y, 340.0f) << "at the head";
			// The stomp call starts the hold at any extension, so a stroke cut short holds as a
			// complete one does.
			EXPECT_EQ(CrusherSimulator::StageOf(c, CrusherSimulator::Extension(c)), Stage::Holding);
			Update();
			EXPECT_EQ(c.owner->position.y, 340.0f) << "held where it broke through";
		}

		TEST_F(CrusherSimulatorTest, OnlyTouchedEntitiesStillInTheShoveBoxAreShoved)
		{
			CrusherComponent& c = Crusher([](CrusherComponentDefinition& d) {
				d.knockbackForceMultiplier = 1.0f;
				d.knockbackTime = 0.7f;
				d.tileCrushHardness = 2;
				d.knockbackBoundsOffset = 10.0f;
			});
			const EntityDefinition& actor = level.Define("cr_victim", {{PhysicsComponent::ComponentTypeIndex,
				TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, {-20.0f, -80.0f, 40.0f, 80.0f})}});
			// The victim's box spans y 480 to 560, so its top meets the face of the fully extended
			// piston at 480. The second one stands 600 units to the side, out of reach.
			Entity& near = level.Spawn(actor, {300.0f, 560.0f});
			Entity& gone = level.Spawn(actor, {900.0f, 560.0f});
			// A piston at a standstill touches nobody.
			c.AddTouchedEntity(near.id);
			EXPECT_EQ(c.touchedEntities.size(), 0u);
			// The velocity has to be set before the touches are added, because a piston at rest
			// ignores them.
			c.physics->motion.velocity = {0.0f, 800.0f};
			c.AddTouchedEntity(near.id);
			c.AddTouchedEntity(near.id);
			c.AddTouchedEntity(gone.id);
			// Three touches leave two entries, since a repeated entity is kept once.
			EXPECT_EQ(c.touchedEntities.size(), 2u);

			c.cycleTime = 1.3f;
			Place(c, 240.0f);
			Update();
			const PhysicsComponent& shoved = TestLevelWorld::PhysicsOf(near);
			// The timer still holds the full knockback time, as the step that shoves doesn't count
			// it down.
			EXPECT_FLOAT_EQ(shoved.crusherPushTimer, 0.7f);
			EXPECT_EQ(shoved.crusherPushDirection.y, 1.0f);
			EXPECT_EQ(shoved.crusherPushValue, 2.0f);
			EXPECT_EQ(shoved.crusherPushKind, 1);
			EXPECT_FALSE(shoved.crusherPushFlag);
			EXPECT_EQ(TestLevelWorld::PhysicsOf(gone).crusherPushTimer, 0.0f);
			// The list is emptied for both entities, including the one that was out of reach and
			// got no shove.
			EXPECT_EQ(c.touchedEntities.size(), 0u);
		}

		TEST_F(CrusherSimulatorTest, ExtendedShowsFromFiveUnitsShort)
		{
			struct Case
			{
				// Full extension is 240, so the threshold lies at 235 and is inclusive: 235 shows
				// the input, 234 does not.
				float extension;
				bool extended;
			} cases[] = {{236.0f, true}, {235.0f, true}, {234.0f, false}};
			for (const Case& k : cases)
			{
				CrusherComponent& c = Crusher([](CrusherComponentDefinition&) {});
				c.cycleTime = 1.2f;
				Place(c, k.extension);
				Update();
				EXPECT_EQ(InputSet(c, "extended"), k.extended) << k.extension;
				// Each case spawns its piston at the same spot, so the old one is removed and
				// flushed first. The reference c must not be used after this.
				level.Remove(c.GetEntityId(), 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(CrusherSimulatorTest, ACycleOfNoLengthNeverWrapsAndIsReportedOnce)
		{
			// The capture has to exist before the crusher is spawned and updated, or an early
			// report would be missed.
			LogCapture log;
			CrusherComponent& c = Crusher([](CrusherComponentDefinition&) {});
			c.totalTime = 0.0f;
			for (int i = 0; i < 50; ++i)
				Update();
			// 50 steps of 0.1 s add up to 5.0, which shows that the clock keeps running without a
			// wrap.
			EXPECT_NEAR(c.cycleTime, 5.0f, 0.01f);
			EXPECT_EQ(log.Sink().CountContaining("never cycles"), 1u);
		}
	}
}
