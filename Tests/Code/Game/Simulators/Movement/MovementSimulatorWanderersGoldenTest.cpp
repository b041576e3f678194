/*
 * Runs walking, wisp, roaming and teleport movement together in one level and compares the outcome
 * with a single pinned checksum. The test spawns four entities, steps them 600 times and appends
 * the same values in the same order after each step. The random choices have to repeat from run to
 * run for the checksum to hold. Changing the order or width of the recorded values changes it too,
 * even when the movement stays the same.
 */
#include "Common/Shared/Crc32.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/RoamingComponentDefinition.h"
#include "Game/Definitions/TeleportComponentDefinition.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"
#include "Game/Definitions/WispMovementComponentDefinition.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/RoamingComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		// Ten seconds on the test level: the player walks right and back, its
		// buddy wisp drifts after it, an actor roams, another teleports near
		// the player whenever its cooldown allows. Every step's positions and
		// states go into one CRC-32, so any change to the rules shows.
		class MovementWanderersGoldenTest : public MovementSimulatorTest
		{
		protected:
			// Copies the value's raw bytes, so T must be a plain type without padding or pointers.
			// The comparison is bit for bit: the smallest rounding difference in a position
			// changes the checksum, where a tolerance would have let it pass.
			template<class T>
			void Add(const T& value)
			{
				const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
				record_.insert(record_.end(), bytes, bytes + sizeof(T));
			}
			void Record(const Entity& entity)
			{
				Add(entity.position.x);
				Add(entity.position.y);
				Add(entity.direction.x);
			}

			std::vector<uint8_t> record_;
		};

		TEST_F(MovementWanderersGoldenTest, TenSecondsGiveThePinnedTrace)
		{
			Character player = SpawnStanding(CharacterType("golden player", Walker(), PlayerTuning()), 600.0f, true);

			auto wispTuning = std::make_shared<WispMovementComponentDefinition>();
			wispTuning->driftSpeed = 300.0f;
			wispTuning->driftSpeedTimeModulation = 0.5f;
			wispTuning->driftSpeedTimeFrequency = 1.5f;
			wispTuning->driftAngularSpeed = 2.0f;
			wispTuning->pFactor = {8.0f, 8.0f};
			wispTuning->iFactor = {0.5f, 0.5f};
			wispTuning->dFactor = {3.0f, 3.0f};
			wispTuning->maxAcceleration = 3000.0f;
			wispTuning->maxVelocity = 500.0f;
			wispTuning->circlingKeepDistance = 80.0f;
			auto floating = TestLevelWorld::Body(CollisionType::Actor, 0, {-10.0f, -10.0f, 20.0f, 20.0f});
			floating->gravityMultiplier = 0.0f;
			Entity& buddy = level.Spawn(level.Define("golden wisp",
											{{PhysicsComponent::ComponentTypeIndex, floating},
												{InterpolatedEntityComponent::ComponentTypeIndex, nullptr},
												{LightComponent::ComponentTypeIndex,
													std::make_shared<LightComponentDefinition>()},
												{WispMovementComponent::ComponentTypeIndex, wispTuning}}),
				{500.0f, 1200.0f});
			WispMovementComponent& wisp = *buddy.GetComponentIfPresent<WispMovementComponent>();
			// The wisp follows by entity id, which is why the player has to be spawned before this
			// point.
			wisp.targetEntity = player.entity->id;
			Movement().WispAppear(wisp);

			auto roamTuning = std::make_shared<RoamingComponentDefinition>();
			roamTuning->roamDistance = 360.0f;
			roamTuning->roamIntervalMin = 0.5f;
			roamTuning->roamIntervalMax = 1.5f;
			// The start direction is drawn at random, so the trace pins the outcome of the draws
			// as well as the walking.
			roamTuning->randomStartDirection = true;
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
			body->sweepTest = true;
			Entity& roamer = level.Spawn(level.Define("golden roamer", {{PhysicsComponent::ComponentTypeIndex, body},
																		   {MovementComponent::ComponentTypeIndex, Walker()},
																		   {RoamingComponent::ComponentTypeIndex, roamTuning}}),
				{1500.0f, FloorTop});

			auto teleportTuning = std::make_shared<TeleportComponentDefinition>();
			// The cooldown starts after the fade, so one round takes at least 0.25 + 0.75 = 1 s,
			// or 60 steps. Ten seconds leave room for about ten teleports, of which the test asks
			// for more than five.
			teleportTuning->cooldown = 0.75f;
			teleportTuning->fadeInDelay = 0.25f;
			teleportTuning->rangeMin = {150.0f, 100.0f};
			teleportTuning->rangeMax = {700.0f, 400.0f};
			// Colliding with nothing and free of gravity, this one stays where a teleport puts it,
			// so its recorded position changes by teleports alone.
			auto still = TestLevelWorld::Body(CollisionType::Actor, 0, Bounds);
			still->gravityMultiplier = 0.0f;
			Entity& jumper = level.Spawn(level.Define("golden teleporter",
											 {{PhysicsComponent::ComponentTypeIndex, still},
												 {VisualEffectComponent::ComponentTypeIndex,
													 std::make_shared<VisualEffectComponentDefinition>()},
												 {TeleportComponent::ComponentTypeIndex, teleportTuning}}),
				{300.0f, FloorTop});
			TeleportComponent& teleport = *jumper.GetComponentIfPresent<TeleportComponent>();

			int teleports = 0;
			for (int step = 0; step < 600; ++step)
			{
				player.movement->moveInput = {step < 300 ? 1 : -1, 0};
				// Asked on every step outside a teleport; Teleport refuses while the cooldown
				// runs, so the count holds only teleports that started.
				if (!teleport.teleporting && Movement().Teleport(teleport))
					++teleports;
				// The visual effects would fade it back in; here it shows at once.
				if (teleport.visualEffect && !teleport.visualEffect->invisible)
					teleport.visualEffect->invisibility = 0.0f;
				level.Step(Dt);
				Record(*player.entity);
				Record(buddy);
				Add(int32_t(wisp.state));
				Record(roamer);
				Record(jumper);
				Add(teleport.targetTile.x);
				Add(teleport.targetTile.y);
				Add(uint8_t(teleport.teleporting ? 1 : 0));
			}
			// The checksum would pin a run without teleports just as well, so this makes sure that
			// the trace covers them.
			EXPECT_GT(teleports, 5);
			// Circling 80 units off, the loose wisp never reaches its target point.
			EXPECT_EQ(wisp.state, WispState::Appearing);
			// A mismatch tells that something differs, not where. A deliberate change to the
			// rules, the tuning above or the recorded values needs a new number here.
			EXPECT_EQ(ComputeCrc32(record_.data(), record_.size()), 0x589F9FF8u);
		}
	}
}
