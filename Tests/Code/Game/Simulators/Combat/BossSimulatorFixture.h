#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Code/Game/Simulators/Combat/HealthSimulatorFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/EffectComponentDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/TeleportComponentDefinition.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Combat/BossSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/State/Persistent.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestGameWorld.h"
#include "Support/TestLevelWorld.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// Keeps the opacity level each effect component was last given.
	class AlphaRecordingEffectSimulator : public LevelEffectSimulator
	{
	public:
		using LevelEffectSimulator::LevelEffectSimulator;
		// Only records the call and leaves the component as it was, so tests look at the list and
		// not at the effect.
		void SetEffectsColorLevel(EffectComponent& component, uint8_t level) override
		{
			levels.push_back({component.GetEntityId(), level});
		}

		struct Level
		{
			EntityId entity;
			// Wider than the uint8_t it comes from, which a failed check would print as a
			// character.
			int32_t level;
		};
		std::vector<Level> levels;
	};

	// Accepts a teleport only to the points listed; keeps every point asked.
	class SafeSpotMovementSimulator : public LevelMovementSimulator
	{
	public:
		using LevelMovementSimulator::LevelMovementSimulator;
		// Points are compared exactly. With an empty accepted list every teleport is refused, and
		// refused points are kept in asked as well. Nothing is moved here, even when the answer is
		// true.
		bool TeleportTo(const fpVector2& point, TeleportComponent&) override
		{
			asked.push_back(point);
			return std::find(accepted.begin(), accepted.end(), point) != accepted.end();
		}

		std::vector<fpVector2> asked;
		std::vector<fpVector2> accepted;
	};

	// Records the carries as "carry <attachment> <input>" and "carry end".
	class CarryRecordingPlayerSimulator : public RecordingPlayerSimulator
	{
	public:
		using RecordingPlayerSimulator::RecordingPlayerSimulator;
		// Reports success, so the caller goes on as if the carry had begun. The second argument is
		// left out of the record.
		bool StartCarry(mapped_const_string_ref attachment, mapped_const_string_ref, mapped_const_string_ref input) override
		{
			calls.Add("carry " + attachment.ToStdString() + " " + input.ToStdString());
			return true;
		}
		void StopCarry() override { calls.Add("carry end"); }
	};

	// Records the flashes as "flash <name>".
	class FlashRecordingScreenFadeHandler : public RecordingScreenFadeHandler
	{
	public:
		// Keeps a reference, so the recorder has to outlive the handler. The fixture passes the
		// recorder of its own level.
		explicit FlashRecordingScreenFadeHandler(CallRecorder& calls) : calls(calls) {}
		void PlayScreenFlash(mapped_const_string_ref flash) override { calls.Add("flash " + flash.ToStdString()); }

		CallRecorder& calls;
	};

	// A level with the real boss simulation over the test level world's
	// stand-ins, a player of 10 health, and spawnable effect types (the
	// shield, the window effects) that the birth stand-in really makes.
	// Sentinels and priests have 40 health and the armour "plate"; their
	// weapons are "touch", "ranged" and "ranged_quick".
	class BossSimulatorTest : public GameComponentTypesFixture
	{
	protected:
		// The test levels read their definitions once, before any test's log.
		static void SetUpTestSuite()
		{
			// The base class prepares its types first; the levels are read after that.
			GameComponentTypesFixture::SetUpTestSuite();
			TestGameWorld::LoadTestLevels();
		}

		BossSimulatorTest()
		{
			level.fakes.overrides.boss = nullptr;
			level.fakes.overrides.birth = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<BirthSimulator> {
				auto fake = std::make_unique<SpawningBirthSimulator>(c, w, level.calls);
				birth = fake.get();
				return fake;
			};
			level.fakes.overrides.effect = [this](SimulatorCollection& c,
											   GameWorld& w) -> std::unique_ptr<EffectSimulator> {
				auto fake = std::make_unique<AlphaRecordingEffectSimulator>(c, w);
				effects = fake.get();
				return fake;
			};
			level.fakes.overrides.movement = [this](SimulatorCollection& c,
												 GameWorld& w) -> std::unique_ptr<MovementSimulator> {
				auto fake = std::make_unique<SafeSpotMovementSimulator>(c, w);
				movement = fake.get();
				return fake;
			};
			level.fakes.overrides.player = [this](SimulatorCollection& c,
											   GameWorld& w) -> std::unique_ptr<PlayerSimulator> {
				return std::make_unique<CarryRecordingPlayerSimulator>(c, w, level.calls);
			};
			level.fakes.overrides.earthquake = [this](SimulatorCollection& c,
												   GameWorld& w) -> std::unique_ptr<EarthquakeSimulator> {
				auto fake = std::make_unique<QuakeRecordingEarthquakeSimulator>(c, w);
				quakes = fake.get();
				return fake;
			};
			// The old collection is destroyed before the new one is built, so two never work on
			// the same world. The overrides must be in place by now, since building the new
			// collection is what calls the factories and fills the pointers used below.
			level.collection.reset();
			level.collection = std::make_unique<SimulatorCollection>(*level.world);
			TestGameWorld::LoadTestLevels();
			// Each test gets its own saved state, so a change such as easyMode does not reach the
			// next test.
			level.world->persistent = std::make_shared<Persistent>();
			level.world->hud.screenFadeHandler = std::make_shared<FlashRecordingScreenFadeHandler>(level.calls);

			// Names the boss simulator may ask to spawn have to be entered in this table with a
			// definition; an empty effect is enough for the tests.
			for (const char* type : {"effect_sentinel_boss_shield", "effect_sentinel_boss_vulnerable_start",
					 "bt_window", "bt_other_shield"})
				birth->types[type] = &level.Define(type,
					{{EffectComponent::ComponentTypeIndex, std::make_shared<EffectComponentDefinition>()}});

			auto playerHealth = std::make_shared<HealthComponentDefinition>();
			playerHealth->health = 10.0f;
			Entity& player = level.Spawn(level.Define("bt_player",
											 {{PhysicsComponent::ComponentTypeIndex, Body()},
												 {HealthComponent::ComponentTypeIndex, playerHealth},
												 {PlayerComponent::ComponentTypeIndex, nullptr}}),
				{200.0f, 600.0f});
			// Damage and Player look the player up through this id, so it has to be set before
			// either is used.
			level.Level().playerId = player.id;
		}

		static std::shared_ptr<PhysicsComponentDefinition> Body()
		{
			return TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
		}

		// The health must start at MaxHealth, because Damage and Lost both count from that
		// constant.
		static std::shared_ptr<HealthComponentDefinition> BossHealth()
		{
			auto health = std::make_shared<HealthComponentDefinition>();
			health->health = MaxHealth;
			health->armor = InternString("plate");
			return health;
		}

		// An empty record: the weapons exist only through the states that AddWeaponStates enters.
		static std::shared_ptr<AttackComponentDefinition> Weapons()
		{
			return std::make_shared<AttackComponentDefinition>();
		}

		// The weapon states the fights switch, as the attack simulation would
		// have made them.
		static void AddWeaponStates(Entity& boss)
		{
			AttackComponent& attack = *boss.GetComponentIfPresent<AttackComponent>();
			// Indexing the map creates a default state where none exists and leaves an existing
			// one alone.
			for (const char* weapon : {"touch", "ranged", "ranged_quick"})
				attack.weaponInfos[InternString(weapon)];
		}

		// A boss that walks the arena floor: body, health, the weapons with
		// their states, animation and effects, then its own component with the
		// record given, at (1000, 600) facing as asked.
		template<class BossComponent>
		BossComponent& SpawnFloorBoss(const char* prefix, std::shared_ptr<const IDefinition> record,
			const fpVector2& direction = {1.0f, 0.0f})
		{
			// The running number gives each spawned boss a type name of its own, such as
			// bt_colossus_1 and then bt_colossus_2, so one test can spawn several.
			Entity& boss = level.Spawn(level.Define(prefix + std::to_string(++types_),
										   {{PhysicsComponent::ComponentTypeIndex, Body()},
											   {HealthComponent::ComponentTypeIndex, BossHealth()},
											   {AttackComponent::ComponentTypeIndex, Weapons()},
											   {AnimationComponent::ComponentTypeIndex,
												   std::make_shared<AnimationComponentDefinition>()},
											   {VisualEffectComponent::ComponentTypeIndex,
												   std::make_shared<VisualEffectComponentDefinition>()},
											   {BossComponent::ComponentTypeIndex, std::move(record)}}),
				{1000.0f, 600.0f}, direction);
			// The states exist only after the spawn, so anything that switches weapons has to run
			// later than this.
			AddWeaponStates(boss);
			// The component belongs to the level, and the reference ends when the boss is removed.
			return *boss.GetComponentIfPresent<BossComponent>();
		}

		BossSentinelComponent& SpawnSentinel() { return SpawnFloorBoss<BossSentinelComponent>("bt_sentinel_", nullptr); }

		// Without armed weapons, with the states the fights switch; armed,
		// with those weapons and no states, as before their first use.
		BossPriestComponent& SpawnPriest(bool teleport = true, std::shared_ptr<AttackComponentDefinition> armed = nullptr)
		{
			// Worked out before armed is moved from. Afterwards the pointer is null, and testing
			// it then would give states to armed priests as well.
			const bool used = armed == nullptr;
			std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex, Body()},
				{HealthComponent::ComponentTypeIndex, BossHealth()},
				{AttackComponent::ComponentTypeIndex, used ? Weapons() : std::move(armed)},
				{VisualEffectComponent::ComponentTypeIndex, std::make_shared<VisualEffectComponentDefinition>()},
				{BehaviorComponent::ComponentTypeIndex, std::make_shared<BehaviorDefinition>()}};
			// Optional, so that a fight can also be run with a priest who has no teleport
			// component.
			if (teleport)
				records.push_back(
					{TeleportComponent::ComponentTypeIndex, std::make_shared<TeleportComponentDefinition>()});
			// The boss component comes last, as in SpawnFloorBoss.
			records.push_back({BossPriestComponent::ComponentTypeIndex, nullptr});
			Entity& boss =
				level.Spawn(level.Define("bt_priest_" + std::to_string(++types_), std::move(records)), {1400.0f, 600.0f});
			if (used)
				AddWeaponStates(boss);
			return *boss.GetComponentIfPresent<BossPriestComponent>();
		}

		// A named marker where the level's editor put it.
		EntityId Marker(const char* name, const fpVector2& position)
		{
			Entity& marker = level.Spawn(
				level.Define(std::string("bt_marker_") + name, {{EditorShapeComponent::ComponentTypeIndex, nullptr}}),
				position);
			// The name is a field of the component and not part of its definition, so it is set
			// once the marker exists.
			marker.GetComponentIfPresent<EditorShapeComponent>()->name = name;
			return marker.id;
		}

		BossSimulator& Bosses() { return level.collection->GetBossSimulator(); }
		// Runs the boss simulator alone. Physics and the other simulators do not advance, so
		// positions change only where a test or the boss simulator sets them.
		void Update(float dt = Step)
		{
			// The clock moves first, so the first update already sees a time of 0.125.
			clock_ += dt;
			Bosses().Update(UpdateContext{dt, clock_});
		}
		// Goes through the script simulator's event, so it reaches the boss simulator only through
		// its own subscription.
		void Signal(const char* name) { level.collection->GetScriptSimulator().signalEvent.Fire(InternString(name)); }

		// The amounts are fixed at 1 and say nothing about the health lost; Damage writes that to
		// the health component itself.
		static DamageRequest Hit(EntityId attacker)
		{
			return DamageRequest(DamageParameters(1.0f, 1.0f), {}, {1.0f, 0.0f}, {}, attacker);
		}
		// The boss has lost that much in all; the hit came from the player or not.
		void Damage(EntityId boss, float lost, bool fromPlayer)
		{
			// The loss is a total and not the size of this hit: after a call with 4, a call with 5
			// takes one more point. Health is written before the report, because the simulator
			// reads it there and may give some of it back.
			level.Entities().GetComponent<HealthComponent>(boss)->health = MaxHealth - lost;
			Bosses().OnBossDamaged(Hit(fromPlayer ? level.Level().playerId : 0), boss);
		}
		// Shows what the simulator left of the loss, which can be less than the amount passed to
		// Damage.
		float Lost(EntityId boss) { return MaxHealth - level.Entities().GetComponent<HealthComponent>(boss)->health; }

		Entity& Player() { return *level.Entities().GetComponent<Entity>(level.Level().playerId); }
		// A removed entity may still be found for a while with its removal marked, so both states
		// count as gone.
		bool Gone(EntityId id)
		{
			const Entity* entity = level.Entities().GetComponent<Entity>(id);
			return entity == nullptr || entity->removalCause == 2;
		}
		// Looks only at inputs still waiting to be applied. The entity needs an animation
		// component, which SpawnFloorBoss adds and SpawnPriest does not.
		static bool HasInput(const Entity& entity, const char* input)
		{
			const auto& pending = entity.GetComponentIfPresent<AnimationComponent>()->pendingSetInputs;
			return std::find(pending.begin(), pending.end(), InternString(input)) != pending.end();
		}
		// The state must exist, since the result is dereferenced without a check. An armed priest
		// has none until the weapon is first used.
		static AttackComponent::WeaponInfo& Weapon(const Entity& entity, const char* weapon)
		{
			return *entity.GetComponentIfPresent<AttackComponent>()->FindWeaponInfo(const_string_range(weapon));
		}
		// Counts the spawns recorded since the test began, by exact type name, whether or not the
		// entity still exists.
		std::size_t Spawned(const std::string& type) const
		{
			return static_cast<std::size_t>(std::count_if(birth->spawns.begin(), birth->spawns.end(),
				[&type](const LevelBirthSimulator::Spawn& spawn) { return spawn.type == type; }));
		}

		static constexpr float MaxHealth = 40.0f;
		// Exact in binary, so that sums of steps land on the times.
		static constexpr float Step = 0.125f;
		// The box reaches from 80 above the position down to it, so an entity at y 600 covers 520
		// to 600 and has its centre at 560.
		static constexpr fpRect Bounds{-20.0f, -80.0f, 40.0f, 80.0f};

		// Declared before the level, so it is built first and destroyed last and also captures
		// what the level logs while it is set up and torn down.
		LogCapture log;
		TestLevelWorld level;
		// These four pointers stay null until the constructor rebuilds the collection, which owns
		// what they point to.
		SpawningBirthSimulator* birth = nullptr;
		AlphaRecordingEffectSimulator* effects = nullptr;
		SafeSpotMovementSimulator* movement = nullptr;
		QuakeRecordingEarthquakeSimulator* quakes = nullptr;
		double clock_ = 0.0;
		// Starts at 0 for each test and is raised before use, so the first type name ends in 1.
		int32_t types_ = 0;
	};
}
