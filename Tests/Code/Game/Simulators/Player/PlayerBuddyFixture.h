#pragma once

#include "Game/Entities/LightComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "PlayerSimulatorFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// The wisp services as the buddy code sees them, each call kept: a wisp
	// told to disappear is gone at once, one told to appear somewhere stands
	// there, coming into view. Nothing flies.
	class WispRecordingMovementSimulator : public MovementSimulator
	{
	public:
		using MovementSimulator::MovementSimulator;

		WispMovementComponent* WispDisappear(EntityId wisp) override
		{
			calls.push_back("disappear " + std::to_string(wisp));
			WispMovementComponent* component = Find(wisp);
			if (component != nullptr)
				component->state = WispState::Gone;
			return component;
		}
		WispMovementComponent* SetWispTarget(EntityId wisp, EntityId target) override
		{
			calls.push_back("target " + std::to_string(wisp) + " " + std::to_string(target));
			WispMovementComponent* component = Find(wisp);
			if (component != nullptr)
				component->targetEntity = target;
			return component;
		}
		void WispAppearAt(WispMovementComponent& wisp, const fpVector2& point) override
		{
			calls.push_back("appear at");
			appearedAt.push_back(point);
			if (wisp.state != WispState::Gone && wisp.state != WispState::Disappearing)
				return;
			wisp.state = WispState::Appearing;
			wisp.owner->position = point;
		}

		WispMovementComponent* Find(EntityId wisp) const
		{
			return world.levelState.entitySystem.GetComponent<WispMovementComponent>(wisp);
		}

		std::vector<std::string> calls;
		std::vector<fpVector2> appearedAt;
	};

	// The player test level with the wisp services recorded, a buddy wisp of
	// its own (with a light), a ping type and the buddy offsets and ping delay
	// of the constants. The player is spawned by the test.
	class PlayerBuddyTest : public PlayerSimulatorTest
	{
	protected:
		static constexpr float PingDelay = 2.0f;

		PlayerBuddyTest()
		{
			level.fakes.overrides.movement = [this](SimulatorCollection& c,
												 GameWorld& w) -> std::unique_ptr<MovementSimulator> {
				auto fake = std::make_unique<WispRecordingMovementSimulator>(c, w);
				wisps_ = fake.get();
				return fake;
			};
			level.collection.reset();
			level.collection = std::make_unique<SimulatorCollection>(*level.world);
			level.Level().physicsSystem->SetContactCallback([this](Contact& contact) { OnContact(contact); });
			level.constants.buddyPingDelay = PingDelay;
			level.constants.playerBuddyOffsetInConversations = {60.0f, -90.0f};
			level.constants.playerBuddyOffsetInBuddyConversations = {110.0f, -40.0f};
			birth_->types["effect_sentinel_ping"] = &level.Define("effect_sentinel_ping", {});
		}

		// The buddy out of sight, far from the player.
		WispMovementComponent& SpawnBuddy()
		{
			const EntityDefinition& type = level.Define("pb_buddy",
				{{LightComponent::ComponentTypeIndex, std::make_shared<LightComponentDefinition>()},
					{WispMovementComponent::ComponentTypeIndex, std::make_shared<WispMovementComponentDefinition>()}});
			Entity& buddy = level.Spawn(type, {100.0f, 100.0f});
			level.Level().buddyId = buddy.id;
			wisp_ = buddy.GetComponentIfPresent<WispMovementComponent>();
			return *wisp_;
		}

		RecordingConversationSimulator& Conversations() { return *level.fakes.conversation; }
		ScriptSimulator& Scripts() { return level.collection->GetScriptSimulator(); }
		WispRecordingMovementSimulator& Wisps() { return *wisps_; }

		// A buddy conversation offered about no entity, past its hesitation.
		void OfferWaiting()
		{
			Conversations().offerAvailable = true;
			Conversations().hesitateCountdown = 0.0f;
		}

		// The spawns of the ping, in order.
		std::vector<fpVector2> Pings() const
		{
			std::vector<fpVector2> at;
			for (const LevelBirthSimulator::Spawn& spawn : birth_->spawns)
				if (spawn.type == "effect_sentinel_ping")
					at.push_back(spawn.position);
			return at;
		}

		WispRecordingMovementSimulator* wisps_ = nullptr;
		WispMovementComponent* wisp_ = nullptr;
	};
}
