#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Code/Game/Simulators/Combat/HealthSimulatorFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/State/Persistent.h"
#include "Posix/System/LocalTime.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestGameWorld.h"
#include "Support/TestLevelWorld.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek::test
{
	// Keeps every tile hit in order and answers each from a script (the
	// last answer repeats; Damaged when there is none).
	class ScriptedLevelSimulator : public LevelSimulator
	{
	public:
		using LevelSimulator::LevelSimulator;
		TileDamageResult DamageTile(const iVector2& tile, const TileDamageRequest& request, bool, bool) override
		{
			hits.push_back({tile, request});
			if (answers.empty())
				return TileDamageResult::Damaged;
			const std::size_t index = std::min(hits.size() - 1, answers.size() - 1);
			return answers[index];
		}

		struct Hit
		{
			iVector2 tile;
			TileDamageRequest request;
		};
		std::vector<Hit> hits;
		std::vector<TileDamageResult> answers;
	};

	// Bones stand at their entity's position; overrides are kept by bone.
	class PlacedBoneSimulator : public RigidCharacterSimulator
	{
	public:
		using RigidCharacterSimulator::RigidCharacterSimulator;
		fpMatrix34 GetBoneTransform(EntityId entity, mapped_const_string_ref) const override
		{
			const Entity* owner = world.levelState.entitySystem.GetComponent<Entity>(entity);
			fpMatrix34 transform;
			if (owner)
			{
				transform.t[0] = owner->position.x;
				transform.t[1] = owner->position.y;
			}
			return transform;
		}
		void SetBoneOverride(RigidCharacterComponent&, mapped_const_string_ref bone, const float (&)[12]) override
		{
			overrides.push_back(bone.ToStdString());
		}

		std::vector<std::string> overrides;
	};

	// A 20 × 15 tile level with the real attack, noise, fuse and turret
	// simulations over the test level world's stand-ins, recorded animation
	// inputs ("animation <input>"), tile hits answered from a script, bones
	// at their entity's position, a persistent state and a recording log.
	class AttackSimulatorTest : public GameComponentTypesFixture
	{
	protected:
		// The test levels read their definitions once, under a log of their
		// own, before any test's log is installed.
		static void SetUpTestSuite()
		{
			GameComponentTypesFixture::SetUpTestSuite();
			TestGameWorld::LoadTestLevels();
		}

		AttackSimulatorTest()
		{
			level.fakes.overrides.attack = nullptr;
			level.fakes.overrides.animation = [this](SimulatorCollection& c,
												  GameWorld& w) -> std::unique_ptr<AnimationSimulator> {
				return std::make_unique<InputRecordingAnimationSimulator>(c, w, level.calls);
			};
			level.fakes.overrides.level = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<LevelSimulator> {
				auto fake = std::make_unique<ScriptedLevelSimulator>(c, w);
				tiles = fake.get();
				return fake;
			};
			level.fakes.overrides.rigidCharacter = [this](SimulatorCollection& c,
													   GameWorld& w) -> std::unique_ptr<RigidCharacterSimulator> {
				auto fake = std::make_unique<PlacedBoneSimulator>(c, w);
				bones = fake.get();
				return fake;
			};
			level.collection.reset();
			level.collection = std::make_unique<SimulatorCollection>(*level.world);
			TestGameWorld::LoadTestLevels();
			level.world->persistent = std::make_shared<Persistent>();
		}

		AttackSimulator& Attacks() { return level.collection->GetAttackSimulator(); }

		// A weapon of the type with nothing else set but one cooldown of 1 s.
		static WeaponDefinition Weapon(const char* type, const std::function<void(WeaponDefinition&)>& change = nullptr)
		{
			WeaponDefinition weapon;
			weapon.type = InternString(type);
			weapon.cooldown = {1.0f};
			weapon.enemyDamage.amount = 1.0f;
			if (change)
				change(weapon);
			return weapon;
		}

		struct Named
		{
			const char* name;
			WeaponDefinition weapon;
		};

		// An actor body of 40 × 80 (position at the feet's centre), an
		// animation, the weapons, then the further records.
		const EntityDefinition& Armed(std::vector<Named> weapons, std::vector<ComponentRecord> more = {},
			const std::function<void(AttackComponentDefinition&)>& change = nullptr)
		{
			auto attack = std::make_shared<AttackComponentDefinition>();
			for (Named& named : weapons)
				attack->weapons.emplace(InternString(named.name), std::move(named.weapon));
			if (change)
				change(*attack);
			std::vector<ComponentRecord> records{
				{PhysicsComponent::ComponentTypeIndex,
					TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds)},
				{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()},
			};
			records.push_back({AttackComponent::ComponentTypeIndex, attack});
			for (ComponentRecord& record : more)
				records.push_back(std::move(record));
			return level.Define("as_armed_" + std::to_string(++types_), std::move(records));
		}

		// An actor body of 40 × 80 and the further records.
		const EntityDefinition& Body(std::vector<ComponentRecord> more = {}, uint32_t category = CollisionType::Actor)
		{
			std::vector<ComponentRecord> records{
				{PhysicsComponent::ComponentTypeIndex, TestLevelWorld::Body(category, CollisionType::Hard, Bounds)}};
			for (ComponentRecord& record : more)
				records.push_back(std::move(record));
			return level.Define("as_body_" + std::to_string(++types_), std::move(records));
		}

		static ComponentRecord Actor(const char* faction, float listen = 0.0f)
		{
			auto actor = std::make_shared<ActorComponentDefinition>();
			if (faction)
				actor->faction = InternString(faction);
			actor->noiseListenDistance = listen;
			return {ActorComponent::ComponentTypeIndex, actor};
		}

		static AttackComponent& AttackOf(const Entity& entity) { return *entity.GetComponentIfPresent<AttackComponent>(); }
		static AttackComponent::WeaponInfo* Info(const Entity& entity, const char* weapon)
		{
			return AttackOf(entity).FindWeaponInfo(const_string_range(weapon));
		}
		bool Start(const Entity& entity, const char* weapon, EntityId target = 0)
		{
			return Attacks().StartAttack(AttackOf(entity), InternString(weapon), target);
		}

		// One fixed step of the attack simulation over every entity.
		void Update(float dt = Step)
		{
			level.FillUpdateList();
			clock_ += dt;
			Attacks().Update(UpdateContext{dt, clock_});
		}

		std::size_t AnimationInputs(const std::string& input) const
		{
			std::size_t count = 0;
			for (const std::string& name : level.calls.Names())
				count += name == "animation " + input ? 1 : 0;
			return count;
		}

		bool Gone(EntityId id)
		{
			const Entity* entity = level.Entities().GetComponent<Entity>(id);
			return entity == nullptr || entity->removalCause == 2;
		}

		// Exact in binary, so that timers reach 0 exactly.
		static constexpr float Step = 0.125f;
		static constexpr fpRect Bounds{-20.0f, -80.0f, 40.0f, 80.0f};

		// Whether a log line so far contains the text.
		bool Logged(std::string_view text) const { return sink_->Contains(text); }

		// A log of its own unless a suite set-up left one installed (the
		// first handler of a process installs itself).
		struct OwnLog
		{
			OwnLog()
			{
				if (LogHandler::Instance() == nullptr)
				{
					handler = new LogHandler(&GetSystemTimeAsFileTime, false);
					LogHandler::SetInstance(handler);
				}
				sink = std::make_unique<RecordingLogSink>(*LogHandler::Instance());
			}
			~OwnLog()
			{
				sink.reset();
				if (handler)
				{
					LogHandler::SetInstance(nullptr);
					delete static_cast<AbstractSingleton<LogHandler>*>(handler);
				}
			}
			OwnLog(const OwnLog&) = delete;
			OwnLog& operator=(const OwnLog&) = delete;

			LogHandler* handler = nullptr;
			std::unique_ptr<RecordingLogSink> sink;
		};
		OwnLog log_;
		RecordingLogSink* sink_ = log_.sink.get();
		TestLevelWorld level;
		ScriptedLevelSimulator* tiles = nullptr;
		PlacedBoneSimulator* bones = nullptr;
		double clock_ = 0.0;
		int32_t types_ = 0;
	};
}
