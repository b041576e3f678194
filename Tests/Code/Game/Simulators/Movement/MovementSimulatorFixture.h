#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Physics/Contact.h"
#include "Game/Physics/PhysicalBody.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/State/Persistent.h"
#include "Support/TestGameWorld.h"
#include "Support/TestLevelWorld.h"

#include <algorithm>
#include <memory>
#include <string>

namespace vek::test
{
	// A 20 × 15 tile level with the real physics and movement simulators among
	// the stand-ins, a seeded generator, and a small stand-in for the
	// collision code: a contact from below puts a character on the ground
	// (then OnGroundContact), one from the side gives the player its wall side.
	// Rows 12 to 14 are solid floor (its top at y 1440).
	class MovementSimulatorTest : public GameComponentTypesFixture
	{
	protected:
		static constexpr float Dt = 1.0f / 60.0f;
		static constexpr float FloorTop = 1440.0f;
		// 40 wide, 80 high, the position at the feet's centre.
		static constexpr fpRect Bounds{-20.0f, -80.0f, 40.0f, 80.0f};

		MovementSimulatorTest() : random_(4711)
		{
			SetGlobalRandom(&random_);
			MovementSimulator::switches = {};
			level.SetSolid(0, 12, 19, 14);
			level.Level().physicsSystem->SetContactCallback([this](Contact& contact) { OnContact(contact); });
		}
		~MovementSimulatorTest() override
		{
			MovementSimulator::switches = {};
			SetGlobalRandom(before_);
		}

		MovementSimulator& Movement() { return level.collection->GetMovementSimulator(); }

		// The update before the physics alone, over every entity of the level.
		void UpdateMovement()
		{
			level.FillUpdateList();
			movementTime_ += Dt;
			Movement().Update(UpdateContext{Dt, movementTime_});
		}

		// A walker's tuning: walk 200 (acceleration 2000), run 400, jump 600.
		static std::shared_ptr<MovementComponentDefinition> Walker()
		{
			auto walker = std::make_shared<MovementComponentDefinition>();
			walker->walkAcceleration = 2000.0f;
			walker->walkSpeed = 200.0f;
			walker->maxRunSpeed = 400.0f;
			walker->runSpeedDeceleration = 300.0f;
			walker->jumpSpeed = 600.0f;
			walker->jumpCooldown = 0.1f;
			walker->checkOnGround = true;
			return walker;
		}
		static std::shared_ptr<PlayerMovementComponentDefinition> PlayerTuning()
		{
			auto tuning = std::make_shared<PlayerMovementComponentDefinition>();
			tuning->highJumpCap = 250.0f;
			tuning->jumpForgivenessTime = 0.1f;
			tuning->runJumpForgivenessTime = 0.2f;
			tuning->wallJumpForgivenessTime = 0.15f;
			tuning->jumpHoldTime = 0.2f;
			tuning->wallJumpComponentY = 1.0f;
			tuning->wallJumpCooldown = 0.2f;
			tuning->wallJumpSteampackCooldown = 0.3f;
			tuning->resetSpeedHistoryCooldown = 0.0f;
			tuning->steamPackMaxSpeed = {300.0f, 400.0f};
			return tuning;
		}

		struct Character
		{
			Entity* entity = nullptr;
			MovementComponent* movement = nullptr;
			PhysicsComponent* physics = nullptr;
			PlayerMovementComponent* player = nullptr;
			AnimationComponent* animation = nullptr;
		};

		// A character type; with a player tuning it is the player kind, with
		// animation it has an AnimationComponent without machines.
		EntityDefinition& CharacterType(const std::string& name, std::shared_ptr<MovementComponentDefinition> walker,
			std::shared_ptr<PlayerMovementComponentDefinition> tuning = nullptr, bool animation = false)
		{
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
			// Swept, as characters are: an unswept box snags on the seams of
			// the floor's tiles.
			body->sweepTest = true;
			std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex, body},
				{MovementComponent::ComponentTypeIndex, std::move(walker)}};
			if (tuning)
				records.push_back({PlayerMovementComponent::ComponentTypeIndex, std::move(tuning)});
			if (animation)
				records.push_back(
					{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()});
			return level.Define(name, std::move(records));
		}

		Character Spawn(const EntityDefinition& type, const fpVector2& position, bool asPlayer = false)
		{
			Character c;
			c.entity = &level.Spawn(type, position);
			c.movement = c.entity->GetComponentIfPresent<MovementComponent>();
			c.physics = c.entity->GetComponentIfPresent<PhysicsComponent>();
			c.player = c.entity->GetComponentIfPresent<PlayerMovementComponent>();
			c.animation = c.entity->GetComponentIfPresent<AnimationComponent>();
			if (asPlayer)
				level.Level().playerId = c.entity->id;
			return c;
		}

		// Standing on the floor at x, settled by a few steps.
		Character SpawnStanding(const EntityDefinition& type, float x, bool asPlayer = false)
		{
			Character c = Spawn(type, {x, FloorTop}, asPlayer);
			for (int i = 0; i < 3; ++i)
				level.Step(Dt);
			return c;
		}

		// The player owns the upgrade at tier 1.
		void OwnUpgrade(const char* name)
		{
			if (!level.world->persistent)
			{
				// A persistent state needs the test levels' quest.
				TestGameWorld::LoadTestLevels();
				level.world->persistent = std::make_shared<Persistent>();
			}
			level.world->persistent->upgrades.tiers[InternString(name)] = 1;
		}

		static bool HasInput(const Character& c, const char* input)
		{
			const auto& set = c.animation->pendingSetInputs;
			return std::find(set.begin(), set.end(), InternString(input)) != set.end();
		}

		void OnContact(Contact& contact)
		{
			PhysicsComponent* component = contact.body ? contact.body->owner->ownerComponent : nullptr;
			MovementComponent* movement = component ? component->GetSiblingComponent<MovementComponent>() : nullptr;
			if (movement == nullptr)
				return;
			if (contact.normal.y < -0.5f)
			{
				movement->onGround = true;
				Movement().OnGroundContact(*movement);
			}
			else if (std::abs(contact.normal.x) > 0.5f)
			{
				if (PlayerMovementComponent* player = component->GetSiblingComponent<PlayerMovementComponent>())
					player->wallSide = contact.normal.x > 0.0f ? 1 : -1;
			}
		}

		double movementTime_ = 0.0;
		Random* before_ = GetGlobalRandom();
		Random random_;
		TestLevelWorld level{20, 15, true, true};
	};
}
